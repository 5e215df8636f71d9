// Environments a user may start the show in. A terminal it cannot use gets
// one line on standard error, status 1 and not a byte of output. Standard
// output that is not a terminal gets the show all the same, drawn for the
// terminal on standard error (or the size the terminal type gives, when there
// is none); standard input, which the show never reads, may be anything.

#include "emulator.hpp"
#include "reliability.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using run_model::Plan;

// ---------------------------------------------------------------- terminals

struct BadTerminal {
    const char* name;
    std::optional<std::string> term;  // nullopt: TERM not set at all
    std::string message;
};

// A refusal: one line on standard error, status 1, not a byte of the show,
// and the terminal's modes as they were.
void expect_refused(const harness::RunResult& r, const std::string& message)
{
    ASSERT_TRUE(r.completed) << r.summary().substr(0, 2000);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.stderr_text, message);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(r.bytes, 0u) << "wrote to standard output";
    EXPECT_TRUE(harness::same_modes(r.tty, harness::fresh_tty_modes())) << harness::describe_modes(r.tty);
}

class BadTerminals : public testing::TestWithParam<BadTerminal> {};

TEST_P(BadTerminals, Refused)
{
    const BadTerminal& c = GetParam();
    harness::RunSpec setup;
    setup.env = {{"TERM", c.term}, {"TERMINFO", harness::pinned_terminfo()}};
    expect_refused(harness::run_show(setup), c.message);
}

INSTANTIATE_TEST_SUITE_P(, BadTerminals,
    testing::Values(
        BadTerminal{"Unset", std::nullopt, "railshow: TERM is not set, so the type of terminal is unknown\n"},
        BadTerminal{"Empty", "", "railshow: TERM is not set, so the type of terminal is unknown\n"},
        BadTerminal{"Unknown", "no-such-terminal", "railshow: unknown terminal type \"no-such-terminal\"\n"},
        BadTerminal{"NoCursorMotion", "dumb", "railshow: the terminal type \"dumb\" cannot move its cursor\n"},
        BadTerminal{"Hardcopy", "railshow-hardcopy",
                    "railshow: the terminal type \"railshow-hardcopy\" cannot move its cursor\n"},
        // The name comes from outside: the message must not carry control
        // characters to the terminal, nor any length.
        BadTerminal{"ControlChars", "\x1b]0;owned\x07\x1b[2J",
                    "railshow: unknown terminal type \"?]0;owned??[2J\"\n"},
        BadTerminal{"VeryLong", std::string(5000, 'x'),
                    "railshow: unknown terminal type \"" + std::string(60, 'x') + "...\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Size {
    const char* name;
    std::optional<std::string> lines, columns;
    const char* address_space;  // a memory limit, or ""
    std::string message;
};

class BadSizes : public testing::TestWithParam<Size> {};

// LINES and COLUMNS beyond what curses keeps in its counts, or a screen it
// cannot get the memory for: one line naming the size, status 1, and the
// terminal untouched.
TEST_P(BadSizes, Refused)
{
    const Size& c = GetParam();
#ifdef RAILSHOW_SANITIZED
    if (*c.address_space)
        GTEST_SKIP() << "AddressSanitizer needs more address space than any such limit";
#endif
    if (harness::emulated && *c.address_space)
        GTEST_SKIP() << "qemu-user does not hold the program to a memory limit (RLIMIT_AS)";
    harness::RunSpec setup;
    setup.env = {{"LINES", c.lines}, {"COLUMNS", c.columns}};
    if (*c.address_space) {
        setup.program = reliability::launch_path();
        setup.args = {std::string("--address-space=") + c.address_space, "--", harness::railshow_binary()};
    }
    expect_refused(harness::run_show(setup), c.message);
}

INSTANTIATE_TEST_SUITE_P(, BadSizes,
    testing::Values(
        Size{"TooManyLines", "32768", std::nullopt, "",
             "railshow: a screen of 32768 lines and 80 columns is more than curses can hold (32767 of each)\n"},
        Size{"TooManyColumns", std::nullopt, "100000", "",
             "railshow: a screen of 24 lines and 100000 columns is more than curses can hold (32767 of each)\n"},
        // Curses' three screens of this size take some 10 GiB.
        Size{"NoMemoryForScreen", "30000", "30000", "1073741824",
             "railshow: not enough memory for a screen of 30000 lines and 30000 columns\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest sizes curses can hold are played, drawn for that size on a
// terminal of 24 x 80: the tallest to its end, the widest, whose pass alone
// is 32 000 frames, until a SIGTERM ends it.
TEST(LargestSizes, ArePlayed)
{
    const Plan short_flight = Plan::from_letters("lF");
    harness::RunSpec tall = run_model::setup_for(short_flight);
    tall.env = {{"LINES", "32767"}};
    const auto t = harness::run_show(tall);
    ASSERT_TRUE(t.ok()) << t.summary().substr(0, 2000);
    EXPECT_EQ(t.frames, run_model::frames_of(short_flight, 32767, 80));

    harness::RunSpec wide;
    wide.env = {{"LINES", "2"}, {"COLUMNS", "32767"}};
    wide.args = {"-l"};
    wide.actions = {harness::Action::send_signal(300, SIGTERM)};
    const auto w = harness::run_show(wide);
    EXPECT_EQ(w.term_signal, SIGTERM) << w.summary().substr(0, 2000);
    EXPECT_EQ(w.frames, 301u);
    EXPECT_EQ(harness::sanitizer_report(w.stderr_text), "");
}

// Terminal types the show does run on, for contrast: the check refuses only
// what it must.
TEST(GoodTerminals, AreAccepted)
{
    for (const char* term : {"xterm", "screen-256color", "linux", "vt100"}) {
        harness::RunSpec setup;
        setup.term = term;
        setup.args = {"-lF"};
        const auto r = harness::run_show(setup);
        ASSERT_TRUE(r.ok()) << term << ": " << r.summary().substr(0, 2000);
        EXPECT_EQ(r.frames, run_model::frames_of(Plan::from_letters("lF"), 24, 80)) << term;
        EXPECT_EQ(harness::not_given_back(r, 24), "");
    }
}

// ---------------------------------------------------------------- streams

std::filesystem::path scratch(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("railshow-env-" + std::to_string(::getpid()) + "-" + name);
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program started through the launcher, which sets its streams up first.
harness::RunSpec launched(const Plan& s, std::vector<std::string> launch_options)
{
    harness::RunSpec setup = run_model::setup_for(s, 20, 70);
    setup.program = reliability::launch_path();
    launch_options.push_back("--");
    launch_options.push_back(harness::railshow_binary());
    setup.args.insert(setup.args.begin(), launch_options.begin(), launch_options.end());
    return setup;
}

// The show with standard output sent elsewhere, and standard error on the
// terminal or not. Nothing written to standard output reaches the harness's
// terminal, so the test library must not count it.
harness::RunSpec redirected(const Plan& s, const std::string& stdout_option, bool stderr_on_terminal)
{
    std::vector<std::string> options{stdout_option};
    if (stderr_on_terminal)
        options.push_back("--stderr=terminal");
    harness::RunSpec setup = launched(s, options);
    setup.env.emplace_back("RAILSHOW_TEST_UNCOUNTED", "1");
    return setup;
}

struct Output {
    const char* name;
    bool to_pipe;
    bool stderr_on_terminal;
    int rows, cols;  // the size curses finds: the terminal's, or the 24 x 80 of xterm's description
};

class Redirected : public testing::TestWithParam<Output> {};

TEST_P(Redirected, WholeShow)
{
    const Output& c = GetParam();
    const Plan s = Plan::from_letters("al");
    const auto file = scratch(c.name);
    const auto r = harness::run_show(
        redirected(s, std::string(c.to_pipe ? "--stdout=pipe:" : "--stdout=file:") + file.string(), c.stderr_on_terminal));
    const std::string written = read_file(file);
    std::filesystem::remove(file);

    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.frames, run_model::frames_of(s, c.rows, c.cols));
    EXPECT_GE(written.size(), r.bytes) << "the file holds all the program wrote";
    // The file is a recording of the show: played on a terminal of the size
    // it was drawn for, it ends with the normal screen given back.
    // Curses changed the modes of the terminal on standard error, if any,
    // and set them back.
    const auto played = harness::replay(written, c.rows, c.cols);
    EXPECT_GT(played.alt_entries, 0);
    EXPECT_EQ(harness::not_given_back(r.tty, played, c.rows), "");
    if (!c.stderr_on_terminal) {
        EXPECT_EQ(r.stderr_text, "");
    }
}

INSTANTIATE_TEST_SUITE_P(, Redirected,
                         testing::Values(Output{"FileStderrTty", false, true, 20, 70},
                                         Output{"FileNoTty", false, false, 24, 80},
                                         Output{"PipeStderrTty", true, true, 20, 70},
                                         Output{"PipeNoTty", true, false, 24, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reader that stops early ends the show the way it ends any program that
// writes on, by SIGPIPE, but only once the terminal on standard error, whose
// modes curses changed, has them back; nothing for the sanitizer to report.
TEST(RedirectedPipe, EarlyCloseEndsShow)
{
    for (const bool on_terminal : {false, true}) {
        const auto r = harness::run_show(redirected(Plan{}, "--stdout=pipe-closed-after:2000", on_terminal));
        EXPECT_FALSE(r.exited) << r.summary().substr(0, 2000);
        EXPECT_EQ(r.term_signal, SIGPIPE);
        // At most the pipe's 64 KiB after the reader's 2000 bytes: a few
        // hundred frames, where the whole show has some 1700.
        EXPECT_LT(r.frames, 1000u);
        EXPECT_EQ(harness::sanitizer_report(r.stderr_text), "");
        EXPECT_TRUE(harness::same_modes(r.tty, harness::fresh_tty_modes()))
            << on_terminal << ": " << harness::describe_modes(r.tty);
    }
}

struct Refused {
    const char* name;
    const char* stdout_option;
    const char* reason;
    int ignored = 0;  // a signal whoever starts the show ignores
};

class RefusedOutput : public testing::TestWithParam<Refused> {};

// Standard output that takes no byte of the show: it stops at the first frame
// it cannot send, with one line saying why and status 1. With standard error
// on the terminal, the line shows there, after the terminal got its modes back.
// A pipe whose reader is gone, with SIGPIPE ignored by whoever starts the
// show, refuses each write without a signal: only the check of the writes
// sees it.
TEST_P(RefusedOutput, Stops)
{
    const Refused& c = GetParam();
    const std::string message = std::string("railshow: cannot write the show: ") + c.reason + "\n";
    for (const bool on_terminal : {false, true}) {
        harness::RunSpec setup = redirected(Plan{}, c.stdout_option, on_terminal);
        if (c.ignored != 0)
            setup.args.insert(setup.args.begin(), "--ignore=" + std::to_string(c.ignored));
        const auto r = harness::run_show(setup);
        ASSERT_TRUE(r.completed) << r.summary().substr(0, 2000);
        ASSERT_TRUE(r.exited) << r.summary().substr(0, 2000);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.frames, 0u) << "played on into failing writes";
        if (on_terminal) {
            EXPECT_EQ(r.final_screen.line(0).substr(0, message.size() - 1), message.substr(0, message.size() - 1));
            EXPECT_TRUE(harness::same_modes(r.tty, harness::fresh_tty_modes()))
                << harness::describe_modes(r.tty);
        } else {
            EXPECT_EQ(r.stderr_text, message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, RefusedOutput,
                         testing::Values(Refused{"FullDevice", "--stdout=file:/dev/full", "No space left on device"},
                                         Refused{"Closed", "--stdout=closed", "Bad file descriptor"},
                                         Refused{"PipeReaderGone", "--stdout=pipe-closed", "Broken pipe", SIGPIPE}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Input {
    const char* name;
    const char* option;
};

class OtherInput : public testing::TestWithParam<Input> {};

// Every frame is the frame of the same run with the terminal on standard
// input: what is there to read, or whether there is anything, changes nothing.
TEST_P(OtherInput, Ignored)
{
    const Plan s = Plan::from_letters("a", 10, true);
    harness::ScreenLog plain, other;
    const harness::RunSpec direct = run_model::setup_for(s, 20, 70);
    const auto a = harness::run_show(direct, plain.recorder());
    ASSERT_TRUE(a.ok()) << a.summary().substr(0, 2000);

    const auto b = harness::run_show(launched(s, {GetParam().option}), other.recorder());
    ASSERT_TRUE(b.ok()) << b.summary().substr(0, 2000);
    EXPECT_EQ(b.frames, run_model::frames_of(s, 20, 70));
    EXPECT_EQ(harness::first_difference(plain, other), "");
    EXPECT_EQ(harness::not_given_back(b, 20), "");
}

INSTANTIATE_TEST_SUITE_P(, OtherInput,
                         testing::Values(Input{"Closed", "--stdin=closed"}, Input{"DevNull", "--stdin=null"},
                                         Input{"PipeWithText", "--stdin=pipe:hello\nq\n\x1b[A"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

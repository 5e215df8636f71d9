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
#include <sstream>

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

// ---------------------------------------------------------------- sizes

// The show is drawn for the size curses takes, whatever that is, and refuses
// only one that curses cannot hold or get the memory for. Which size curses
// takes is its own business: the terminal's, unless LINES or COLUMNS ask for
// another, which ncurses takes as it stands up to 6.4 and, from 6.5 on, up to
// 512. So each test asks curses, in the very environment the show gets, and
// expects what that size calls for.

// How a size is asked for: the terminal says it is rows x cols, and LINES and
// COLUMNS, where set, ask for another.
struct Asked {
    int rows = 24, cols = 80;
    std::optional<std::string> lines, columns;
};

struct Taken {
    int lines = 0, cols = 0;
    friend std::ostream& operator<<(std::ostream& os, const Taken& t)
    {
        return os << t.lines << " x " << t.cols;
    }
};

// Curses keeps each count in a short.
constexpr int MOST = 32767;

// The program started on a terminal that says it is of the size asked for,
// with LINES and COLUMNS as asked, through the launcher.
harness::RunSpec asking(const Asked& a, const std::string& program, std::vector<std::string> launch_options = {})
{
    harness::RunSpec setup;
    setup.env = {{"LINES", a.lines}, {"COLUMNS", a.columns}};
    setup.program = reliability::launch_path();
    setup.args = {"--winsize=" + std::to_string(a.rows) + "x" + std::to_string(a.cols)};
    setup.args.insert(setup.args.end(), launch_options.begin(), launch_options.end());
    setup.args.push_back("--");
    setup.args.push_back(program);
    return setup;
}

// What curses takes when so asked, from curses itself (curses_size.cpp).
Taken curses_takes(const Asked& a)
{
    const auto r = harness::run_show(asking(a, RAILSHOW_CURSES_SIZE));
    Taken t;
    std::istringstream said(r.stderr_text);
    if (!r.ok() || !(said >> t.lines >> t.cols))
        ADD_FAILURE() << "curses_size: " << r.summary().substr(0, 2000);
    return t;
}

std::string too_large(const Taken& t)
{
    return "railshow: a screen of " + std::to_string(t.lines) + " lines and " + std::to_string(t.cols) +
           " columns is more than curses can hold (32767 of each)\n";
}

struct TerminalSize {
    const char* name;
    int rows, cols;
    const char* address_space;  // a memory limit, or ""

    friend void PrintTo(const TerminalSize& c, std::ostream* os) { *os << c.name; }
};

class BadSizes : public testing::TestWithParam<TerminalSize> {};

// A terminal that says it is larger than curses can hold, or a screen curses
// cannot get the memory for: one line naming the size, status 1, and the
// terminal untouched. Every curses takes a terminal's own size as it says,
// which is why these sizes come from the terminal; curses is asked all the
// same, so that a curses that did otherwise fails here rather than passing
// a test of some other size.
TEST_P(BadSizes, Refused)
{
    const TerminalSize& c = GetParam();
#ifdef RAILSHOW_SANITIZED
    if (*c.address_space)
        GTEST_SKIP() << "AddressSanitizer needs more address space than any such limit";
#endif
    if (harness::emulated && *c.address_space)
        GTEST_SKIP() << "qemu-user does not hold the program to a memory limit (RLIMIT_AS)";
    const Asked asked{c.rows, c.cols, std::nullopt, std::nullopt};
    const Taken taken = curses_takes(asked);
    ASSERT_TRUE(taken.lines == c.rows && taken.cols == c.cols)
        << "curses takes " << taken << " from a terminal that says it is " << c.rows << " x " << c.cols;
    std::vector<std::string> limit;
    if (*c.address_space)
        limit.push_back(std::string("--address-space=") + c.address_space);
    const std::string message = *c.address_space ? "railshow: not enough memory for a screen of " +
                                                       std::to_string(c.rows) + " lines and " +
                                                       std::to_string(c.cols) + " columns\n"
                                                 : too_large(taken);
    expect_refused(harness::run_show(asking(asked, harness::railshow_binary(), limit)), message);
}

INSTANTIATE_TEST_SUITE_P(, BadSizes,
    testing::Values(TerminalSize{"TooManyLines", 32768, 80, ""},
                    TerminalSize{"TooManyColumns", 24, 40000, ""},
                    // Curses' three screens of this size take some 10 GiB.
                    TerminalSize{"NoMemoryForScreen", 30000, 30000, "1073741824"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest sizes curses can hold are played, from a terminal of that size
// shown at 24 x 80: the tallest to its end, the widest, whose pass alone is
// 32 000 frames, until a SIGTERM ends it.
TEST(LargestSizes, ArePlayed)
{
    const Plan short_flight = Plan::from_letters("lF");
    const Asked tallest{MOST, 80, std::nullopt, std::nullopt};
    ASSERT_EQ(curses_takes(tallest).lines, MOST);
    harness::RunSpec tall = asking(tallest, harness::railshow_binary());
    tall.args.push_back(short_flight.argument());
    tall.draws = run_model::setup_for(short_flight).draws;
    const auto t = harness::run_show(tall);
    ASSERT_TRUE(t.ok()) << t.summary().substr(0, 2000);
    EXPECT_EQ(t.frames, run_model::frames_of(short_flight, MOST, 80));

    const Asked widest{2, MOST, std::nullopt, std::nullopt};
    ASSERT_EQ(curses_takes(widest).cols, MOST);
    harness::RunSpec wide = asking(widest, harness::railshow_binary());
    wide.args.push_back("-l");
    wide.actions = {harness::Action::send_signal(300, SIGTERM)};
    const auto w = harness::run_show(wide);
    EXPECT_EQ(w.term_signal, SIGTERM) << w.summary().substr(0, 2000);
    EXPECT_EQ(w.frames, 301u);
    EXPECT_EQ(harness::sanitizer_report(w.stderr_text), "");
}

struct Variables {
    const char* name;
    std::optional<std::string> lines, columns;

    friend void PrintTo(const Variables& c, std::ostream* os) { *os << c.name; }
};

class SizesFromVariables : public testing::TestWithParam<Variables> {};

// LINES and COLUMNS on a terminal that says it is 24 x 80: the show is
// refused when curses takes more from them than it can hold, and otherwise
// drawn for what curses took, which the first frame shows where the screen
// is small enough to be shown whole: the crossing alone, at three tenths of
// the width and half the height that curses took.
TEST_P(SizesFromVariables, AreWhatCursesTakes)
{
    const Variables& c = GetParam();
    const Asked asked{24, 80, c.lines, c.columns};
    const Taken taken = curses_takes(asked);
    RecordProperty("curses_takes", ::testing::PrintToString(taken));
    harness::RunSpec setup = asking(asked, harness::railshow_binary());
    if (taken.lines > MOST || taken.cols > MOST) {
        expect_refused(harness::run_show(setup), too_large(taken));
        return;
    }
    const Plan short_train = Plan::from_letters("l");
    setup.args.push_back("-l");
    setup.draws = run_model::setup_for(short_train).draws;
    setup.actions = {harness::Action::send_signal(0, SIGTERM)};
    const bool shown_whole = static_cast<long>(taken.lines) * taken.cols <= 1'000'000;
    if (shown_whole) {
        setup.rows = taken.lines;
        setup.cols = taken.cols;
    }
    harness::Screen first;
    const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
        if (f.index == 0)
            first = f.screen;
    });
    EXPECT_EQ(r.term_signal, SIGTERM) << "curses takes " << taken << ": " << r.summary().substr(0, 2000);
    ASSERT_EQ(r.frames, 1u);
    if (shown_whole) {
        const run_model::CrossingBox x = run_model::crossing_box(short_train, taken.lines, taken.cols);
        EXPECT_FALSE(first.blank());
        EXPECT_EQ(first.drawn_outside([&](int row, int col) { return x.holds(row, col); }), "")
            << "curses takes " << taken;
    }
}

INSTANTIATE_TEST_SUITE_P(, SizesFromVariables,
    testing::Values(Variables{"Lines32768", "32768", std::nullopt},
                    Variables{"Columns100000", std::nullopt, "100000"},
                    Variables{"Lines32767", "32767", std::nullopt},
                    Variables{"Lines600Columns300", "600", "300"},
                    Variables{"Lines2Columns32767", "2", "32767"},
                    Variables{"Lines30", "30", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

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

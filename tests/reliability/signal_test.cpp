// Signals during a run. The interrupt and suspend signals are ignored from
// before the screen is set up, so they change nothing, however often they
// come. Every other signal whose default action ends a program ends the show
// at the end of the frame it comes in: the teardown gives the terminal back,
// and then the program ends by that very signal, as any program would. A
// crash gives the terminal back at once and ends the program by its signal.

#include "emulator.hpp"
#include "reliability.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

using run_model::Plan;
using harness::Action;

using namespace run_model::stages_24x80;

class Signals : public testing::Test {
protected:
    // A program that dumps core must not leave files in the build tree.
    static void SetUpTestSuite()
    {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
};

struct Ignored {
    const char* name;
    const char* letters;
    std::vector<Action> actions;
    const char* raised_at_start;  // sent by the program to itself around setupterm and newterm
};

std::vector<Action> storm(std::uint64_t from, std::uint64_t count)
{
    std::vector<Action> out;
    for (std::uint64_t f = from; f < from + count; ++f) {
        out.push_back(Action::send_signal(f, SIGINT));
        out.push_back(Action::send_signal(f, SIGTSTP));
    }
    return out;
}

class IgnoredSignals : public Signals, public testing::WithParamInterface<Ignored> {};

TEST_P(IgnoredSignals, NoOp)
{
    const Ignored& c = GetParam();
    const Plan s = Plan::from_letters(c.letters, 10, true);
    harness::RunSpec setup = run_model::setup_for(s);
    setup.actions = c.actions;
    if (*c.raised_at_start)
        setup.env.emplace_back("RAILSHOW_TEST_RAISE", c.raised_at_start);
    const auto r = harness::run_show(setup);
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(r.frames, run_model::frames_of(s, 24, 80));
    EXPECT_EQ(harness::not_given_back(r, 24), "");
}

INSTANTIATE_TEST_SUITE_P(, IgnoredSignals,
    testing::Values(
        Ignored{"BeforeFirstFrame", "", {}, "2,20,2,20"},
        Ignored{"InEveryPartOfRun", "",
                {Action::send_signal(5, SIGINT), Action::send_signal(6, SIGTSTP),
                 Action::send_signal(FIRST_PASS + 3, SIGTSTP), Action::send_signal(FIRST_PASS + 3, SIGINT),
                 Action::send_signal(INTERLUDE + 10, SIGINT), Action::send_signal(RETURN_PASS + 700, SIGTSTP),
                 Action::send_signal(LAST, SIGINT), Action::send_signal(LAST, SIGTSTP)},
                ""},
        Ignored{"EveryFrameAWhile", "a", storm(FIRST_PASS - 20, 300), ""},
        Ignored{"InShortTrainRun", "l", storm(0, 50), "20,2"},
        Ignored{"InFlight", "F", storm(600, 20), "2,20"},
        Ignored{"EarlyInFlight", "F", {Action::send_signal(10, SIGINT), Action::send_signal(20, SIGTSTP)}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The interrupt and suspend keys typed on the terminal: the line discipline
// turns them into signals for the show. It also throws away the output still
// on its way to the terminal, unless told not to (noflsh); the harness, which
// counts every byte, would wait for those in vain, so here it is told.
TEST_F(Signals, IntrAndSuspKeysDoNothing)
{
    const Plan s = Plan::from_letters("", 10, true);
    harness::RunSpec setup = run_model::setup_for(s);
    setup.program = reliability::launch_path();
    setup.args = {"--noflsh", "--", harness::railshow_binary()};
    setup.actions = {Action::type(3, "\x03"), Action::type(FIRST_PASS + 50, "\x1a"),
                    Action::type(FIRST_PASS + 51, "\x03\x1a\x03"), Action::type(RETURN_PASS + 20, "\x1a"),
                    Action::type(OPENING + 100, "\x03")};
    const auto r = harness::run_show(setup);
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.frames, run_model::frames_of(s, 24, 80));
    termios expected = harness::fresh_tty_modes();
    expected.c_lflag |= NOFLSH;
    EXPECT_TRUE(harness::same_modes(r.tty, expected)) << harness::describe_modes(r.tty);
    EXPECT_FALSE(r.end.alt_screen);
}

// A signal that whoever starts the show ignores stays ignored (the hangup
// under nohup, and so on): the show plays to its end however often it comes.
// So does SIGALRM from outside, though the program catches it for its alarm.
// The closed pipe is the refused output's case (environment_test).
struct IgnoredByTheCaller {
    const char* name;
    int sig;
};

class CallerIgnored : public Signals, public testing::WithParamInterface<IgnoredByTheCaller> {};

TEST_P(CallerIgnored, Stay)
{
    const int sig = GetParam().sig;
    const Plan s = Plan::from_letters("", 10, true);
    harness::RunSpec setup = run_model::setup_for(s);
    setup.program = reliability::launch_path();
    const std::vector<std::string> launch{"--ignore=" + std::to_string(sig), "--", harness::railshow_binary()};
    setup.args.insert(setup.args.begin(), launch.begin(), launch.end());
    setup.actions = {Action::send_signal(0, sig), Action::send_signal(FIRST_PASS + 300, sig),
                     Action::send_signal(RETURN_PASS + 30, sig), Action::send_signal(LAST, sig)};
    setup.env.emplace_back("RAILSHOW_TEST_RAISE", std::to_string(sig));
    const auto r = harness::run_show(setup);
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(r.frames, run_model::frames_of(s, 24, 80));
    EXPECT_EQ(harness::not_given_back(r, 24), "");
}

INSTANTIATE_TEST_SUITE_P(, CallerIgnored,
                         testing::Values(IgnoredByTheCaller{"HangupUnderNohup", SIGHUP},
                                         IgnoredByTheCaller{"Term", SIGTERM}, IgnoredByTheCaller{"Quit", SIGQUIT},
                                         IgnoredByTheCaller{"Usr1", SIGUSR1},
                                         IgnoredByTheCaller{"RealTime", SIGRTMIN + 4},
                                         // The program's own alarm rings on it all the same.
                                         IgnoredByTheCaller{"Alarm", SIGALRM}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- endings

struct Ending {
    const char* name;
    int sig;
    std::uint64_t frame;
};

// qemu-user writes "uncaught target signal" to standard error itself when
// the program dies of a signal that dumps core.
bool dumps_core(int sig)
{
    for (const int core : {SIGQUIT, SIGXCPU, SIGXFSZ, SIGSYS, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP})
        if (sig == core)
            return true;
    return false;
}

class EndingSignals : public Signals, public testing::WithParamInterface<Ending> {};

// The frame the signal comes in is never released by the harness: the show
// ends only because the signal cut its pause short.
TEST_P(EndingSignals, End)
{
    const Ending& c = GetParam();
    if (harness::emulated && (c.sig == SIGRTMIN || c.sig == SIGRTMAX))
        GTEST_SKIP() << "qemu-user keeps the host's first and last real-time signals for itself: sent from "
                        "outside, they do not reach the program";
    harness::RunSpec setup = run_model::setup_for(Plan::from_letters("", 10, true));
    setup.actions = {Action::send_signal_unreleased(c.frame, c.sig)};
    const auto r = harness::run_show(setup);
    // Ended by the signal, the program sends no exit message; its terminal has
    // all it wrote all the same.
    ASSERT_FALSE(r.exited) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.term_signal, c.sig);
    EXPECT_EQ(r.frames, c.frame + 1);
    EXPECT_EQ(harness::not_given_back(r, 24), "");
    if (harness::emulated && dumps_core(c.sig))
        GTEST_SKIP() << "standard error is not checked: qemu-user writes there itself";
    EXPECT_EQ(r.stderr_text, "");
}

// A crash, at a frame's pause (the test library raises it there): the
// terminal gets its modes back and leaves the full-screen mode with the
// cursor shown, though nothing parks the cursor; the program dies by the
// signal, with the core dump the limits allow (none here).
class Crashes : public Signals, public testing::WithParamInterface<Ending> {};

TEST_P(Crashes, GiveTheTerminalBack)
{
    const Ending& c = GetParam();
    harness::RunSpec setup = run_model::setup_for(Plan::from_letters("", 10, true));
    setup.env.emplace_back("RAILSHOW_TEST_RAISE_AT",
                           "pause:" + std::to_string(c.frame + 1) + ":" + std::to_string(c.sig));
    const auto r = harness::run_show(setup);
    ASSERT_FALSE(r.exited) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.term_signal, c.sig);
    EXPECT_EQ(r.frames, c.frame);  // the crashing pause sends the harness no word
    EXPECT_TRUE(harness::same_modes(r.tty, harness::fresh_tty_modes())) << harness::describe_modes(r.tty);
    EXPECT_GT(r.end.alt_entries, 0);
    EXPECT_FALSE(r.end.alt_screen);
    EXPECT_TRUE(r.end.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(, Crashes,
                         testing::Values(Ending{"Segv", SIGSEGV, 0}, Ending{"Bus", SIGBUS, FIRST_PASS + 100},
                                         Ending{"Ill", SIGILL, INTERLUDE + 3}, Ending{"Fpe", SIGFPE, 40},
                                         Ending{"Abrt", SIGABRT, RETURN_PASS + 10}, Ending{"Trap", SIGTRAP, LAST}),
                         [](const auto& info) { return std::string(info.param.name); });

// A real-time interval timer left running by whoever started the show
// (`alarm 1; exec railshow`) rings from outside, again and again: the first
// ring ends the show like SIGTERM, whenever it comes, and the later ones
// change nothing. The harness holds a frame for good, so that the show is
// still on when it rings.
TEST_F(Signals, InheritedIntervalTimer)
{
    harness::RunSpec setup = run_model::setup_for(Plan::from_letters("", 10, true));
    setup.program = reliability::launch_path();
    setup.args = {"--interval-timer=100", "--", harness::railshow_binary()};
    setup.actions = {Action::hold(FIRST_PASS + 5)};
    const auto r = harness::run_show(setup);
    ASSERT_FALSE(r.exited) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.term_signal, SIGALRM);
    EXPECT_LE(r.frames, FIRST_PASS + 6);
    EXPECT_EQ(harness::not_given_back(r, 24), "");
    EXPECT_EQ(r.stderr_text, "");
}

// A signal that comes after the frame's look for one, just before its pause
// begins (the test library sends it from the pause, in a frame the harness
// never releases), still cuts that pause short; so it does where whoever
// started the show blocked the alarm that cuts it.
TEST_F(Signals, JustBeforeThePause)
{
    for (const bool alarm_blocked : {false, true}) {
        SCOPED_TRACE(alarm_blocked ? "the alarm blocked by the caller" : "as usual");
        const std::uint64_t frame = FIRST_PASS + 10;
        harness::RunSpec setup = run_model::setup_for(Plan::from_letters("", 10, true));
        if (alarm_blocked) {
            setup.program = reliability::launch_path();
            setup.args = {"--block=" + std::to_string(SIGALRM), "--", harness::railshow_binary()};
        }
        setup.env.emplace_back("RAILSHOW_TEST_RAISE_AT", "pause:" + std::to_string(frame + 1) + ":" +
                                                             std::to_string(SIGTERM));
        setup.actions = {Action::hold(frame)};
        const auto r = harness::run_show(setup);
        ASSERT_FALSE(r.exited) << r.summary().substr(0, 2000);
        EXPECT_EQ(r.term_signal, SIGTERM);
        EXPECT_EQ(r.frames, frame + 1);
        EXPECT_EQ(harness::not_given_back(r, 24), "");
        EXPECT_EQ(r.stderr_text, "");
    }
}

// Sent while the show starts (before and after setupterm and newterm), a
// signal that ends the show ends it at its first frame, through the
// teardown; and ends the program by that signal, with nothing printed, also
// where the show cannot start at all: the train's image refused, the
// terminal unknown, the screen refused.
struct StartUp {
    const char* name;
    std::optional<std::size_t> fail_alloc;
    const char* term;
    // A terminal that says it is 30000 x 30000, with too little memory for
    // curses' three screens of that size (some 10 GiB).
    bool screen_refused;
    bool screen_taken;
};

class EndingAtStartUp : public Signals, public testing::WithParamInterface<StartUp> {};

TEST_P(EndingAtStartUp, EndsBySignal)
{
    const StartUp& c = GetParam();
    if (const char* why = reliability::memory_limit_unheld(); c.screen_refused && why != nullptr)
        GTEST_SKIP() << why;
    harness::RunSpec setup = run_model::setup_for(Plan::from_letters("", 10, true));
    setup.fail_alloc = c.fail_alloc;
    setup.term = c.term;
    setup.env.emplace_back("RAILSHOW_TEST_RAISE", "15");
    if (c.screen_refused) {
        setup.program = reliability::launch_path();
        setup.args = {"--winsize=30000x30000", "--address-space=1073741824", "--", harness::railshow_binary()};
    }
    const auto r = harness::run_show(setup);
    ASSERT_FALSE(r.exited) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.term_signal, SIGTERM);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(r.end.alt_entries > 0, c.screen_taken);
    EXPECT_EQ(harness::not_given_back(r, 24), "");
}

INSTANTIATE_TEST_SUITE_P(, EndingAtStartUp,
    testing::Values(StartUp{"AsUsual", std::nullopt, "xterm-256color", false, true},
                    StartUp{"ImageRefused", run_model::train_image_size(80, 10), "xterm-256color", false, true},
                    StartUp{"TerminalUnknown", std::nullopt, "no-such-terminal", false, false},
                    StartUp{"ScreenRefused", std::nullopt, "xterm-256color", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every signal whose default action ends a program, less the interrupt (and
// the crashes, below).
const Ending endings[] = {
    Ending{"TermInClosing", SIGTERM, 40},
    Ending{"TermInFirstPass", SIGTERM, FIRST_PASS + 700},
    Ending{"TermInReturnPass", SIGTERM, RETURN_PASS + 30},
    Ending{"HangupInFirstPass", SIGHUP, FIRST_PASS + 300},
    Ending{"HangupInOpening", SIGHUP, OPENING + 5},
    Ending{"QuitInFirstPass", SIGQUIT, FIRST_PASS + 300},
    Ending{"QuitInInterlude", SIGQUIT, INTERLUDE + 30},
    Ending{"PipeInFirstFrame", SIGPIPE, 0},
    Ending{"PipeOnLastFrame", SIGPIPE, LAST},
    Ending{"Usr1", SIGUSR1, 7}, Ending{"Usr2", SIGUSR2, FIRST_PASS + 1},
    Ending{"AlarmFromOutside", SIGALRM, FIRST_PASS + 50},
#ifdef SIGSTKFLT
    Ending{"StackFault", SIGSTKFLT, 60},
#endif
    Ending{"CpuLimit", SIGXCPU, INTERLUDE + 1},
    Ending{"FileSizeLimit", SIGXFSZ, RETURN_PASS + 2},
    Ending{"VirtualAlarm", SIGVTALRM, OPENING + 1},
    Ending{"Profiling", SIGPROF, 1}, Ending{"Io", SIGIO, FIRST_PASS + 400},
    Ending{"Power", SIGPWR, 100}, Ending{"BadSystemCall", SIGSYS, LAST},
    Ending{"RealTimeFirst", SIGRTMIN, 3},
    Ending{"RealTimeFifth", SIGRTMIN + 4, FIRST_PASS + 20},
    Ending{"RealTimeLast", SIGRTMAX, INTERLUDE + 20},
};

INSTANTIATE_TEST_SUITE_P(, EndingSignals, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

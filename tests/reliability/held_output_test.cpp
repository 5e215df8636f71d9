// A terminal that does not take the show as it comes: a reader that falls
// behind non-blocking output, output held with Ctrl-S, a terminal that has
// stopped reading altogether; or one that refuses a write. Writes that would
// wait are retried, never taken for a failure, and an ending signal still
// ends the show, by the bounds of its writes. These runs are free: the test
// library fixes the draws and skips the pauses, but no lock-step holds the
// frames, so that the test can read the terminal, or not, as it pleases. It
// learns what the program is doing from the test library's probe, and holds
// the program where it must act.

#include "emulator.hpp"
#include "pseudo_terminal.hpp"
#include "reliability.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using State = railshow_test_probe;

// Guards against a hang; no verdict waits for one to pass.
constexpr auto guard = 10s;

// What the terminal's line discipline on the test's side holds of the queue
// (its 4 KB buffer, less one): a flush of the queue does not reach it.
constexpr std::size_t line_buffer = 4095;

// The test library's settings for a run: holds, signals, ...
using Settings = std::vector<std::pair<std::string, std::string>>;

// The frames of a free run at 24 x 80: 10 cars, no return pass.
const std::uint64_t frames = run_model::frames_of(run_model::Plan::from_letters(""), 24, 80);

class FreeRun {
public:
    // launch: launch.cpp's options.
    explicit FreeRun(const std::vector<std::string>& launch = {}, const Settings& settings = {})
    {
        int err[2];
        if (!probe_.ok() || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        errors_ = err[0];
        harness::Environment env("xterm-256color", harness::testlib_path());
        // No return pass.
        env.set("RAILSHOW_TEST_DRAWS", harness::format_draws({0.0, 0.0, 0.0}));
        env.set("RAILSHOW_TEST_PROBE", std::to_string(probe_.fd()));
        for (const auto& [name, value] : settings)
            env.set(name, value);
        std::vector<std::string> argv{reliability::launch_path()};
        argv.insert(argv.end(), launch.begin(), launch.end());
        argv.push_back("--");
        argv.push_back(harness::railshow_binary());
        started_ = harness::start_in_pty(
            argv, env.entries(),
            {.rows = 24, .cols = 80, .error_fd = err[1], .kept_fd = probe_.fd()});
        ::close(err[1]);
    }
    FreeRun(const FreeRun&) = delete;
    FreeRun& operator=(const FreeRun&) = delete;
    ~FreeRun()
    {
        if (started_.pid > 0 && !status_) {
            ::kill(started_.pid, SIGKILL);
            ::waitpid(started_.pid, nullptr, 0);
        }
        if (side_ >= 0)
            ::close(side_);
        if (started_.master >= 0)
            ::close(started_.master);
        if (errors_ >= 0)
            ::close(errors_);
    }

    bool started() const { return started_.pid > 0; }
    int master() const { return started_.master; }
    pid_t pid() const { return started_.pid; }
    const std::string& output() const { return output_; }
    const harness::Probe& probe() const { return probe_; }
    harness::Probe& probe() { return probe_; }

    // Reads the terminal as the show comes while `going` holds; false when
    // the program's side closed or the guard ran out first.
    bool read_while(const std::function<bool()>& going)
    {
        const auto until = Clock::now() + guard;
        while (going()) {
            if (Clock::now() > until)
                return false;
            // The wait only paces the looks at `going`.
            pollfd p{started_.master, POLLIN, 0};
            if (::poll(&p, 1, 1) > 0 && !take())
                return false;
        }
        return true;
    }

    // Reads until the program's side closes, with all the show has sent.
    void read_to_end()
    {
        close_side();
        read_while([] { return true; });
    }

    // Waits until the program is in a write to the terminal, as the test
    // library tells, and asleep in it, as the kernel tells: the write waits
    // for the terminal.
    bool wait_until_blocked() const
    {
        return poll_for([&] {
            const State s = probe_.now();
            return s.writes_begun > s.writes_ended && state() == 'S';
        });
    }

    // Waits until the program is asleep, once it has gone on from its hold:
    // in the first wait after it.
    bool wait_until_asleep_after_hold(std::uint32_t holds) const
    {
        return probe_.wait_for([&](const State& s) { return s.holds >= holds && s.held == 0; }, guard) &&
               poll_for([&] { return state() == 'S'; });
    }

    // Fills the terminal's queue until it takes nothing more, so that the
    // program's next write to it waits. The line discipline on the test's
    // side moves up to its 4 KB of the queue into its buffer, which makes
    // room again without telling anyone: the queue is full once that buffer
    // is full too.
    bool fill()
    {
        if (!open_side(O_WRONLY | O_NONBLOCK))
            return false;
        const std::string filler(4096, 'f');
        const auto fill_up = [&] {
            while (::write(side_, filler.data(), filler.size()) > 0) {
            }
            return errno == EAGAIN;
        };
        const bool full = poll_for([&] {
            int queued = 0;
            return !fill_up() || ::ioctl(started_.master, FIONREAD, &queued) != 0 ||
                   static_cast<std::size_t>(queued) >= line_buffer;
        }) && fill_up();
        close_side();
        return full;
    }

    // Stops the terminal's output, as Ctrl-S does, or lets it go on, as
    // Ctrl-Q does.
    bool hold_output(bool held)
    {
        if (side_ < 0 && !open_side(O_RDONLY))
            return false;
        return ::tcflow(side_, held ? TCOOFF : TCOON) == 0;
    }

    // The wait status once the program has ended.
    std::optional<int> wait()
    {
        poll_for([&] {
            int status = 0;
            if (::waitpid(started_.pid, &status, WNOHANG) == started_.pid)
                status_ = status;
            return status_.has_value();
        });
        return status_;
    }

    // What was still queued for the terminal when the program ended.
    std::string leftover()
    {
        close_side();
        const std::size_t before = output_.size();
        read_to_end();
        return output_.substr(before);
    }

    // The kernel holds the signal for the program, blocked. Under qemu-user
    // the program is the emulator, whose pending signals carry this
    // machine's numbers, not the target's (MIPS numbers SIGWINCH 20, the
    // host 28): there any pending signal counts, as the test sends no other.
    bool signal_pending(int sig) const
    {
        std::ifstream status("/proc/" + std::to_string(started_.pid) + "/status");
        const unsigned long long bits = harness::emulated ? ~0ULL : 1ULL << (sig - 1);
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                if (std::stoull(line.substr(7), nullptr, 16) & bits)
                    return true;
        return false;
    }

    // Where the program is, for a failure's message.
    std::string whereabouts() const
    {
        const State s = probe_.now();
        std::ifstream wchan("/proc/" + std::to_string(started_.pid) + "/wchan");
        std::string waits_in;
        std::getline(wchan, waits_in);
        return "state " + std::string(1, state()) + " in " + waits_in + ", writes begun " +
               std::to_string(s.writes_begun) + " ended " + std::to_string(s.writes_ended) + ", polls for room " +
               std::to_string(s.room_polls_begun) + ", pauses " + std::to_string(s.pauses) + ", read " +
               std::to_string(output_.size()) + " bytes";
    }

    std::string error_text()
    {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(errors_, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }

    termios modes() const
    {
        termios t{};
        ::tcgetattr(started_.master, &t);
        return t;
    }

    // Looks at a state the kernel announces nowhere, every millisecond
    // until it holds or the guard runs out.
    static bool poll_for(const std::function<bool()>& reached)
    {
        const auto until = Clock::now() + guard;
        while (!reached()) {
            if (Clock::now() > until)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    bool asleep() const { return state() == 'S'; }

private:
    char state() const
    {
        std::ifstream stat("/proc/" + std::to_string(started_.pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
    }

    // Takes one read's worth of what is waiting; false once the program's
    // side has closed.
    bool take()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(started_.master, buf, sizeof buf);
            if (n > 0) {
                output_.append(buf, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0 || errno != EINTR)
                return false;
        }
    }

    // A descriptor of the program's terminal of the test's own, so that
    // its flags are not the program's.
    bool open_side(int flags)
    {
        close_side();
        side_ = ::open(::ptsname(started_.master), flags | O_NOCTTY | O_CLOEXEC);
        return side_ >= 0;
    }

    void close_side()
    {
        if (side_ >= 0)
            ::close(side_);
        side_ = -1;
    }

    harness::Probe probe_;
    harness::Started started_;
    int errors_ = -1;
    int side_ = -1;
    std::optional<int> status_;
    std::string output_;
};

// The whole show of a free run read as fast as it comes: what every other
// run of these draws must send too.
const std::string& whole_show()
{
    static const std::string bytes = [] {
        FreeRun run;
        run.read_to_end();
        return run.wait() == 0 ? run.output() : std::string();
    }();
    return bytes;
}

void expect_exit_0(FreeRun& run)
{
    const auto status = run.wait();
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(run.error_text(), "");
}

// The reader stops until the program has met EAGAIN, then takes 100 KB,
// and so on while the show has more than that to come: each time the program
// waits for room and writes again, and the terminal gets the whole show.
TEST(NonBlockingOutput, RetryIsNoFailure)
{
    ASSERT_NE(whole_show(), "");
    FreeRun run({"--nonblocking"});
    ASSERT_TRUE(run.started());
    std::uint32_t met = 0;
    constexpr std::size_t taken = 100000;
    while (run.output().size() + taken < whole_show().size()) {
        ASSERT_TRUE(run.probe().wait_for([&](const State& s) { return s.eagain > met; }, guard))
            << "the program never met EAGAIN after " << run.output().size() << " bytes";
        met = run.probe().now().eagain;
        const std::size_t from = run.output().size();
        ASSERT_TRUE(run.read_while([&] { return run.output().size() < from + taken; })) << "the show ended early";
    }
    run.read_to_end();
    expect_exit_0(run);
    EXPECT_TRUE(run.output() == whole_show()) << run.output().size() << " bytes where the show has "
                                              << whole_show().size();
}

// Output held with Ctrl-S on a standard output that does not wait by itself:
// each write that meets EAGAIN is followed by a wait for room, so once the
// program sleeps it sleeps in one, having met EAGAIN no more often than it
// began to wait (curses alone would write again at once, without end).
// Ctrl-Q, and the show plays to its end.
TEST(NonBlockingOutput, HeldWaitsForRoom)
{
    FreeRun run({"--nonblocking"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_while([&] { return run.output().size() < 20000; })) << "the show ended early";
    ASSERT_TRUE(run.hold_output(true));
    ASSERT_TRUE(run.probe().wait_for(
        [](const State& s) { return s.room_polls_begun > s.room_polls_ended && s.eagain > 0; }, guard))
        << "the program did not wait for room: " << run.whereabouts();
    ASSERT_TRUE(FreeRun::poll_for([&] { return run.asleep(); })) << run.whereabouts();
    const State waiting = run.probe().now();
    EXPECT_EQ(waiting.eagain, waiting.room_polls_begun) << waiting.writes_begun << " writes";
    ASSERT_TRUE(run.hold_output(false));
    run.read_to_end();
    expect_exit_0(run);
    EXPECT_TRUE(run.output() == whole_show()) << run.output().size() << " bytes where the show has "
                                              << whole_show().size();
}

// Output held with Ctrl-S keeps the program waiting in a write; a resize
// sends it SIGWINCH there, which cuts the write short. Ctrl-Q lets the rest
// go, and the show plays to its end at the new size.
TEST(HeldOutput, ResizeIsNoFailure)
{
    FreeRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_while([&] { return run.output().size() < 20000; })) << "the show ended early";
    ASSERT_TRUE(run.hold_output(true));
    ASSERT_TRUE(run.wait_until_blocked()) << "the program did not wait for the held output: " << run.whereabouts();
    const State before = run.probe().now();
    const winsize larger{30, 100, 0, 0};
    ASSERT_EQ(::ioctl(run.master(), TIOCSWINSZ, &larger), 0);
    EXPECT_TRUE(run.probe().wait_for(
        [&](const State& s) { return s.eintr + s.short_writes > before.eintr + before.short_writes; }, guard))
        << "the resize did not cut the write short";
    ASSERT_TRUE(run.hold_output(false));
    run.read_to_end();
    expect_exit_0(run);
    const auto end = harness::replay(run.output(), 30, 100);
    EXPECT_GT(end.alt_entries, 0);
    EXPECT_EQ(harness::not_given_back(run.modes(), end, 30), "") << "the show did not reach its end at the new size";
}

// A program that dumps core must not leave files in the build tree.
void no_core_files()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

void expect_ended_by(FreeRun& run, int sig)
{
    const auto status = run.wait();
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << "wait status " << *status;
    EXPECT_TRUE(harness::same_modes(run.modes(), harness::fresh_tty_modes()))
        << harness::describe_modes(run.modes());
    if (harness::emulated && sig == SIGQUIT)
        return;  // qemu-user writes "uncaught target signal" there itself when the program dies of it
    EXPECT_EQ(run.error_text(), "");
}

// At the end of the show, output held: the cursor's park waits for it, on a
// standard output that does not wait by itself too, and a resize meanwhile
// is held off rather than cut the park short (which would lose it: stdio
// forgets what a write cut short left). Ctrl-Q, and the park goes out whole.
// Or, while the park waits, an ending signal: it cuts the wait short, the
// output is found stalled within a frame, and the program ends by the
// signal; a second and a third one, sent while it waits for room once the
// show is ending, change none of that.
struct ParkCase {
    const char* name;
    bool nonblocking;
    std::vector<int> signals;  // sent in turn while the park waits; the first ends the show
};

class HeldPark : public testing::TestWithParam<ParkCase> {
protected:
    static void SetUpTestSuite() { no_core_files(); }
};

TEST_P(HeldPark, GoesOutWhole)
{
    const ParkCase& c = GetParam();
    FreeRun run(c.nonblocking ? std::vector<std::string>{"--nonblocking"} : std::vector<std::string>{},
                {{"RAILSHOW_TEST_HOLD", "pause:" + std::to_string(frames)}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_while([&] { return run.probe().now().held != RAILSHOW_AT_PAUSE; }))
        << "the show did not reach its last pause";
    ASSERT_TRUE(run.hold_output(true));
    run.probe().release();
    const auto waits_for_room = [&](std::uint32_t after) {
        return run.probe().wait_for(
            [&](const State& s) { return s.room_polls_begun > after && s.room_polls_begun > s.room_polls_ended; },
            guard);
    };
    if (c.nonblocking) {
        EXPECT_TRUE(waits_for_room(0)) << "the park did not wait for room";
    } else {
        ASSERT_TRUE(run.wait_until_asleep_after_hold(1)) << "the park did not wait for the held output";
    }
    if (!c.signals.empty()) {
        const std::uint32_t before = run.probe().now().room_polls_begun;
        ASSERT_EQ(::kill(run.pid(), c.signals[0]), 0);
        if (c.signals.size() > 1) {
            EXPECT_TRUE(waits_for_room(before)) << "no wait for room once the show was ending";
        }
        for (std::size_t i = 1; i < c.signals.size(); ++i)
            ::kill(run.pid(), c.signals[i]);
        expect_ended_by(run, c.signals[0]);
        return;
    }
    if (!c.nonblocking) {
        const winsize larger{30, 100, 0, 0};
        ASSERT_EQ(::ioctl(run.master(), TIOCSWINSZ, &larger), 0);
        EXPECT_TRUE(FreeRun::poll_for([&] { return run.signal_pending(SIGWINCH); }))
            << "the resize reached the program while its park was on its way";
    }
    ASSERT_TRUE(run.hold_output(false));
    run.read_to_end();
    expect_exit_0(run);
    EXPECT_EQ(harness::not_given_back(run.modes(), harness::replay(run.output(), 24, 80), 24), "");
}

INSTANTIATE_TEST_SUITE_P(, HeldPark,
                         testing::Values(ParkCase{"Blocking", false, {}}, ParkCase{"NonBlocking", true, {}},
                                         ParkCase{"BlockingEnded", false, {SIGTERM, SIGHUP, SIGUSR1}},
                                         ParkCase{"NonBlockingEnded", true, {SIGTERM, SIGHUP, SIGUSR1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the program did with its output after a moment: writes begun, of
// them cut short, and waits for room, of them in vain.
struct Outcome {
    std::uint32_t writes, cut, waits, in_vain;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o)
    {
        return out << o.writes << " writes, " << o.cut << " cut short, " << o.waits << " waits for room, "
                   << o.in_vain << " in vain";
    }
};

Outcome since(const State& from, const State& to)
{
    return {to.writes_begun - from.writes_begun,
            to.eintr + to.short_writes - from.eintr - from.short_writes,
            to.room_polls_begun - from.room_polls_begun, to.room_polls_in_vain - from.room_polls_in_vain};
}

// Nobody reads the terminal any more, and the program waits in a write; the
// terminal's output is stopped too, as Ctrl-S or a serial line's XOFF stops
// it, so that no room opens in the queue (room the line discipline makes on
// the test's side wakes no writer, and would be found by the next). The
// signal cuts that write short; the write made again finds no room within a
// frame, so the output has stalled: what was queued for the terminal is
// thrown away, nothing more is written, and the program ends by the signal
// with echo and line editing given back. (The way out of the alternate
// screen cannot reach a terminal that reads nothing.)
struct Ending {
    const char* name;
    int sig;
};

class StalledTerminal : public testing::TestWithParam<Ending> {
protected:
    static void SetUpTestSuite() { no_core_files(); }
};

TEST_P(StalledTerminal, Ends)
{
    FreeRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_until_blocked()) << "the program did not wait for the terminal: " << run.whereabouts();
    ASSERT_TRUE(run.hold_output(true));
    const State sent = run.probe().now();
    ASSERT_EQ(::kill(run.pid(), GetParam().sig), 0);
    expect_ended_by(run, GetParam().sig);
    const State end = run.probe().now();
    EXPECT_EQ(end.writes_ended, sent.writes_begun);
    EXPECT_EQ(since(sent, end), (Outcome{0, 1, 1, 1}));
    EXPECT_LE(run.leftover().size(), line_buffer) << "the queued output was not thrown away";
}

INSTANTIATE_TEST_SUITE_P(, StalledTerminal,
                         testing::Values(Ending{"Quit", SIGQUIT}, Ending{"Hangup", SIGHUP}, Ending{"Term", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal stops reading at a moment the program is held at: its queue
// is filled there, so that the program's next write waits. Each way out
// must find the stall itself, throw the queue away once and end the program
// by the signal: a write of the show, the park, endwin's own output.
struct Moment {
    const char* name;
    const char* signal_at;  // RAILSHOW_TEST_RAISE_AT, less the signal
    const char* hold;       // RAILSHOW_TEST_HOLD: where the terminal stops reading
    std::vector<std::string> launch;
    Outcome after;  // what the program did with its output after the hold
    // RAILSHOW_TEST_RAISE_AT items for a second and a third signal, at the
    // wait that comes after the hold: they change none of the above.
    std::string later = "";
};

// SIGHUP and SIGUSR1 at the n-th time the program comes to the point.
std::string two_more(const std::string& point_n)
{
    return point_n + ":" + std::to_string(SIGHUP) + "," + point_n + ":" + std::to_string(SIGUSR1);
}

class StalledWhileHeld : public testing::TestWithParam<Moment> {
protected:
    static void SetUpTestSuite() { no_core_files(); }
};

TEST_P(StalledWhileHeld, Ends)
{
    const Moment& c = GetParam();
    const std::string later = c.later.empty() ? "" : "," + c.later;
    FreeRun run(c.launch, {{"RAILSHOW_TEST_RAISE_AT", std::string(c.signal_at) + ":15" + later},
                           {"RAILSHOW_TEST_HOLD", c.hold},
                           {"RAILSHOW_TEST_RING_FIRST", "1"}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_while([&] { return run.probe().now().held == 0; })) << "the program was not held";
    const State held = run.probe().now();
    ASSERT_TRUE(run.fill());
    run.probe().release();
    expect_ended_by(run, SIGTERM);

    EXPECT_EQ(since(held, run.probe().now()), c.after);
    EXPECT_LE(run.leftover().size(), line_buffer) << "the queued output was not thrown away";
}

// The signal comes in a frame's pause, so the show stops at that frame. The
// park finds room, and then none; or it goes out, and endwin's output finds
// room and then none (its write then begins only once the alarm has rung,
// as if it had rung just before: the alarm must ring again; also where
// whoever started the show blocked the alarm), or none at all (endwin's
// first call is the start-up's). Or the signal comes in a write of the
// show, after its look at ending_signal, just before it waits.
INSTANTIATE_TEST_SUITE_P(, StalledWhileHeld,
    testing::Values(
        Moment{"InThePark", "pause:5", "room:1", {}, {0, 0, 0, 0}},
        Moment{"InEndwinsWrite", "pause:5", "room:2", {}, {1, 1, 0, 0}},
        Moment{"InEndwinsWriteAlarmBlocked", "pause:5", "room:2", {"--block=14"}, {1, 1, 0, 0}},
        Moment{"BeforeEndwinsWrite", "pause:5", "endwin:2", {}, {0, 0, 1, 1}},
        Moment{"JustBeforeAWrite", "write:200", "write:200", {}, {1, 1, 1, 1}},
        Moment{"TwoMoreInThePark", "pause:5", "room:1", {}, {0, 0, 0, 0}, two_more("room:1")},
        Moment{"TwoMoreInEndwinsWrite", "pause:5", "room:2", {}, {1, 1, 0, 0}, two_more("room:2")},
        Moment{"TwoMoreBeforeEndwinsWait", "pause:5", "endwin:2", {}, {0, 0, 1, 1}, two_more("poll:2")},
        Moment{"TwoMoreBeforeEndwinsWaitNonBlocking", "pause:5", "endwin:2", {"--nonblocking"}, {0, 0, 1, 1},
               two_more("endwin:2")},
        Moment{"TwoMoreAfterAWrite", "write:200", "write:200", {}, {1, 1, 1, 1}, two_more("poll:1")}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that refuses two writes in two ways: the first refusal is the
// one the show was stopped for, and the one its line gives.
TEST(RefusedWrites, FirstErrorIsTold)
{
    FreeRun run({}, {{"RAILSHOW_TEST_WRITE_ERRORS", std::to_string(EIO) + "," + std::to_string(ENOSPC)}});
    ASSERT_TRUE(run.started());
    run.read_to_end();
    const auto status = run.wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_EQ(run.error_text(), std::string("railshow: cannot write the show: ") + std::strerror(EIO) + "\n");
    EXPECT_LT(run.probe().now().pauses, frames) << "the show played on";
}

} // namespace

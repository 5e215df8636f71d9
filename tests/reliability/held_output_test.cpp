// A terminal that does not take the show as fast as it comes: a reader that
// falls behind non-blocking output, output held with Ctrl-S, a terminal that
// has stopped reading altogether. Writes that would wait are retried, never
// taken for a failure, and an ending signal still ends the show within a
// second. These runs are free: the test library fixes the draws and skips
// the pauses, but no lock-step holds the frames, so that the test can read
// the terminal, or not, as it pleases.

#include "emulator.hpp"
#include "pseudo_terminal.hpp"
#include "reliability.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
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

// The terminal's size and the draw for the number of cars.
struct Shape {
    int rows = 24;
    int cols = 80;
    double cars = 0.0;  // 10 cars
};

class FreeRun {
public:
    explicit FreeRun(const std::vector<std::string>& launch_options = {}, Shape shape = {})
    {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0)
            return;
        errors_ = err[0];
        harness::Environment env("xterm-256color", harness::testlib_path());
        // No return pass.
        env.set("RAILSHOW_TEST_DRAWS", harness::format_draws({shape.cars, 0.0, 0.0}));
        std::vector<std::string> argv{reliability::launch_path()};
        argv.insert(argv.end(), launch_options.begin(), launch_options.end());
        argv.push_back("--");
        argv.push_back(harness::railshow_binary());
        started_ = harness::start_in_pty(argv, env.entries(), {.rows = shape.rows, .cols = shape.cols, .error_fd = err[1]});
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
        if (started_.master >= 0)
            ::close(started_.master);
        if (errors_ >= 0)
            ::close(errors_);
    }

    bool started() const { return started_.pid > 0; }
    int master() const { return started_.master; }
    pid_t pid() const { return started_.pid; }
    const std::string& output() const { return output_; }

    // Reads what the terminal gets for a while; false once the program's
    // side has closed.
    bool read_for(Clock::duration span)
    {
        const auto until = Clock::now() + span;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return true;
            pollfd p{started_.master, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(started_.master, buf, sizeof buf);
            if (n <= 0)
                return false;
            output_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Takes at most `bytes` of what is waiting, in one read, as a reader
    // that is about to stop might.
    void take(std::size_t bytes)
    {
        pollfd p{started_.master, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return;
        std::string buf(bytes, '\0');
        const ssize_t n = ::read(started_.master, buf.data(), bytes);
        if (n > 0)
            output_.append(buf, 0, static_cast<std::size_t>(n));
    }

    // Reads until the program's side closes, or at most `limit`.
    bool read_to_end(Clock::duration limit)
    {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until)
            if (!read_for(50ms))
                return true;
        return false;
    }

    // Waits until the program has slept for a while: a free run sleeps only
    // in a write that waits for the terminal.
    bool wait_until_blocked(Clock::duration limit)
    {
        const auto until = Clock::now() + limit;
        int asleep = 0;
        while (Clock::now() < until && asleep < 10) {
            std::this_thread::sleep_for(20ms);
            asleep = state() == 'S' ? asleep + 1 : 0;
        }
        return asleep >= 10;
    }

    // The wait status once the program has ended, within `limit`.
    std::optional<int> wait(Clock::duration limit)
    {
        const auto until = Clock::now() + limit;
        while (!status_ && Clock::now() < until) {
            int status = 0;
            if (::waitpid(started_.pid, &status, WNOHANG) == started_.pid)
                status_ = status;
            else
                std::this_thread::sleep_for(5ms);
        }
        return status_;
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

private:
    char state() const
    {
        std::ifstream stat("/proc/" + std::to_string(started_.pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
    }

    harness::Started started_;
    int errors_ = -1;
    std::optional<int> status_;
    std::string output_;
};

// The whole show of a free run read as fast as it comes: what every other
// run of these draws must send too.
const std::string& whole_show()
{
    static const std::string bytes = [] {
        FreeRun run;
        run.read_to_end(60s);
        return run.wait(10s) == 0 ? run.output() : std::string();
    }();
    return bytes;
}

TEST(NonBlockingOutput, RetryIsNoFailure)
{
    ASSERT_NE(whole_show(), "");
    FreeRun run({"--nonblocking"});
    ASSERT_TRUE(run.started());
    // Behind for a tenth of a second at a time: the program fills the
    // terminal's queue long before, and meets EAGAIN until the reader is back.
    for (int round = 0; round < 10; ++round) {
        std::this_thread::sleep_for(100ms);
        if (!run.read_for(10ms))
            break;
    }
    ASSERT_TRUE(run.read_to_end(60s));
    const auto status = run.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(run.error_text(), "");
    EXPECT_TRUE(run.output() == whole_show()) << run.output().size() << " bytes where the show has "
                                              << whole_show().size();
}

// Ctrl-S holds the output, so the program waits in a write; a resize sends
// it SIGWINCH there, which cuts the write short. Ctrl-Q lets the rest go,
// and the show plays to its end at the new size.
TEST(HeldOutput, ResizeIsNoFailure)
{
    FreeRun run;
    ASSERT_TRUE(run.started());
    while (run.output().size() < 20000)
        ASSERT_TRUE(run.read_for(10ms)) << "the show ended early";
    ASSERT_EQ(::write(run.master(), "\x13", 1), 1);
    run.read_for(100ms);
    ASSERT_TRUE(run.wait_until_blocked(5s)) << "the program did not wait for the held output";
    const winsize larger{30, 100, 0, 0};
    ASSERT_EQ(::ioctl(run.master(), TIOCSWINSZ, &larger), 0);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(::write(run.master(), "\x11", 1), 1);
    ASSERT_TRUE(run.read_to_end(60s));
    const auto status = run.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(run.error_text(), "");
    const auto end = harness::replay(run.output(), 30, 100);
    EXPECT_GT(end.alt_entries, 0);
    EXPECT_EQ(harness::not_given_back(run.modes(), end, 30), "") << "the show did not reach its end at the new size";
}

struct Stalled {
    const char* name;
    int sig;
    // What the reader takes after the signal before it stops for good: room
    // for the next write to start but not to finish.
    std::size_t taken_after;
};

class StalledTerminal : public testing::TestWithParam<Stalled> {
protected:
    // A program that dumps core must not leave files in the build tree.
    static void SetUpTestSuite()
    {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
};

// Nobody reads the terminal any more, and the program waits in a write; or
// the reader takes a little more after the signal and then stops. The signal
// still ends it within a second, by that signal, with echo and line editing
// given back. (The way out of the alternate screen cannot reach a terminal
// that reads nothing.)
TEST_P(StalledTerminal, Ends)
{
    const std::size_t taken_after = GetParam().taken_after;
    // For the reader that takes a little: a wide screen and the longest
    // train, read until the train fills it, so that a frame's write (some
    // 16 KB) is far more than what a little reading makes room for.
    FreeRun run({}, taken_after == 0 ? Shape{} : Shape{40, 3200, 0.99});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.read_for(50ms)) << "the show ended early";
    while (taken_after != 0 && run.output().size() < 3000000)
        ASSERT_TRUE(run.read_for(10ms)) << "the show ended early";
    ASSERT_TRUE(run.wait_until_blocked(10s)) << "the program did not wait for the terminal";
    const auto sent = Clock::now();
    ASSERT_EQ(::kill(run.pid(), GetParam().sig), 0);
    for (std::size_t taken = 0; taken < taken_after; taken += 512) {
        std::this_thread::sleep_for(5ms);
        run.take(512);
    }
    const auto status = run.wait(5s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(status) << "still running 5 s after the signal";
    EXPECT_LT(took, 1000ms);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().sig) << "wait status " << *status;
    EXPECT_TRUE(harness::same_modes(run.modes(), harness::fresh_tty_modes()))
        << harness::describe_modes(run.modes());
    if (harness::emulated && GetParam().sig == SIGQUIT)
        GTEST_SKIP() << "standard error is not checked: qemu-user writes \"uncaught target signal\" there "
                        "itself when the program dies of a signal that dumps core";
    EXPECT_EQ(run.error_text(), "");
}

INSTANTIATE_TEST_SUITE_P(, StalledTerminal,
                         testing::Values(Stalled{"Quit", SIGQUIT, 0}, Stalled{"Hangup", SIGHUP, 0},
                                         Stalled{"Term", SIGTERM, 0}, Stalled{"QuitThenRead", SIGQUIT, 2048},
                                         Stalled{"HangupThenRead", SIGHUP, 2048},
                                         Stalled{"TermThenRead", SIGTERM, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

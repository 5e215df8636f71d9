// A build of railshow made another way than this one (linked statically, with
// link-time optimisation, with hidden visibility, without pkg-config), given
// as RAILSHOW_VARIANT, with RAILSHOW_VARIANT_FIXED the program to play its
// fixed runs (the same one, or for a static build the same objects linked
// with the test library's stand-ins). Its fixed runs must send the terminal
// the very bytes that this build's program sends, and it must refuse a full
// device as this one does.

#include "emulator.hpp"
#include "pseudo_terminal.hpp"
#include "run_model.hpp"
#include "show_run.hpp"
#include "terminal.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Played {
    std::string error;  // why the run could not be followed; "" when it could
    std::string bytes;  // all the terminal got
    std::string stderr_text;
    int status = -1;    // as waitpid reports it
};

// Drains a descriptor into out; false once it has nothing more to give.
bool drain(int fd, std::string& out)
{
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

// Runs argv on a terminal of the run's size, with the test library's time and
// draws and no pauses, standard error apart, and keeps everything both got.
Played play(const std::vector<std::string>& argv, const harness::RunSpec& run, const std::string& preload)
{
    Played out;
    harness::Environment env(run.term, preload);
    if (!run.terminfo.empty())
        env.set("TERMINFO", run.terminfo);
    env.set("RAILSHOW_TEST_TIME", std::to_string(run.time));
    env.set("RAILSHOW_TEST_DRAWS", harness::format_draws(run.draws));
    int err[2];
    if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
        out.error = "pipe";
        return out;
    }
    const harness::Started started = harness::start_in_pty(argv, env.entries(), {run.rows, run.cols, err[1]});
    ::close(err[1]);
    if (started.pid < 0) {
        ::close(err[0]);
        out.error = started.error;
        return out;
    }
    ::fcntl(started.master, F_SETFL, ::fcntl(started.master, F_GETFL) | O_NONBLOCK);
    pollfd fds[2] = {{started.master, POLLIN, 0}, {err[0], POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const int ready = ::poll(fds, 2, 20000);
        if (ready == 0) {
            out.error = "no output for 20 s";
            ::kill(started.pid, SIGKILL);
            break;
        }
        if (fds[0].revents && !drain(started.master, out.bytes))
            fds[0].fd = -1;
        if (fds[1].revents && !drain(err[0], out.stderr_text))
            fds[1].fd = -1;
    }
    ::close(started.master);
    ::close(err[0]);
    while (::waitpid(started.pid, &out.status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

std::string program(const char* variable)
{
    const char* path = std::getenv(variable);
    return path ? path : "";
}

struct FixedRun {
    const char* name;
    run_model::Plan plan;
};

// Every scene and both passes of the long train; the flying train with its
// passengers.
const FixedRun FIXED_RUNS[] = {
    {"long train and return", {.car_count = 20, .return_pass = true}},
    {"flight with passengers", run_model::Plan::from_letters("aF", 12)},
};

TEST(Variant, SendsTheSameBytesAsThisBuildInFixedRuns)
{
    const std::string variant = program("RAILSHOW_VARIANT_FIXED");
    ASSERT_FALSE(variant.empty()) << "RAILSHOW_VARIANT_FIXED names no program";
    for (const FixedRun& f : FIXED_RUNS) {
        SCOPED_TRACE(f.name);
        harness::RunSpec run = run_model::setup_for(f.plan, 24, 80);
        run.terminfo = harness::pinned_terminfo();
        std::vector<std::string> argv{harness::railshow_binary()};
        argv.insert(argv.end(), run.args.begin(), run.args.end());
        const Played expected = play(argv, run, harness::testlib_path());
        argv[0] = variant;
        const Played shown = play(argv, run, harness::testlib_path());
        ASSERT_EQ(expected.error, "");
        ASSERT_EQ(shown.error, "");
        ASSERT_TRUE(WIFEXITED(expected.status) && WEXITSTATUS(expected.status) == 0) << expected.stderr_text;
        EXPECT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0)
            << "status " << shown.status << ", " << shown.stderr_text;
        EXPECT_EQ(shown.stderr_text, "");
        ASSERT_GT(expected.bytes.size(), 10000u) << "not a whole show";
        // Tens of kilobytes or more: where they part, not the whole of them.
        std::size_t same = 0;
        while (same < expected.bytes.size() && same < shown.bytes.size() && expected.bytes[same] == shown.bytes[same])
            ++same;
        EXPECT_TRUE(same == expected.bytes.size() && same == shown.bytes.size())
            << "this build sent " << expected.bytes.size() << " bytes, the variant " << shown.bytes.size()
            << "; the first " << same << " are the same";
    }
}

TEST(Variant, StopsAtAFullDeviceWithOneLineAndStatusOne)
{
    const std::string variant = program("RAILSHOW_VARIANT");
    ASSERT_FALSE(variant.empty()) << "RAILSHOW_VARIANT names no program";
    // As a user types it: the real program, real pauses and all.
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
    const std::vector<std::string> program = harness::emulated_command({variant});
    command.insert(command.end(), program.begin(), program.end());
    const Played r = play(command, harness::RunSpec{}, "");
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << "status " << r.status << ", " << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "railshow: cannot write the show: No space left on device\n");
}

} // namespace

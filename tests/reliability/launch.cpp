// Starts a program with its standard streams changed the way a user's shell
// would change them, then becomes that program (same process, so the harness
// follows it as usual).
//
//   launch [--stdin=closed|null|pipe:TEXT]
//          [--stdout=closed|file:PATH|pipe:PATH|pipe-closed-after:N|pipe-closed]
//          [--stderr=terminal] [--noflsh] [--nonblocking] [--address-space=BYTES]
//          [--ignore=SIGNAL]... [--block=SIGNAL]... [--winsize=ROWSxCOLS]
//          [--interval-timer=MS]
//          -- program [argument...]
//
//   --stdin=pipe:TEXT          a pipe holding TEXT, its writer gone
//   --stdout=pipe:PATH         a pipe whose reader copies everything to PATH
//   --stdout=pipe-closed-after:N  a pipe whose reader quits after N bytes
//   --stdout=pipe-closed       a pipe whose reader is gone before the program starts
//   --stderr=terminal          standard error on the terminal, as in a shell
//   --noflsh                   the terminal keeps its output when a key
//                              makes a signal (stty noflsh)
//   --nonblocking              standard output does not wait (O_NONBLOCK):
//                              a write that would block fails with EAGAIN
//   --address-space=BYTES      a memory limit (ulimit -v)
//   --ignore=SIGNAL            the signal of that number ignored, as nohup
//                              ignores the hangup (an ignored signal stays
//                              ignored across exec)
//   --block=SIGNAL             the signal of that number blocked, as a caller
//                              may leave it (the mask is kept across exec)
//   --winsize=ROWSxCOLS        the terminal says it is of that size (stty rows
//                              cols), whatever size the harness shows it at
//   --interval-timer=MS        a real-time interval timer ringing (SIGALRM)
//                              every MS milliseconds from MS on, which exec
//                              keeps, as `alarm` leaves one to what it starts

#include "emulator.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "launch: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(126);
}

void move_to(int fd, int target)
{
    if (fd != target) {
        if (::dup2(fd, target) < 0)
            fail("dup2");
        ::close(fd);
    }
}

// The reader of a pipe on standard output. Besides the pipe it keeps only
// standard error open, so that whoever waits for that to close waits for the
// copy to be complete, and the harness's socket closes when the program ends.
[[noreturn]] void read_pipe(int in, const std::string& path, long stop_after)
{
    // Out of the terminal's session: when the program, its session leader,
    // ends, the terminal's hangup must not end the copy.
    ::setsid();
    int out = -1;
    if (!path.empty())
        out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (int fd = 0; fd < 1024; ++fd)
        if (fd != in && fd != out && fd != 2)
            ::close(fd);
    long seen = 0;
    char buf[65536];
    for (;;) {
        std::size_t want = sizeof buf;
        if (stop_after >= 0)
            want = static_cast<std::size_t>(std::min<long>(static_cast<long>(sizeof buf), stop_after - seen));
        if (want == 0)
            break;
        const ssize_t n = ::read(in, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        seen += n;
        for (ssize_t done = 0; out >= 0 && done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w <= 0)
                break;
            done += w;
        }
    }
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    std::string in_mode, out_mode;
    bool err_to_terminal = false, noflsh = false, nonblocking = false;
    std::string terminal_size;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--") {
            ++first;
            break;
        }
        if (a.rfind("--stdin=", 0) == 0)
            in_mode = a.substr(8);
        else if (a.rfind("--stdout=", 0) == 0)
            out_mode = a.substr(9);
        else if (a == "--stderr=terminal")
            err_to_terminal = true;
        else if (a == "--noflsh")
            noflsh = true;
        else if (a == "--nonblocking")
            nonblocking = true;
        else if (a.rfind("--ignore=", 0) == 0) {
            if (std::signal(std::atoi(a.c_str() + 9), SIG_IGN) == SIG_ERR)
                fail("signal " + a.substr(9));
        }
        else if (a.rfind("--block=", 0) == 0) {
            sigset_t blocked;
            sigemptyset(&blocked);
            if (sigaddset(&blocked, std::atoi(a.c_str() + 8)) != 0 || sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0)
                fail("block " + a.substr(8));
        }
        else if (a.rfind("--interval-timer=", 0) == 0) {
            const long ms = std::atol(a.c_str() + 17);
            const timeval every{ms / 1000, (ms % 1000) * 1000};
            const itimerval timer{every, every};
            if (::setitimer(ITIMER_REAL, &timer, nullptr) != 0)
                fail("setitimer");
        }
        else if (a.rfind("--winsize=", 0) == 0)
            terminal_size = a.substr(10);
        else if (a.rfind("--address-space=", 0) == 0) {
            const rlimit limit{std::stoul(a.substr(16)), std::stoul(a.substr(16))};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                fail("setrlimit");
        }
        else {
            std::fprintf(stderr, "launch: unknown option %s\n", a.c_str());
            return 126;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "launch: no program\n");
        return 126;
    }

    // The harness gives the program the terminal on 0 and 1 and a pipe on 2.
    const int terminal = ::dup(1);
    if (terminal < 0)
        fail("dup");
    if (err_to_terminal && ::dup2(terminal, 2) < 0)
        fail("dup2");
    if (noflsh) {
        termios t{};
        if (::tcgetattr(terminal, &t) != 0)
            fail("tcgetattr");
        t.c_lflag |= NOFLSH;
        if (::tcsetattr(terminal, TCSANOW, &t) != 0)
            fail("tcsetattr");
    }
    if (!terminal_size.empty()) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(std::stoul(terminal_size));
        ws.ws_col = static_cast<unsigned short>(std::stoul(terminal_size.substr(terminal_size.find('x') + 1)));
        if (::ioctl(terminal, TIOCSWINSZ, &ws) != 0)
            fail("TIOCSWINSZ");
    }

    if (out_mode == "closed") {
        ::close(1);
    } else if (out_mode.rfind("file:", 0) == 0) {
        const int fd = ::open(out_mode.c_str() + 5, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            fail("open " + out_mode.substr(5));
        move_to(fd, 1);
    } else if (out_mode == "pipe-closed") {
        int p[2];
        if (::pipe(p) != 0)
            fail("pipe");
        ::close(p[0]);
        move_to(p[1], 1);
    } else if (out_mode.rfind("pipe:", 0) == 0 || out_mode.rfind("pipe-closed-after:", 0) == 0) {
        int p[2];
        if (::pipe(p) != 0)
            fail("pipe");
        const bool closing = out_mode.rfind("pipe-closed-after:", 0) == 0;
        const pid_t reader = ::fork();
        if (reader < 0)
            fail("fork");
        if (reader == 0) {
            ::close(p[1]);
            read_pipe(p[0], closing ? "" : out_mode.substr(5), closing ? std::atol(out_mode.c_str() + 18) : -1);
        }
        ::close(p[0]);
        move_to(p[1], 1);
    } else if (!out_mode.empty()) {
        std::fprintf(stderr, "launch: unknown --stdout=%s\n", out_mode.c_str());
        return 126;
    }

    if (in_mode == "closed") {
        ::close(0);
    } else if (in_mode == "null") {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd < 0)
            fail("open /dev/null");
        move_to(fd, 0);
    } else if (in_mode.rfind("pipe:", 0) == 0) {
        int p[2];
        if (::pipe(p) != 0)
            fail("pipe");
        const std::string text = in_mode.substr(5);
        if (::write(p[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            fail("write");
        ::close(p[1]);
        move_to(p[0], 0);
    } else if (!in_mode.empty()) {
        std::fprintf(stderr, "launch: unknown --stdin=%s\n", in_mode.c_str());
        return 126;
    }

    if (nonblocking) {
        const int flags = ::fcntl(1, F_GETFL);
        if (flags < 0 || ::fcntl(1, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl");
    }

    ::close(terminal);
    std::vector<std::string> command(argv + first, argv + argc), env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    harness::emulate(command, env);
    std::vector<char*> command_pointers, env_pointers;
    for (auto& s : command)
        command_pointers.push_back(s.data());
    for (auto& s : env)
        env_pointers.push_back(s.data());
    command_pointers.push_back(nullptr);
    env_pointers.push_back(nullptr);
    ::execvpe(command_pointers[0], command_pointers.data(), env_pointers.data());
    fail(std::string("exec ") + argv[first]);
}

/*
 * Opens a pseudo-terminal pair of the requested size, forks, and makes the child the requested
 * program with the slave side as its terminal. Argument and environment strings are copied, passed
 * through emulate() and turned into pointer arrays before the fork, so the child has only its
 * descriptors to arrange. The parent keeps the master, and the slave only on request, since an
 * open slave holds back the end of file on the master.
 */
#include "pseudo_terminal.hpp"

#include "emulator.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <utmp.h>

namespace harness {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings)
        out.push_back(s.data());
    // execvpe() finds the end by this null pointer. The other entries point into strings, which
    // must outlive the array unchanged.
    out.push_back(nullptr);
    return out;
}

} // namespace

Started start_in_pty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const StartOptions& options)
{
    Started out;
    // Everything the child needs is made before the fork.
    std::vector<std::string> argv_strings = argv, env_strings = env;
    emulate(argv_strings, env_strings);
    const std::vector<char*> argv_pointers = pointers(argv_strings), env_pointers = pointers(env_strings);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);

    int slave = -1;
    if (::openpty(&out.master, &slave, nullptr, nullptr, &ws) != 0) {
        out.error = std::string("openpty: ") + std::strerror(errno);
        return out;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        out.error = std::string("fork: ") + std::strerror(errno);
        ::close(out.master);
        ::close(slave);
        out.master = -1;
        return out;
    }
    if (pid == 0) {
        ::close(out.master);
        ::login_tty(slave);
        if (options.error_fd >= 0)
            ::dup2(options.error_fd, 2);
        // Clearing the descriptor flags drops FD_CLOEXEC, which would close it at the exec.
        if (options.kept_fd >= 0)
            ::fcntl(options.kept_fd, F_SETFD, 0);
        if (options.nonblocking)
            ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
        ::execvpe(argv_pointers[0], argv_pointers.data(), env_pointers.data());
        const char msg[] = "start_in_pty: cannot execute the program\n";
        [[maybe_unused]] auto n = ::write(2, msg, sizeof msg - 1);
        ::_exit(127);
    }
    out.pid = pid;
    if (options.keep_slave)
        out.slave = slave;
    else
        ::close(slave);
    return out;
}

} // namespace harness

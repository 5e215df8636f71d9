// Curses does not tell when the terminal refuses the show: its refresh
// succeeds whatever write(2) returned, and the rest of the show would be
// played into failing writes. Curses sends its screen out through write, so
// the program stands in front of the C library's write: each call is passed
// on unchanged, and a failure on standard output, where curses writes, is
// noted for end_frame. EINTR and EAGAIN are none: curses writes again. What
// goes out through stdio (the cursor park) does not pass here; the teardown
// checks its flush.
//
// Curses writes again at once after EAGAIN, so on a standard output that
// does not wait by itself (left so by whoever started the show) the watch
// waits for room first, as a blocking write would have waited.
//
// Once an ending signal is noted, a write may not wait on a terminal that has
// stopped reading: what finds no room within a frame, or is cut short after
// a frame of waiting for more room, is dropped, and curses is told it went
// out. A signal that comes just after the look at ending_signal, before the
// write has begun to wait, cuts that wait short all the same (begin_wait).
//
// While output is dropped (the start-up's way out of the screen and back,
// see drop_output), the terminal gets none of it: curses is told it went out.
//
// The definition must stay in the program's dynamic symbol table, whatever
// the visibility the program is built with, for the curses library to bind
// to it. Only an ELF linker that lets the program's symbols come first is
// known to do so, so the build leaves the watch out elsewhere.

#include "screen/bounded_output.hpp"
#include "screen/ending.hpp"

#include <cerrno>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

// Found once, before main and so before curses writes anything. A static
// program has no next definition to find: its C library's own write is left
// out of the link, and the system call is made directly.
const Write next_write = [] {
    void* const found = dlsym(RTLD_NEXT, "write");
    return reinterpret_cast<Write>(found);
}();

ssize_t pass_on(int fd, const void* buf, size_t count)
{
    if (next_write != nullptr)
        return next_write(fd, buf, count);
    return syscall(SYS_write, fd, buf, count);
}

// An ending signal's write to standard output: dropped once output has
// stalled, else made with the bound on its wait.
ssize_t bounded_write(const void* buf, size_t count)
{
    if (!output_has_room())
        return static_cast<ssize_t>(count);
    ssize_t n = 0;
    int error = 0;
    const bool stalled = send_bounded([&] {
        n = pass_on(STDOUT_FILENO, buf, count);
        error = errno;
        return n == static_cast<ssize_t>(count);
    });
    if (stalled)
        return static_cast<ssize_t>(count);
    errno = error;
    return n;
}

} // namespace

// The C library declares it with parameter names reserved to itself.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* buf, size_t count)
{
    if (fd != STDOUT_FILENO)
        return pass_on(fd, buf, count);
    if (output_dropped())
        return static_cast<ssize_t>(count);
    begin_wait();
    ssize_t n = ending_signal != 0 ? bounded_write(buf, count) : pass_on(fd, buf, count);
    const int error = errno;
    if (n < 0 && error == EAGAIN && !output_has_room())
        n = static_cast<ssize_t>(count);
    end_wait();
    if (n < 0)
        note_write_failure(error);
    errno = error;
    return n;
}

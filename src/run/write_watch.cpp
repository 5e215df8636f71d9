// Curses does not tell when the terminal refuses the show: its refresh
// succeeds whatever write(2) returned, and the rest of the show would be
// played into failing writes. Every byte it sends goes out through write, so
// the program stands in front of the C library's write: each call is passed
// on unchanged, and a failure on standard output, where curses writes, is
// noted for end_frame. EINTR and EAGAIN are none: curses writes again.

#include "screen/run_params.hpp"

#include <cerrno>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);
Write next_write = nullptr;

} // namespace

// The C library declares it with parameter names reserved to itself.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    if (next_write == nullptr)
        next_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    const ssize_t n = next_write(fd, buf, count);
    if (n < 0 && fd == STDOUT_FILENO && errno != EINTR && errno != EAGAIN && write_error == 0)
        write_error = errno;
    return n;
}

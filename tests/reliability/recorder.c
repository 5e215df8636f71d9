/* Preloaded in front of the harness's test library by the reliability tests.
 * It records what the program sends to its terminal, so that a test can
 * replay the whole stream and see the state the terminal is left in, and it
 * plays a few tricks the harness has no hook for:
 *
 *   RAILSHOW_RECORD_PATH       append every byte written to fd 1 to this file
 *   RAILSHOW_RECORD_UNCOUNTED  (any value) keep fd-1 writes from the test
 *                              library's counts: fd 1 is not the harness's
 *                              terminal, so none of those bytes arrive there
 *   RAILSHOW_RECORD_RAISE      signal numbers, comma-separated, that the
 *                              program sends itself just before and just
 *                              after newterm, long before its first frame
 *   RAILSHOW_RECORD_HEAP       write the heap in use, in bytes, to this file
 *                              at every endwin (the last is the teardown's,
 *                              when everything the show needs is allocated)
 */
#define _GNU_SOURCE
#include "next_symbol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

typedef struct screen SCREEN_T;

static int record_fd = -2; /* -2: not opened yet; -1: no recording */
static int uncounted = -1;

static void write_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        long w = syscall(SYS_write, fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= (size_t)w;
    }
}

ssize_t write(int fd, const void *buf, size_t count)
{
    static ssize_t (*next)(int, const void *, size_t);
    RESOLVE_NEXT(next, "write");
    if (fd != 1)
        return next(fd, buf, count);
    if (record_fd == -2) {
        const char *path = getenv("RAILSHOW_RECORD_PATH");
        record_fd = path && *path
                        ? (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)
                        : -1;
        /* Never in the place of a closed standard stream: the program's
         * writes to it must keep failing. */
        if (record_fd >= 0 && record_fd <= 2) {
            const int high = (int)syscall(SYS_fcntl, record_fd, F_DUPFD_CLOEXEC, 3);
            syscall(SYS_close, record_fd);
            record_fd = high;
        }
    }
    if (uncounted < 0)
        uncounted = getenv("RAILSHOW_RECORD_UNCOUNTED") != NULL;
    const ssize_t n = uncounted ? (ssize_t)syscall(SYS_write, fd, buf, count) : next(fd, buf, count);
    if (n > 0 && record_fd >= 0) {
        const int saved = errno;
        write_all(record_fd, buf, (size_t)n);
        errno = saved;
    }
    return n;
}

static void raise_listed(void)
{
    const char *p = getenv("RAILSHOW_RECORD_RAISE");
    while (p && *p) {
        char *end;
        const long sig = strtol(p, &end, 10);
        if (end == p)
            break;
        raise((int)sig);
        p = *end == ',' ? end + 1 : end;
    }
}

SCREEN_T *newterm(const char *type, FILE *out, FILE *in)
{
    static SCREEN_T *(*next)(const char *, FILE *, FILE *);
    RESOLVE_NEXT(next, "newterm");
    raise_listed();
    SCREEN_T *screen = next(type, out, in);
    raise_listed();
    return screen;
}

int endwin(void)
{
    static int (*next)(void);
    RESOLVE_NEXT(next, "endwin");
    const char *path = getenv("RAILSHOW_RECORD_HEAP");
    if (path && *path) {
        const struct mallinfo2 m = mallinfo2();
        char line[64];
        const int n = snprintf(line, sizeof line, "%zu\n", m.uordblks + m.hblkhd);
        const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0 && n > 0) {
            write_all(fd, line, (size_t)n);
            syscall(SYS_close, fd);
        }
    }
    return next();
}

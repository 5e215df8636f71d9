/* Preloaded by the benchmark in front of the test library: notes, for each
 * frame, what went to the terminal, and when the first frame ended. It never
 * talks to the benchmark while the show runs; the log is written in large
 * blocks with raw system calls, so that neither its writes nor its timing
 * enter the figures.
 *
 *   RAILSHOW_BENCH_LOG   the file to write; without it nothing is logged
 *
 *   RAILSHOW_BENCH_FRAME_CPU  when set, each frame line ends with the CPU time
 *                             of the process at its pause, in nanoseconds (a
 *                             system call per frame, so only when asked)
 *
 * Log lines: "F bytes writes newlines polls [cpu]" per frame (the frame ends
 * at its pause), "T ..." the same for what came after the last pause, and
 * "S seconds nanoseconds" for the CLOCK_MONOTONIC time of the first pause,
 * "O 1" when the terminal then added a carriage return to each newline, else
 * "O 0", and "C first last" for the CPU time of the process, in nanoseconds,
 * at the first pause and at exit: a precise figure, where getrusage counts
 * in clock ticks, and "M kib" for the peak resident memory of the program
 * (getrusage would count the benchmark's own memory, from before the exec). */
#define _GNU_SOURCE
#include "next_symbol.h"
#include "polling_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int log_fd = -2; /* -2: not opened yet, -1: not logging */
static char block[1 << 16];
static size_t used;

static uint64_t bytes, writes, newlines, polls;
static uint64_t frames;
static long long first_cpu_ns;

static long long cpu_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void flush_block(void)
{
    size_t done = 0;
    while (done < used) {
        long n = syscall(SYS_write, log_fd, block + done, used - done);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    used = 0;
}

static void log_line(const char *text, size_t n)
{
    if (log_fd == -2) {
        const char *path = getenv("RAILSHOW_BENCH_LOG");
        log_fd = path && *path ? (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                               : -1;
    }
    if (log_fd < 0)
        return;
    if (used + n > sizeof block)
        flush_block();
    memcpy(block + used, text, n);
    used += n;
}

static void log_counts(char kind, long long cpu)
{
    char line[100];
    int n = snprintf(line, sizeof line, "%c %llu %llu %llu %llu %lld\n", kind, (unsigned long long)bytes,
                     (unsigned long long)writes, (unsigned long long)newlines, (unsigned long long)polls, cpu);
    log_line(line, (size_t)n);
    bytes = writes = newlines = polls = 0;
}

ssize_t write(int fd, const void *buf, size_t count)
{
    static ssize_t (*next)(int, const void *, size_t);
    RESOLVE_NEXT(next, "write");
    ssize_t n = next(fd, buf, count);
    if (fd == 1 && n > 0) {
        const char *p = buf;
        bytes += (uint64_t)n;
        writes += 1;
        for (ssize_t i = 0; i < n; ++i)
            newlines += p[i] == '\n';
    }
    return n;
}

static void count_poll(void)
{
    ++polls;
}

int usleep(useconds_t us)
{
    static int (*next)(useconds_t);
    RESOLVE_NEXT(next, "usleep");
    if (frames++ == 0) {
        first_cpu_ns = cpu_ns();
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        char line[64];
        struct termios tio;
        const int onlcr = tcgetattr(1, &tio) == 0 && (tio.c_oflag & OPOST) && (tio.c_oflag & ONLCR);
        int n = snprintf(line, sizeof line, "S %lld %ld\nO %d\n", (long long)now.tv_sec, now.tv_nsec, onlcr);
        log_line(line, (size_t)n);
    }
    static int per_frame = -1;
    if (per_frame < 0)
        per_frame = getenv("RAILSHOW_BENCH_FRAME_CPU") != NULL;
    log_counts('F', per_frame ? cpu_ns() : 0);
    return next(us);
}

static long peak_rss_kib(void)
{
    char text[4096];
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const long n = syscall(SYS_read, fd, text, sizeof text - 1);
    syscall(SYS_close, fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    const char *hwm = strstr(text, "VmHWM:");
    return hwm ? strtol(hwm + 6, NULL, 10) : 0;
}

__attribute__((destructor)) static void frame_log_finish(void)
{
    log_counts('T', 0);
    if (frames > 0) {
        char line[64];
        int n = snprintf(line, sizeof line, "C %lld %lld\nM %ld\n", first_cpu_ns, cpu_ns(), peak_rss_kib());
        log_line(line, (size_t)n);
    }
    if (log_fd >= 0) {
        flush_block();
        syscall(SYS_close, log_fd);
    }
}

/* Preloaded into railshow by the whole-run tests and the benchmark: makes a
 * run deterministic (fixed time and random draws, no sleeping) and, with
 * RAILSHOW_TEST_FD, lock-steps it with the harness, one message per frame.
 * Without it the pauses are only removed, which is what a benchmark wants, or
 * with RAILSHOW_TEST_SLEEP kept, which is what a recording of a fixed run at
 * its real pace wants.
 *
 *   RAILSHOW_TEST_TIME        what time() returns (decimal)
 *   RAILSHOW_TEST_DRAWS       drand48's results in turn, comma-separated; 0.0 after
 *   RAILSHOW_TEST_FD          the control socket to the harness
 *   RAILSHOW_TEST_FAIL_ALLOC  malloc requests of at least this many bytes fail
 *   RAILSHOW_TEST_SLEEP       without RAILSHOW_TEST_FD: usleep really sleeps
 *   RAILSHOW_TEST_UNCOUNTED   (any value) fd 1 is not the harness's terminal:
 *                             its writes count in the totals only, not in the
 *                             bytes each message says are on their way
 *   RAILSHOW_TEST_RAISE       signal numbers, comma-separated (8 at most), that the
 *                             program sends itself just before and just after
 *                             setupterm and newterm, long before its first
 *                             frame
 *   RAILSHOW_TEST_PROBE       a descriptor of a page shared with the test, as
 *                             large as struct railshow_test_probe: the library
 *                             keeps the program's own state there
 *   RAILSHOW_TEST_HOLD        with the probe: "point:n" items, comma-separated,
 *                             point one of pause, write, poll, room and endwin (see
 *                             RAILSHOW_AT_...): the n-th time the program comes
 *                             to the point, it waits there until the test lets
 *                             it go on
 *   RAILSHOW_TEST_RAISE_AT    "point:n:signal" items, points as for the hold: the
 *                             n-th time the program comes to the point, after
 *                             any hold there, it sends itself the signal
 *   RAILSHOW_TEST_RING_FIRST  (any value) a write to fd 1 made while the
 *                             program's alarm (the first timer it creates) is
 *                             set begins only once it has rung, as if it had
 *                             rung just before
 *   RAILSHOW_TEST_WRITE_ERRORS  errno values, comma-separated: the writes to
 *                             fd 1 after the first pause fail with them in
 *                             turn, without reaching the system
 *   RAILSHOW_TEST_HEAP        write the heap in use, in bytes, to this file at
 *                             every endwin (the last is the teardown's, when
 *                             everything the show needs is allocated)
 *   RAILSHOW_TEST_LOG         the frame log for the benchmark: this file gets,
 *                             written in large blocks with raw system calls so
 *                             that neither its writes nor its timing enter the
 *                             figures, the lines
 *       "F bytes writes newlines polls pause cpu"  per frame (it ends at its
 *                        pause, whose usleep argument it gives)
 *       "T ..."          the same for what came after the last pause
 *       "S sec nsec"     the CLOCK_MONOTONIC time of the first pause
 *       "O 1" or "O 0"   whether the terminal then added a carriage return
 *                        to each newline
 *       "C first last"   the process's CPU time in nanoseconds at the first
 *                        pause and at exit: precise, where getrusage counts
 *                        in clock ticks
 *       "M kib"          the program's peak resident memory (getrusage would
 *                        count the benchmark's own, from before the exec)
 *   RAILSHOW_TEST_FRAME_CPU   with the log: each F line's cpu is the CPU time
 *                             at its pause (a system call per frame, so only
 *                             when asked), else 0
 */
#define _GNU_SOURCE
#include "testlib_protocol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <limits.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

/* Only the replacements are seen from outside. */
#pragma GCC visibility push(hidden)
#define REPLACED(type, name, parameters) __attribute__((visibility("default"))) type name parameters;
#include "testlib_replaced.h"
#undef REPLACED

/* Finds the definition that a replaced function would have had, the next
 * one after this library's own. ISO C has no cast from an object pointer to
 * a function pointer. */
#define RESOLVE_NEXT(fn, name)                    \
    do {                                          \
        if (!(fn)) {                              \
            void *sym_ = dlsym(RTLD_NEXT, name);  \
            memcpy(&(fn), &sym_, sizeof(fn));     \
        }                                         \
    } while (0)

#define DEFAULT_TIME 1700000000LL
#define MAX_DRAWS 16

static int control_fd = -1;
/* Read in the constructor: malloc runs before the environment is set up. */
static size_t fail_threshold; /* 0: never fail */
static int real_sleep;
static int uncounted;
static int ring_first;

static uint64_t frames;
static uint64_t drand48_calls;
static int seeded;
static unsigned short seed_words[3];
static unsigned short previous_seed[3];

static struct {
    uint64_t out_bytes, out_newlines, out_writes, polls;
} since_message, totals;

/* ---- the control socket: raw syscalls, so that nothing here is counted ---- */

static void send_all(const void *data, size_t size)
{
    const char *p = data;
    while (size > 0) {
        long n = syscall(SYS_sendto, control_fd, p, size, MSG_NOSIGNAL, NULL, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            control_fd = -1; /* the harness has gone: carry on unobserved */
            return;
        }
        p += n;
        size -= (size_t)n;
    }
}

/* Releases the harness has sent for pauses that a signal cut short. */
static int releases_owed;

/* The kernel's signal set, in bytes: one bit for each signal up to the
 * highest, which is 64 on most architectures and 127 on MIPS (glibc's _NSIG is
 * one past it), not glibc's far larger sigset_t. */
#define KERNEL_SIGSET_SIZE ((_NSIG - 1 + 7) / 8)

/* Waits for the harness to release the frame, with the signals that were
 * blocked before the frame's message went out let through for the wait only:
 * one the harness sends on seeing the message cuts the wait short, however
 * soon it comes, as it cuts a real pause short. Returns -1 then; the release,
 * which still comes, is taken before the next one. */
static int wait_for_release(const sigset_t *during)
{
    char answer;
    for (;;) {
        struct pollfd p = {control_fd, POLLIN, 0};
        long ready = syscall(SYS_ppoll, &p, 1, NULL, during, KERNEL_SIGSET_SIZE);
        if (ready < 0 && errno == EINTR) {
            ++releases_owed;
            return -1;
        }
        long n = ready > 0 ? syscall(SYS_read, control_fd, &answer, 1) : -1;
        if (n == 1 && releases_owed > 0) {
            --releases_owed;
            continue;
        }
        if (n != 1)
            control_fd = -1;
        return 0;
    }
}

static void fill_since_message(struct railshow_test_msg *msg)
{
    msg->out_bytes = since_message.out_bytes;
    msg->out_newlines = since_message.out_newlines;
    msg->out_writes = since_message.out_writes;
    msg->polls = since_message.polls;
    memset(&since_message, 0, sizeof since_message);
}

/* Reads up to `most` comma-separated whole numbers from the variable into
 * `out`, stopping at the first that is not one; returns how many. */
static int read_numbers(const char *variable, long *out, int most)
{
    const char *p = getenv(variable);
    int count = 0;
    while (p && *p && count < most) {
        char *end;
        const long number = strtol(p, &end, 10);
        if (end == p)
            break;
        out[count++] = number;
        p = *end == ',' ? end + 1 : end;
    }
    return count;
}

/* ---- the probe: the program's state for the test, and its holds ---- */

static struct railshow_test_probe *probe;

#define MAX_AT 8
struct at {
    uint32_t point, n;
    int sig;
};
static struct at holds_asked[MAX_AT], raises_asked[MAX_AT];
static int holds_count, raises_count;

static long write_errors[MAX_AT];
static int write_errors_count, write_errors_used;

static uint32_t point_named(const char *name, size_t length)
{
    static const char *const names[] = {"pause", "write", "room", "endwin", "poll"};
    for (uint32_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strlen(names[i]) == length && strncmp(names[i], name, length) == 0)
            return i + 1;
    return 0;
}

/* "point:n" or "point:n:signal" items; returns how many were read. */
static int read_points(const char *text, struct at *out, int with_signal)
{
    int count = 0;
    while (text && *text && count < MAX_AT) {
        const char *colon = strchr(text, ':');
        if (!colon)
            break;
        char *end;
        struct at item = {point_named(text, (size_t)(colon - text)), (uint32_t)strtoul(colon + 1, &end, 10), 0};
        if (with_signal && *end == ':')
            item.sig = (int)strtol(end + 1, &end, 10);
        if (item.point != 0)
            out[count++] = item;
        text = *end == ',' ? end + 1 : end;
    }
    return count;
}

static void probe_start(void)
{
    const char *fd = getenv("RAILSHOW_TEST_PROBE");
    if (fd && *fd) {
        void *page = mmap(NULL, sizeof *probe, PROT_READ | PROT_WRITE, MAP_SHARED, atoi(fd), 0);
        if (page != MAP_FAILED)
            probe = page;
    }
    holds_count = read_points(getenv("RAILSHOW_TEST_HOLD"), holds_asked, 0);
    raises_count = read_points(getenv("RAILSHOW_TEST_RAISE_AT"), raises_asked, 1);
    write_errors_count = read_numbers("RAILSHOW_TEST_WRITE_ERRORS", write_errors, MAX_AT);
}

static void futex_wake(uint32_t *word)
{
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, NULL, NULL, 0);
}

/* Adds to a field of the probe and tells the test. */
#define PROBE_ADD(field, amount)                                              \
    do {                                                                      \
        if (probe) {                                                          \
            __atomic_add_fetch(&probe->field, (uint32_t)(amount), __ATOMIC_SEQ_CST); \
            __atomic_add_fetch(&probe->changes, 1, __ATOMIC_SEQ_CST);         \
            futex_wake(&probe->changes);                                      \
        }                                                                     \
    } while (0)

static void set_held(uint32_t point)
{
    __atomic_store_n(&probe->held, point, __ATOMIC_SEQ_CST);
    PROBE_ADD(holds, point != 0);
}

/* The n-th arrival at the point: waits for the test where it asked, then
 * sends the signal asked for. A signal's handler may cut the wait: it goes
 * on waiting. */
static void arrive(uint32_t point, uint32_t n)
{
    for (int i = 0; i < holds_count && probe; ++i) {
        if (holds_asked[i].point != point || holds_asked[i].n != n)
            continue;
        const uint32_t before = __atomic_load_n(&probe->release, __ATOMIC_SEQ_CST);
        set_held(point);
        while (__atomic_load_n(&probe->release, __ATOMIC_SEQ_CST) == before)
            syscall(SYS_futex, &probe->release, FUTEX_WAIT, before, NULL, NULL, 0);
        set_held(0);
    }
    for (int i = 0; i < raises_count; ++i)
        if (raises_asked[i].point == point && raises_asked[i].n == n)
            raise(raises_asked[i].sig);
}

__attribute__((constructor)) static void testlib_start(void)
{
    const char *fd = getenv("RAILSHOW_TEST_FD");
    if (fd && *fd)
        control_fd = atoi(fd);
    const char *fail = getenv("RAILSHOW_TEST_FAIL_ALLOC");
    if (fail && *fail)
        fail_threshold = (size_t)strtoull(fail, NULL, 10);
    const char *pace = getenv("RAILSHOW_TEST_SLEEP");
    real_sleep = pace && *pace;
    uncounted = getenv("RAILSHOW_TEST_UNCOUNTED") != NULL;
    ring_first = getenv("RAILSHOW_TEST_RING_FIRST") != NULL;
    probe_start();
}

static void log_finish(void);

__attribute__((destructor)) static void testlib_finish(void)
{
    log_finish();
    if (control_fd < 0)
        return;
    struct railshow_test_msg msg;
    memset(&msg, 0, sizeof msg);
    msg.kind = RAILSHOW_MSG_EXIT;
    msg.seeded = (uint32_t)seeded;
    msg.frame = frames;
    fill_since_message(&msg);
    msg.total_out_bytes = totals.out_bytes;
    msg.total_out_writes = totals.out_writes;
    msg.total_polls = totals.polls;
    msg.drand48_calls = drand48_calls;
    memcpy(msg.seed, seed_words, sizeof msg.seed);
    send_all(&msg, sizeof msg);
}

/* ---- time and random numbers ---- */

time_t time(time_t *t)
{
    const char *text = getenv("RAILSHOW_TEST_TIME");
    time_t now = (time_t)(text && *text ? strtoll(text, NULL, 10) : DEFAULT_TIME);
    if (t)
        *t = now;
    return now;
}

unsigned short *seed48(unsigned short words[3])
{
    memcpy(previous_seed, seed_words, sizeof previous_seed);
    memcpy(seed_words, words, sizeof seed_words);
    seeded = 1;
    return previous_seed;
}

double drand48(void)
{
    const char *p = getenv("RAILSHOW_TEST_DRAWS");
    uint64_t k = drand48_calls++;
    /* Walk to the k-th value each time: three calls a run need no cache. */
    while (p && *p) {
        char *end;
        double value = strtod(p, &end);
        if (end == p)
            break;
        if (k-- == 0)
            return value;
        p = *end == ',' ? end + 1 : end;
    }
    return 0.0;
}

/* ---- the frame pause: the lock-step with the harness ---- */

static void log_frame(useconds_t pause);

int usleep(useconds_t us)
{
    ++frames;
    PROBE_ADD(pauses, 1);
    arrive(RAILSHOW_AT_PAUSE, (uint32_t)frames);
    if (control_fd < 0) {
        log_frame(us);
        memset(&since_message, 0, sizeof since_message);
        if (real_sleep) {
            static int (*real)(useconds_t);
            RESOLVE_NEXT(real, "usleep");
            return real(us);
        }
        return 0;
    }
    sigset_t all, before;
    sigfillset(&all);
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &before, KERNEL_SIGSET_SIZE);
    struct railshow_test_msg msg;
    memset(&msg, 0, sizeof msg);
    msg.kind = RAILSHOW_MSG_FRAME;
    msg.frame = frames;
    msg.usleep_us = (int64_t)us;
    fill_since_message(&msg);
    send_all(&msg, sizeof msg);
    const int cut_short = control_fd >= 0 && wait_for_release(&before) != 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &before, NULL, KERNEL_SIGSET_SIZE);
    if (cut_short) {
        errno = EINTR;
        return -1;
    }
    return 0;
}

/* ---- output and the checks curses makes for typed keys ---- */

/* The program's alarm: the first timer it creates. */
static timer_t alarm_timer;
static int have_alarm;

int timer_create(clockid_t clock, struct sigevent *event, timer_t *timer)
{
    static int (*next)(clockid_t, struct sigevent *, timer_t *);
    RESOLVE_NEXT(next, "timer_create");
    const int made = next(clock, event, timer);
    if (made == 0 && !have_alarm) {
        alarm_timer = *timer;
        have_alarm = 1;
    }
    return made;
}

/* Waits for the alarm to ring, if it is set. */
static void wait_for_ring(void)
{
    struct itimerspec timer;
    if (!have_alarm || timer_gettime(alarm_timer, &timer) != 0 ||
        (timer.it_value.tv_sec == 0 && timer.it_value.tv_nsec == 0))
        return;
    sigset_t now;
    sigprocmask(SIG_BLOCK, NULL, &now);
    sigsuspend(&now);
}

static void probe_write_ended(long n, size_t count, int error)
{
    if (n >= 0 && (size_t)n < count)
        PROBE_ADD(short_writes, 1);
    if (n < 0 && error == EINTR)
        PROBE_ADD(eintr, 1);
    if (n < 0 && error == EAGAIN)
        PROBE_ADD(eagain, 1);
    if (n > 0)
        PROBE_ADD(bytes, n);
    PROBE_ADD(writes_ended, 1);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    if (fd == 1) {
        static uint32_t calls;
        arrive(RAILSHOW_AT_WRITE, ++calls);
        if (frames > 0 && write_errors_used < write_errors_count) {
            errno = (int)write_errors[write_errors_used++];
            return -1;
        }
        if (ring_first)
            wait_for_ring();
        PROBE_ADD(writes_begun, 1);
    }
    static ssize_t (*next)(int, const void *, size_t);
    RESOLVE_NEXT(next, "write");
    long n = next(fd, buf, count);
    if (fd == 1) {
        const int error = errno;
        probe_write_ended(n, count, error);
        errno = error;
    }
    if (n > 0 && fd == 1) {
        const char *p = buf;
        uint64_t newlines = 0;
        for (long i = 0; i < n; ++i)
            newlines += p[i] == '\n';
        if (!uncounted) {
            since_message.out_bytes += (uint64_t)n;
            since_message.out_newlines += newlines;
            since_message.out_writes += 1;
        }
        totals.out_bytes += (uint64_t)n;
        totals.out_writes += 1;
    }
    return (ssize_t)n;
}

static void count_poll(void)
{
    since_message.polls += 1;
    totals.polls += 1;
}

/* The calls curses may make to look for typed keys. */

int poll(struct pollfd *fds, nfds_t nfds, int timeout)
{
    static int (*next)(struct pollfd *, nfds_t, int);
    RESOLVE_NEXT(next, "poll");
    count_poll();
    if (nfds != 1 || fds[0].fd != 1 || !(fds[0].events & POLLOUT))
        return next(fds, nfds, timeout);
    static uint32_t room_polls;
    arrive(RAILSHOW_AT_POLL, room_polls + 1);
    PROBE_ADD(room_polls_begun, 1);
    const int ready = next(fds, nfds, timeout);
    const int error = errno;
    PROBE_ADD(room_polls_in_vain, ready == 0);
    PROBE_ADD(room_polls_ended, 1);
    arrive(RAILSHOW_AT_ROOM, ++room_polls);
    errno = error;
    return ready;
}

int ppoll(struct pollfd *fds, nfds_t nfds, const struct timespec *timeout, const sigset_t *mask)
{
    static int (*next)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *);
    RESOLVE_NEXT(next, "ppoll");
    count_poll();
    return next(fds, nfds, timeout, mask);
}

int select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout)
{
    static int (*next)(int, fd_set *, fd_set *, fd_set *, struct timeval *);
    RESOLVE_NEXT(next, "select");
    count_poll();
    return next(nfds, readfds, writefds, exceptfds, timeout);
}

/* ---- the frame log ---- */

static int log_fd = -2; /* -2: not opened yet, -1: not logging */
static char log_block[1 << 16];
static size_t log_used;
static long long first_cpu_ns;

static long long cpu_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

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

static int logging(void)
{
    if (log_fd == -2) {
        const char *path = getenv("RAILSHOW_TEST_LOG");
        log_fd = path && *path ? (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                               : -1;
    }
    return log_fd >= 0;
}

static void log_line(const char *text, int n)
{
    if (n <= 0)
        return;
    if (log_used + (size_t)n > sizeof log_block) {
        write_all(log_fd, log_block, log_used);
        log_used = 0;
    }
    memcpy(log_block + log_used, text, (size_t)n);
    log_used += (size_t)n;
}

static void log_counts(char kind, useconds_t pause, long long cpu)
{
    char line[120];
    log_line(line, snprintf(line, sizeof line, "%c %llu %llu %llu %llu %lu %lld\n", kind,
                            (unsigned long long)since_message.out_bytes, (unsigned long long)since_message.out_writes,
                            (unsigned long long)since_message.out_newlines, (unsigned long long)since_message.polls,
                            (unsigned long)pause, cpu));
}

static void log_frame(useconds_t pause)
{
    if (!logging())
        return;
    if (frames == 1) {
        first_cpu_ns = cpu_ns();
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct termios tio;
        const int onlcr = tcgetattr(1, &tio) == 0 && (tio.c_oflag & OPOST) && (tio.c_oflag & ONLCR);
        char line[64];
        log_line(line, snprintf(line, sizeof line, "S %lld %ld\nO %d\n", (long long)now.tv_sec, now.tv_nsec, onlcr));
    }
    static int per_frame = -1;
    if (per_frame < 0)
        per_frame = getenv("RAILSHOW_TEST_FRAME_CPU") != NULL;
    log_counts('F', pause, per_frame ? cpu_ns() : 0);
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

static void log_finish(void)
{
    if (control_fd >= 0 || !logging())
        return;
    log_counts('T', 0, 0);
    if (frames > 0) {
        char line[64];
        log_line(line, snprintf(line, sizeof line, "C %lld %lld\nM %ld\n", first_cpu_ns, cpu_ns(), peak_rss_kib()));
    }
    write_all(log_fd, log_block, log_used);
    syscall(SYS_close, log_fd);
}

/* ---- signals raised around setupterm and newterm, and the heap at endwin ---- */

typedef struct screen SCREEN_T;

static void raise_listed(void)
{
    long signals[MAX_AT];
    const int count = read_numbers("RAILSHOW_TEST_RAISE", signals, MAX_AT);
    for (int i = 0; i < count; ++i)
        raise((int)signals[i]);
}

int setupterm(const char *type, int fd, int *found)
{
    static int (*next)(const char *, int, int *);
    RESOLVE_NEXT(next, "setupterm");
    raise_listed();
    const int described = next(type, fd, found);
    raise_listed();
    return described;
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
    static uint32_t calls;
    arrive(RAILSHOW_AT_ENDWIN, ++calls);
    const char *path = getenv("RAILSHOW_TEST_HEAP");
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

/* ---- allocation failure on demand ----
 * The real allocator is the next one after this library: libc's, or ASan's
 * in a sanitizer build. dlsym may allocate while it looks that up, which
 * comes back here; those few requests are served from a static arena, whose
 * blocks free() then ignores. */

static void *(*real_malloc)(size_t);
static void (*real_free)(void *);
static int resolving;

static _Alignas(max_align_t) char arena[4096];
static size_t arena_used;

static int in_arena(const void *p)
{
    return (const char *)p >= arena && (const char *)p < arena + sizeof arena;
}

static void *arena_alloc(size_t size)
{
    size_t start = (arena_used + _Alignof(max_align_t) - 1) & ~(size_t)(_Alignof(max_align_t) - 1);
    if (size > sizeof arena - start) {
        errno = ENOMEM;
        return NULL;
    }
    arena_used = start + size;
    return arena + start;
}

static void resolve_allocator(void)
{
    resolving = 1;
    RESOLVE_NEXT(real_malloc, "malloc");
    RESOLVE_NEXT(real_free, "free");
    resolving = 0;
}

void *malloc(size_t size)
{
    if (!real_malloc) {
        if (resolving)
            return arena_alloc(size);
        resolve_allocator();
    }
    if (fail_threshold != 0 && size >= fail_threshold) {
        errno = ENOMEM;
        return NULL;
    }
    return real_malloc(size);
}

void free(void *p)
{
    if (!p || in_arena(p))
        return;
    if (!real_free) {
        if (resolving)
            return; /* cannot happen with a real_malloc block; be safe */
        resolve_allocator();
    }
    real_free(p);
}

#include "screen/ending.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
// Last: it defines a macro for every terminal capability.
#include <term.h>

volatile std::sig_atomic_t ending_signal = 0;
int write_error = 0;

namespace {

// The signals whose default action ends the process, less the crashes, the
// interrupt (ignored) and the real-time ones (a range known only at run time).
constexpr std::array ending_signals{
    SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
    SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
constexpr std::array crash_signals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

constexpr long ms_ns = 1000000;
constexpr long second_ns = 1000 * ms_ns;

// The deadline, written by the first ending signal's handler before it sets
// ending_signal, and read only after.
volatile std::time_t deadline_sec = 0;
volatile long deadline_nsec = 0;

volatile std::sig_atomic_t marks = 0;    // open begin_wait brackets
volatile std::sig_atomic_t ringing = 0;  // the alarm is set
volatile std::sig_atomic_t rings = 0;    // the alarm's rings so far
volatile std::sig_atomic_t past = 0;     // the alarm has rung after the deadline

// The alarm: a timer of the process's own, whose rings its SIGALRM handler
// tells from any other SIGALRM by their value.
timer_t alarm_timer{};
bool have_alarm = false;
bool outside_alarm_ignored = false;

BoundedWait* innermost = nullptr;

// For a crash: the terminal's modes as the program found them, a descriptor
// of the terminal of its own that never waits, and what leaves the screen.
termios found_modes{};
bool have_modes = false;
int crash_fd = -1;
std::array<char, 128> exit_sequences{};
volatile std::sig_atomic_t exit_length = 0;

timespec now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// t plus ns nanoseconds, ns at most a second.
timespec later(timespec t, long ns)
{
    t.tv_nsec += ns;
    if (t.tv_nsec >= second_ns) {
        t.tv_nsec -= second_ns;
        ++t.tv_sec;
    }
    return t;
}

// At `end` (absolute) and every millisecond after.
void ring_at(const timespec& end)
{
    if (!have_alarm)
        return;
    const itimerspec setting{{0, ms_ns}, end};
    timer_settime(alarm_timer, TIMER_ABSTIME, &setting, nullptr);
    ringing = 1;
}

void stop_ringing()
{
    if (ringing == 0)
        return;
    const itimerspec stop{};
    timer_settime(alarm_timer, 0, &stop, nullptr);
    ringing = 0;
}

void note_ending(int sig)
{
    // Handlers do not nest (each blocks every ending signal), so only the
    // first signal gets here with none noted.
    if (ending_signal != 0)
        return;
    const timespec t = now();
    deadline_sec = t.tv_sec + 1;
    deadline_nsec = t.tv_nsec;
    ending_signal = sig;
    if (marks > 0)
        ring_at(later(t, ms_ns));
}

// The alarm's ring after the deadline throws away what is queued for the
// terminal, so that a drain that curses makes again after each cut (endwin's)
// ends too.
void note_ring()
{
    rings = rings + 1;
    if (ending_signal != 0 && !before(now(), ending_deadline())) {
        past = 1;
        tcflush(STDOUT_FILENO, TCOFLUSH);
    }
}

void on_signal(int sig, siginfo_t* info, void* /*context*/)
{
    const int saved = errno;
    // The alarm's rings carry its timer's address, which no other sender
    // puts there (a kill or an interval timer's SIGALRM carries nothing
    // there). Not its code as well: qemu-user hands a MIPS program the
    // host's code for a timer, which is MIPS's for another sender.
    if (sig == SIGALRM && info->si_value.sival_ptr == &alarm_timer)
        note_ring();
    else if (sig != SIGALRM || !outside_alarm_ignored)
        note_ending(sig);
    errno = saved;
}

// Async-signal-safe calls only: whatever state the program is in, the
// terminal gets its modes and its exit sequences back, without waiting for
// it, and the program dies by the signal (its disposition already reset),
// with the core dump the limits allow.
void on_crash(int sig)
{
    if (crash_fd >= 0) {
        // A short or failed write leaves nothing more to try from a crash;
        // a cast to void would not keep the hardened build's warn_unused_result
        // quiet.
        if (exit_length > 0)
            [[maybe_unused]] const ssize_t written =
                write(crash_fd, exit_sequences.data(), static_cast<std::size_t>(exit_length));
        if (have_modes)
            tcsetattr(crash_fd, TCSANOW, &found_modes);
    }
    raise(sig);
}

bool ignored(int sig)
{
    struct sigaction found {};
    sigaction(sig, nullptr, &found);
    return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
}

void start_alarm()
{
    sigevent ring{};
    ring.sigev_notify = SIGEV_SIGNAL;
    ring.sigev_signo = SIGALRM;
    ring.sigev_value.sival_ptr = &alarm_timer;
    have_alarm = timer_create(CLOCK_MONOTONIC, &ring, &alarm_timer) == 0;
}

// A descriptor of its own (a file description of its own): a crash may set
// it not to wait without changing standard output's flags.
void open_crash_fd()
{
    if (isatty(STDOUT_FILENO) == 0)
        return;
    const char* const name = ttyname(STDOUT_FILENO);
    if (name != nullptr)
        crash_fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    have_modes = crash_fd >= 0 && tcgetattr(STDOUT_FILENO, &found_modes) == 0;
}

// A capability's string without its padding ("$<5>"), which only a delay
// would stand for.
void append_unpadded(const char* name, std::size_t& length)
{
    const char* text = tigetstr(name);
    // (char*)-1 is how tigetstr says the name is no string capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (text == nullptr || text == reinterpret_cast<const char*>(-1))
        return;
    for (const char* p = text; *p != '\0' && length < exit_sequences.size(); ++p) {
        if (p[0] == '$' && p[1] == '<') {
            while (*p != '\0' && *p != '>')
                ++p;
            if (*p == '\0')
                break;
            continue;
        }
        exit_sequences[length++] = *p;
    }
}

} // namespace

void catch_deadly_signals()
{
    sigset_t all_endings;
    sigemptyset(&all_endings);
    for (const int sig : ending_signals)
        sigaddset(&all_endings, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaddset(&all_endings, sig);

    struct sigaction noted {};
    noted.sa_sigaction = on_signal;
    noted.sa_flags = SA_SIGINFO;
    noted.sa_mask = all_endings;
    outside_alarm_ignored = ignored(SIGALRM);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&all_endings, sig) == 1 && (sig == SIGALRM || !ignored(sig)))
            sigaction(sig, &noted, nullptr);

    struct sigaction crash {};
    crash.sa_handler = on_crash;
    crash.sa_flags = SA_RESETHAND | SA_NODEFER;
    crash.sa_mask = all_endings;
    for (const int sig : crash_signals)
        if (!ignored(sig))
            sigaction(sig, &crash, nullptr);

    start_alarm();
    open_crash_fd();

    // The alarm must get through even where whoever started the show blocked it.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

void keep_exit_sequences()
{
    std::size_t length = 0;
    for (const char* name : {"sgr0", "cnorm", "rmcup"})
        append_unpadded(name, length);
    exit_length = static_cast<std::sig_atomic_t>(length);
}

void forget_exit_sequences()
{
    exit_length = 0;
}

void reset_ending()
{
    ending_signal = 0;
    write_error = 0;
    marks = 0;
    ringing = 0;
    past = 0;
    innermost = nullptr;
}

void begin_wait()
{
    marks = marks + 1;
}

void end_wait()
{
    marks = marks - 1;
    if (marks == 0 && ringing != 0 && innermost == nullptr)
        stop_ringing();
}

void end_cut()
{
    if (innermost != nullptr)
        ring_at(innermost->end_);
    else if (marks > 0)
        ring_at(ending_deadline());
    else
        stop_ringing();
}

timespec wait_end()
{
    const timespec end = later(now(), frame_ms * ms_ns);
    return before(end, ending_deadline()) ? end : ending_deadline();
}

timespec ending_deadline()
{
    return {deadline_sec, deadline_nsec};
}

int ms_until(const timespec& end)
{
    const timespec t = now();
    if (!before(t, end))
        return 0;
    // No 64-bit division: a 32-bit program would call libgcc's for it.
    auto seconds = static_cast<int>(end.tv_sec - t.tv_sec);
    long ns = end.tv_nsec - t.tv_nsec;
    if (ns < 0) {
        ns += second_ns;
        --seconds;
    }
    return seconds * 1000 + static_cast<int>((ns + ms_ns - 1) / ms_ns);
}

bool past_deadline()
{
    return past != 0;
}

BoundedWait::BoundedWait(const timespec& end) : end_(end), outer_(innermost)
{
    if (outer_ != nullptr && before(outer_->end_, end_))
        end_ = outer_->end_;
    start_rings_ = rings;
    innermost = this;
    // The first signal's alarm, if it rings, is this one's from now on.
    ring_at(end_);
}

BoundedWait::~BoundedWait()
{
    innermost = outer_;
    end_cut();
}

bool BoundedWait::rang() const
{
    return rings != start_rings_;
}

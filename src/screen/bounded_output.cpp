#include "screen/bounded_output.hpp"

#include "screen/frame.hpp"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest pause between two frames, in milliseconds, rounded up.
constexpr int frame_ms = FRAME_PAUSE_LIMIT_US / 1000;

bool stalled = false;

volatile std::sig_atomic_t alarm_installed = 0;
volatile std::sig_atomic_t alarm_rang = 0;

void note_alarm(int /*sig*/)
{
    alarm_rang = 1;
}

// Found by whichever write first waits in vain: the output queued for the
// terminal is thrown away then, once, before anything drains it.
void note_stall()
{
    if (!stalled) {
        stalled = true;
        tcflush(STDOUT_FILENO, TCOFLUSH);
    }
}

} // namespace

void note_write_failure(int error)
{
    if (error != EINTR && error != EAGAIN)
        note_lost_write(error);
}

void note_lost_write(int error)
{
    if (write_error == 0)
        write_error = error;
}

bool output_has_room()
{
    if (stalled)
        return false;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    for (;;) {
        begin_wait();
        const int ready = poll(&out, 1, ending_signal != 0 ? frame_ms : -1);
        const int error = errno;
        end_wait();
        // An error of poll is left for the write itself to meet and report.
        if (ready > 0 || (ready < 0 && error != EINTR))
            return true;
        if (ready == 0) {
            note_stall();
            return false;
        }
    }
}

void reset_output_stall()
{
    stalled = false;
    alarm_rang = 0;
}

bool output_stalled()
{
    return stalled;
}

void begin_bounded_write()
{
    alarm_rang = 0;
    ring_alarm_every(frame_ms);
}

bool end_bounded_write(bool whole)
{
    ring_alarm_every(0);
    if (!whole && alarm_rang != 0)
        note_stall();
    return stalled;
}

void ring_alarm_every(int ms)
{
    // Installed whatever the disposition it found, since an alarm that is
    // ignored would cut nothing short; the show sets none of its own.
    if (ms > 0 && alarm_installed == 0) {
        struct sigaction cut {};
        cut.sa_handler = note_alarm;
        sigemptyset(&cut.sa_mask);
        sigaction(SIGALRM, &cut, nullptr);
        alarm_installed = 1;
    }
    const timeval every{0, static_cast<suseconds_t>(ms) * 1000};
    const itimerval timer{every, every};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void let_alarm_through()
{
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

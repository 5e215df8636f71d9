#include "screen/frame.hpp"

#include <cerrno>

#include <csignal>

#include <curses.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

volatile std::sig_atomic_t ending_signal = 0;
int write_error = 0;

namespace {

// The longest pause between two frames, rounded up.
constexpr int frame_ms = 50;

bool stalled = false;

volatile std::sig_atomic_t timer_rang = 0;

void note_timer(int /*sig*/)
{
    timer_rang = 1;
}

void arm_timer(int ms)
{
    const timeval every{0, static_cast<suseconds_t>(ms) * 1000};
    const itimerval timer{every, every};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

bool stopped()
{
    return ending_signal != 0 || write_error != 0;
}

} // namespace

void reset_stop_state()
{
    ending_signal = 0;
    write_error = 0;
    stalled = false;
    timer_rang = 0;
    // The alarm's handler, once installed, stays: it is the process's, not the run's.
}

bool output_has_room()
{
    if (stalled)
        return false;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    for (;;) {
        const int ready = poll(&out, 1, ending_signal != 0 ? frame_ms : -1);
        // An error of poll is left for the write itself to meet and report.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
        if (ready == 0) {
            stalled = true;
            return false;
        }
    }
}

void note_write_failure(int error)
{
    if (error != EINTR && error != EAGAIN && write_error == 0)
        write_error = error;
}

bool output_stalled()
{
    return stalled;
}

void begin_bounded_write()
{
    static bool installed = false;
    if (!installed) {
        // Without SA_RESTART, so that the write returns. Installed whatever
        // the disposition it found: an alarm that is ignored or blocked would
        // cut nothing short, and the show sets none of its own.
        struct sigaction cut {};
        cut.sa_handler = note_timer;
        sigemptyset(&cut.sa_mask);
        sigaction(SIGALRM, &cut, nullptr);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
        installed = true;
    }
    timer_rang = 0;
    arm_timer(frame_ms);
}

bool end_bounded_write(bool whole)
{
    arm_timer(0);
    if (!whole && timer_rang != 0)
        stalled = true;
    return stalled;
}

int end_frame(int delay)
{
    const int lines = LINES;
    const int cols = COLS;
    // curses takes a new terminal size during the refresh. Nothing would draw
    // over what the old size left outside the train's and crossing's new
    // places, so the next frame starts from a blank screen, fully repainted
    // since the terminal may have moved or dropped what it showed.
    wrefresh(stdscr);
    if (LINES != lines || COLS != cols) {
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    if (stopped())
        return -1;
    // Called even for a zero delay, so that every frame ends the same way.
    usleep(static_cast<useconds_t>(delay));
    return stopped() ? -1 : 0;
}

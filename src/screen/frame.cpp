#include "screen/frame.hpp"

#include "screen/bounded_output.hpp"

#include <csignal>

#include <curses.h>
#include <unistd.h>

volatile std::sig_atomic_t ending_signal = 0;
int write_error = 0;

namespace {

// How deep in begin_wait the show is, and whether the handler set the alarm
// ringing for that wait.
volatile std::sig_atomic_t waits = 0;
volatile std::sig_atomic_t wait_cut = 0;

bool stopped()
{
    return ending_signal != 0 || write_error != 0;
}

} // namespace

void reset_stop_state()
{
    ending_signal = 0;
    write_error = 0;
    waits = 0;
    wait_cut = 0;
    reset_output_stall();
}

void note_ending_signal(int sig)
{
    ending_signal = sig;
    if (waits > 0 && wait_cut == 0) {
        wait_cut = 1;
        ring_alarm_every(1);
    }
}

void begin_wait()
{
    waits = waits + 1;
}

void end_wait()
{
    waits = waits - 1;
    if (waits == 0 && wait_cut != 0) {
        ring_alarm_every(0);
        wait_cut = 0;
    }
}

Show end_frame(int delay)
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
    // Called even for a zero delay, so that every frame ends the same way.
    begin_wait();
    if (!stopped())
        usleep(static_cast<useconds_t>(delay));
    end_wait();
    return stopped() ? Show::stopped : Show::goes_on;
}

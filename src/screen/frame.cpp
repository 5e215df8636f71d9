#include "screen/frame.hpp"

#include "screen/bounded_output.hpp"
#include "screen/ending.hpp"

#include <curses.h>
#include <unistd.h>

namespace {

bool stopped()
{
    return ending_signal != 0 || write_error != 0;
}

} // namespace

void reset_stop_state()
{
    reset_ending();
    reset_output_stall();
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

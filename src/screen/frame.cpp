#include "screen/frame.hpp"

#include "screen/run_params.hpp"

#include <curses.h>
#include <unistd.h>

volatile std::sig_atomic_t ending_signal = 0;
int write_error = 0;

namespace {

bool stopped()
{
    return ending_signal != 0 || write_error != 0;
}

} // namespace

int end_frame()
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
    usleep(static_cast<useconds_t>(frame_delay));
    return stopped() ? -1 : 0;
}

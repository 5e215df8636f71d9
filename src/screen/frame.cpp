#include "screen/frame.hpp"

#include "screen/run_params.hpp"

#include <cerrno>

#include <curses.h>
#include <poll.h>
#include <unistd.h>

volatile std::sig_atomic_t ending_signal = 0;
int write_error = 0;

namespace {

// The longest pause between two frames, rounded up.
constexpr int frame_ms = 50;

bool stalled = false;

bool stopped()
{
    return ending_signal != 0 || write_error != 0;
}

} // namespace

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

bool output_stalled()
{
    return stalled;
}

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

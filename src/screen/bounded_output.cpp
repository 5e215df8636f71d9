#include "screen/bounded_output.hpp"

#include "screen/ending.hpp"

#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool stalled = false;
bool dropped = false;

// The poll's answer: room, or an error that the write itself is left to
// meet and report.
bool room_or_error(int ready, int error)
{
    return ready > 0 || (ready < 0 && error != EINTR);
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
    if (output_stalled())
        return false;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    for (;;) {
        begin_wait();
        if (ending_signal != 0) {
            end_wait();
            break;
        }
        const int ready = poll(&out, 1, -1);
        const int error = errno;
        end_wait();
        if (room_or_error(ready, error))
            return true;
    }
    // Each signal from now on cuts the poll short, and the next one waits
    // only for what is left of the same wait.
    end_cut();
    const timespec end = wait_end();
    for (;;) {
        const int ready = poll(&out, 1, ms_until(end));
        if (room_or_error(ready, errno))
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
}

bool output_stalled()
{
    return stalled || past_deadline();
}

void note_stall()
{
    if (!stalled) {
        stalled = true;
        tcflush(STDOUT_FILENO, TCOFLUSH);
    }
}

void drop_output(bool dropping)
{
    dropped = dropping;
}

bool output_dropped()
{
    return dropped;
}

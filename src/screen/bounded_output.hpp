#pragma once

#include "screen/ending.hpp"

// What a write of the show to standard output may do, and what counts as its
// failure. Before an ending signal, output waits as a blocking write would,
// also where standard output does not wait by itself. After one, the show
// must end even on a terminal that has stopped reading (output held with
// Ctrl-S, a frozen remote client): a wait for the terminal lasts at most
// about a frame and ends by the deadline, and once one was in vain the
// output counts as stalled. The write watch and the teardown's cursor park
// keep to this.

// Notes the error of a failed write of the show, the first one only. EINTR
// and EAGAIN are none: curses writes again.
void note_write_failure(int error);
// The same for a write that nobody makes again (the cursor park): any error
// counts, EINTR and EAGAIN included.
void note_lost_write(int error);

// Waits until standard output can take more of the show: without a bound
// before an ending signal, at most about a frame after one. False once the
// output has stalled.
bool output_has_room();
// The output as the program starts: not stalled.
void reset_output_stall();
// True once output has stalled: what is still queued for the terminal was
// thrown away when the stall was found, and nothing more goes out, so that
// no drain of the queue (endwin's) waits on a terminal that reads nothing.
bool output_stalled();
// Found by whichever wait was in vain: throws the queue away, once.
void note_stall();

// While set, the write watch drops what curses writes to standard output,
// and tells curses it went out. Curses sends each frame whole, in one write,
// only once it has been through endwin and back; the start-up goes through
// them with this set, so that the terminal enters the full-screen mode once,
// at the first refresh, which sends all that the way in had sent.
void drop_output(bool dropping);
bool output_dropped();

// Room for some of a write is not room for all of it, and a blocking write
// waits for the rest. So once an ending signal is noted, a write to standard
// output is made by `send`, which returns whether it went out whole, while
// the alarm cuts its wait short after about a frame: the write then returns
// the part written, or fails with EINTR. If the alarm cut it short, the
// output counts as stalled. Returns output_stalled().
template <class Send>
bool send_bounded(Send send)
{
    bool cut = false;
    {
        const BoundedWait wait(wait_end());
        cut = !send() && wait.rang();
    }
    if (cut)
        note_stall();
    return output_stalled();
}

#pragma once

// What a write of the show to standard output may do, and what counts as its
// failure. Before an ending signal, output waits as a blocking write would.
// After one, the show must end even on a terminal that has stopped reading
// (output held with Ctrl-S, a frozen remote client): a wait for the terminal
// lasts at most about a frame, and once one was in vain the output counts as
// stalled. The write watch and the teardown's cursor park keep to this.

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
// The output as the program starts: not stalled. (The alarm's handler, once
// installed, stays: it is the process's, not the run's.)
void reset_output_stall();
// True once output has stalled: what is still queued for the terminal was
// thrown away when the stall was found, and nothing more goes out, so that
// no drain of the queue (endwin's) waits on a terminal that reads nothing.
bool output_stalled();

// Room for some of a write is not room for all of it, and a blocking write
// waits for the rest. So once an ending signal is noted, a write to standard
// output goes between these two: the alarm cuts a wait in it short after
// about a frame, and again every frame until it is disarmed, so that a write
// that has just begun when it first rings is still cut. The write then
// returns the part written, or fails with EINTR. end_bounded_write is told
// whether the write went out whole; if the alarm cut it short, the output
// counts as stalled. Returns output_stalled().
void begin_bounded_write();
bool end_bounded_write(bool whole);

// The alarm that cuts a wait short: SIGALRM every ms milliseconds, with a
// handler that only notes it, installed without SA_RESTART so that the wait
// returns; 0 stops it. Makes only system calls (sigaction, setitimer), so
// that a signal handler may call it.
void ring_alarm_every(int ms);
// The alarm must get through even where whoever started the show blocked it.
void let_alarm_through();

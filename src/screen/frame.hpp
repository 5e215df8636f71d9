#pragma once

#include <csignal>

// The frame clock and the stop state: every frame of the show ends in
// end_frame, which stops the show once it must stop.

// Why the show stops before its end: the signal that ends it, noted by its
// handler, or the error of a write of the show that failed.
extern volatile std::sig_atomic_t ending_signal;  // 0 while none has come
extern int write_error;                           // 0 while every write went out

// The stop state as the program starts: nothing stopping the show.
void reset_stop_state();

// Notes the error of a failed write of the show, the first one only. EINTR
// and EAGAIN are none: the write is made again.
void note_write_failure(int error);

// Waits until standard output can take more of the show, as a blocking write
// would. But once an ending signal is noted, the show must end even on a
// terminal that has stopped reading (output held with Ctrl-S, a frozen
// remote client): then it waits at most about a frame, and once it has
// waited in vain, the output counts as stalled and everything still to go
// out is dropped. False when stalled.
bool output_has_room();
// True once output has stalled: what stays queued for the terminal will not
// reach it.
bool output_stalled();

// Room for some of a write is not room for all of it, and a blocking write
// waits for the rest. So once an ending signal is noted, a write to standard
// output goes between these two: a timer cuts a wait in it short after about
// a frame, and again every frame until it is disarmed, so that a write that
// has just begun when it first rings is still cut. The write then returns the
// part written, or fails with EINTR. end_bounded_write is told whether the
// write went out whole; if the timer cut it short, the output counts as
// stalled. Returns output_stalled().
void begin_bounded_write();
bool end_bounded_write(bool whole);

// Shows the frame drawn so far, then pauses for delay microseconds (the run's
// frame_delay). Returns -1 when the show must stop with this frame
// (ending_signal or write_error is set; such a signal cuts the pause short),
// 0 otherwise.
int end_frame(int delay);

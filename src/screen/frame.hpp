#pragma once

#include <csignal>

// The frame clock and the stop state: every frame of the show ends in
// end_frame, which stops the show once it must stop.

// Why the show stops before its end: the signal that ends it, noted by its
// handler, or the error of a write of the show that failed.
extern volatile std::sig_atomic_t ending_signal;  // 0 while none has come
extern int write_error;                           // 0 while every write went out

// The stop state as the program starts: nothing stopping the show, and the
// output not stalled.
void reset_stop_state();

// The handler of the signals that end the show: it notes the signal. A wait
// under way (the pause, a write or poll waiting for the terminal) ends with
// it, as none is resumed after a handler installed without SA_RESTART. One
// about to begin would miss it: so between begin_wait and end_wait, where a
// wait follows a look at ending_signal, the handler also has the alarm ring
// every millisecond until end_wait, which cuts that wait short.
void note_ending_signal(int sig);
void begin_wait();
void end_wait();

// Every frame's pause is shorter than this many microseconds: the run's
// frame_delay is drawn below it.
inline constexpr int FRAME_PAUSE_LIMIT_US = 50000;

// Whether the show goes on after a frame, or stops with it.
enum class Show { goes_on, stopped };

// Shows the frame drawn so far, then pauses for delay microseconds (the run's
// frame_delay). The show is stopped with this frame once ending_signal or
// write_error is set; such a signal cuts the pause short.
Show end_frame(int delay);

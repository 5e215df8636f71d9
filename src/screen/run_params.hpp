#pragma once

#include <csignal>

// The run's flags and parameters. They are set once at start-up by the entry
// point and only read by the drawing code; arrow_dir alone is turned around
// later, by the crossing's interlude.

extern int opt_passengers;   // "a": passengers wave from the windows
extern int opt_short_train;  // "l": the short train instead of the long one
extern int opt_flight;       // "F": the train climbs across the screen

extern int car_count;         // 10..29
extern double return_chance;  // [0, 1); a return pass comes when > 0.5
extern int frame_delay;       // microseconds slept after every frame, 0..49999
extern int train_length;      // 88 * car_count + 516: how long a long pass runs

extern int arrow_dir;  // 0: the crossing's arrow reads "<-- ", 1: " -->"

// Why the show stops before its end: the signal that ends it, noted by its
// handler, or the error of a write of the show that failed.
extern volatile std::sig_atomic_t ending_signal;  // 0 while none has come
extern int write_error;                           // 0 while every write went out

// Shows the frame drawn so far, then pauses for frame_delay. Returns -1 when
// the show must stop with this frame (ending_signal or write_error is set;
// such a signal cuts the pause short), 0 otherwise.
int end_frame();

#pragma once

#include "screen/frame_pause.hpp"

// The frame clock: every frame of the show ends in end_frame, which stops the
// show once it must stop (screen/ending.hpp: an ending signal or a failed
// write).

// The stop state as the program starts: nothing stopping the show, and the
// output not stalled.
void reset_stop_state();

// Whether the show goes on after a frame, or stops with it.
enum class Show { goes_on, stopped };

// Shows the frame drawn so far, then pauses for delay microseconds (the run's
// frame_delay). The show is stopped with this frame once ending_signal or
// write_error is set; such a signal cuts the pause short.
Show end_frame(int delay);

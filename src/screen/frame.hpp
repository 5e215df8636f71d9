#pragma once

// The frame clock: every frame of the show ends in end_frame, which stops the
// show once it must stop (screen/ending.hpp: an ending signal or a failed
// write).

// The stop state as the program starts: nothing stopping the show, and the
// output not stalled.
void reset_stop_state();

// Shows the frame drawn so far, then pauses for delay microseconds (the run's
// frame_delay). Returns -1 when the show must stop with this frame
// (ending_signal or write_error is set; such a signal cuts the pause short),
// 0 otherwise.
int end_frame(int delay);

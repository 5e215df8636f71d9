#pragma once

// Every frame's pause is shorter than this many microseconds: the run's
// frame_delay is drawn below it, and a wait for the terminal once the show is
// ending lasts about as long.
inline constexpr int FRAME_PAUSE_LIMIT_US = 50000;

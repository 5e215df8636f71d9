#pragma once

#include "crossing/crossing.hpp"
#include "screen/frame.hpp"

// The crossing animated on its own between passes. Each scene plays a fixed
// list of phases, one frame per end_frame, and draws nothing but the crossing.
// A scene is played to its end unless the show is stopped at one of its
// frames: it returns whether the show goes on.

// Draws the gate, the post and the lamps for frame f of a phase, and shows it;
// returns what end_frame returned. Each phase blinks from its own start.
Show scene_frame(int column, const CrossingPicture& gate, int f, Lamps lamps);

// Lowers the gate before the first train: 117 frames.
Show crossing_close(int column);

// Lifts the gate half way and lowers it again, turning the arrow around in
// between, before the return train: 64 frames.
Show crossing_interlude(int column);

// Raises the gate after the last train and puts the lamps out: 117 frames.
Show crossing_open(int column);

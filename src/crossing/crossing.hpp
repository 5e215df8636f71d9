#pragma once

#include "crossing/crossing_pictures.hpp"

// The level crossing: a signal post with two lamps and a direction arrow, and
// a gate arm. Its pieces stand at fixed offsets from its top row,
// crossing_top(), and its column, crossing_col: the routines that draw a piece
// take both, the overlay takes the column alone.

// The crossing's top row, from the current screen height: its foot stands on
// the track of the train that passes.
int crossing_top();

// Counts the overlay's calls over the whole run: the lamps blink by it in
// front of the trains.
extern int overlay_counter;
// The count back to 0, as the program starts.
void reset_overlay();

// The post, rows 2 to 9 (rows 0 and 1 hold none of it).
void crossing_post(int top, int column);

// The gate's rows from first_row on.
void crossing_gate(int top, int column, const CrossingPicture& gate, int first_row);

// The arrow for the current arrow_dir, on the arrow row under the lamps.
void crossing_arrow(int top, int column);

enum class Lamps { blinking, at_rest };

// Both lamps and the arrow row. Blinking, in frame f counted from the start
// of the blinking: the left lamp lit and no arrow for 10 frames, then the
// right lamp lit and the arrow for 10, and so again. At rest, whatever f is:
// both lamps dark and no arrow.
void crossing_lamps(int top, int column, Lamps lamps, int f);

// The post, the lowered arm and the lamps, drawn in front of a passing train.
// Leaves the gate rows above the arm alone, so the train shows there. Does not
// refresh.
void crossing_overlay(int column);

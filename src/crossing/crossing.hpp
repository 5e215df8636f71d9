#pragma once

// The level crossing: a signal post with two lamps and a direction arrow, and
// a gate arm. Every routine takes the crossing's column, crossing_col.

// The crossing's top row, from the current screen height; two rows higher
// for the short train, whose rows lie higher on the screen.
int crossing_top();

// Counts the overlay's calls over the whole run; the lamps blink by it.
extern int overlay_counter;
// The count back to 0, as the program starts.
void reset_overlay();

// The arrow for the current arrow_dir, on the arrow row under the lamps.
void crossing_arrow(int top, int column);

// Both lamps and the arrow row for frame f of a blink cycle of 20: the left
// lamp lit and no arrow for the first 10 frames, the right lamp lit and the
// arrow for the other 10.
void crossing_lamps(int top, int column, int f);

// The post, the lowered arm and the lamps, drawn in front of a passing train.
// Leaves the gate rows above the arm alone, so the train shows there. Does not
// refresh. Returns 0.
int crossing_overlay(int column);

/*
 * Draws a crossing from separate post, gate, lamp and arrow pieces, each placed from a shared top
 * row and column; crossing_overlay combines them and advances the counter that times the blinking.
 */
#include "crossing/crossing.hpp"

#include "run/run_state.hpp"
#include "screen/placement.hpp"
#include "screen/track.hpp"

#include <curses.h>

int overlay_counter = 0;

namespace {

// The crossing's bottom row, the post's foot and the gate's.
constexpr int FOOT_ROW = static_cast<int>(std::tuple_size_v<CrossingPicture>) - 1;

} // namespace

void reset_overlay()
{
    overlay_counter = 0;
}

int crossing_top()
{
    // Counts up from the track row so that the picture's last row lands on it.
    return track_row(LINES, run.opt_short_train) - FOOT_ROW;
}

void crossing_post(int top, int column)
{
    for (std::size_t r = 2; r < POST_PICTURE.size(); ++r)
        draw_clipped(top + static_cast<int>(r), column + POST_OFFSETS[r], POST_PICTURE[r]);
}

void crossing_gate(int top, int column, const CrossingPicture& gate, int first_row)
{
    // A negative first_row would wrap to a huge index and draw nothing.
    for (auto r = static_cast<std::size_t>(first_row); r < gate.size(); ++r)
        draw_clipped(top + static_cast<int>(r), column + 5, gate[r]);
}

void crossing_arrow(int top, int column)
{
    draw_clipped(top + 5, column + 1, ARROWS[run.arrow_dir == 0 ? 0 : 1]);
}

void crossing_lamps(int top, int column, Lamps lamps, int f)
{
    // Counts 0 to 9 light the left lamp, 10 to 19 the right, and 20 starts again; unless blinking,
    // both stay dark.
    const bool left_lit = lamps == Lamps::blinking && f % 20 < 10;
    const bool right_lit = lamps == Lamps::blinking && !left_lit;
    draw_clipped(top + 4, column + 1, left_lit ? LAMP_LIT : LAMP_DARK);
    draw_clipped(top + 4, column + 4, right_lit ? LAMP_LIT : LAMP_DARK);
    if (right_lit)
        crossing_arrow(top, column);
    else
        draw_clipped(top + 5, column + 1, ARROW_NONE);
}

void crossing_overlay(int column)
{
    const int top = crossing_top();
    crossing_post(top, column);
    crossing_gate(top, column, GATE_LOWERED, 8);
    // Uses the count before it advances, so the first call after a reset lights the left lamp.
    crossing_lamps(top, column, Lamps::blinking, overlay_counter);
    ++overlay_counter;
}

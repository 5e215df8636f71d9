#include "crossing/crossing.hpp"

#include "crossing/crossing_pictures.hpp"
#include "run/run_state.hpp"
#include "screen/placement.hpp"

#include <curses.h>

int overlay_counter = 0;

void reset_overlay()
{
    overlay_counter = 0;
}

int crossing_top()
{
    return run.opt_short_train ? LINES / 2 - 7 : LINES / 2 - 5;
}

void crossing_arrow(int top, int column)
{
    draw_clipped(top + 5, column + 1, ARROWS[run.arrow_dir == 0 ? 0 : 1]);
}

void crossing_lamps(int top, int column, int f)
{
    if (f % 20 < 10) {
        draw_clipped(top + 4, column + 1, LAMP_LIT);
        draw_clipped(top + 4, column + 4, LAMP_DARK);
        draw_clipped(top + 5, column + 1, ARROW_NONE);
    } else {
        draw_clipped(top + 4, column + 1, LAMP_DARK);
        draw_clipped(top + 4, column + 4, LAMP_LIT);
        crossing_arrow(top, column);
    }
}

int crossing_overlay(int column)
{
    const int top = crossing_top();
    for (std::size_t r = 2; r < 10; ++r)
        draw_clipped(top + static_cast<int>(r), column + POST_OFFSETS[r], POST_PICTURE[r]);
    for (std::size_t r = 8; r < 10; ++r)
        draw_clipped(top + static_cast<int>(r), column + 5, GATE_LOWERED[r]);
    crossing_lamps(top, column, overlay_counter);
    ++overlay_counter;
    return 0;
}

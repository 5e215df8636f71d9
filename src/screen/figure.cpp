#include "screen/figure.hpp"

#include <curses.h>

void draw_figure(int row, int col)
{
    if (col < 0)
        return;
    // Each figure keeps its picture for 12 columns of travel, then changes.
    const FigurePicture& picture = FIGURE_PICTURES[static_cast<std::size_t>(((col + 84) / 12) % 2)];
    for (int r = 0; r < 2; ++r) {
        if (wmove(stdscr, row + r, col) != ERR)
            waddnstr(stdscr, picture[static_cast<std::size_t>(r)].data(), COLS - col);
    }
}

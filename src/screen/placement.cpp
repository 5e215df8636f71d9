#include "screen/placement.hpp"

#include <curses.h>

#include <algorithm>

Placed draw_clipped(int row, int col, std::string_view text)
{
    if (col < 0) {
        const auto cut = static_cast<std::size_t>(-static_cast<long>(col));
        if (text.size() < cut)
            return Placed::clipped;
        text.remove_prefix(cut);
        col = 0;
    }
    if (wmove(stdscr, row, col) == ERR)
        return Placed::clipped;
    // With nothing left to add the text counts as placed, without asking
    // curses, whose answer to adding nothing is not the same in every version.
    if (text.empty())
        return Placed::placed;
    const int room = COLS - col;
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(room)));
    // Curses reports a failure when the text ends in the bottom-right cell,
    // although it placed it there; the visible result is the same either way.
    return waddnstr(stdscr, text.data(), length) == ERR ? Placed::clipped : Placed::placed;
}

Placed draw_mirrored(int row, int col, std::string_view text)
{
    // Characters beyond the right edge are passed over; the next one lands
    // in the last column. Worked out at once, not stepped, because the return
    // train's cars lie far beyond the edge for most of its pass.
    std::size_t k = 0;
    if (col >= COLS) {
        const auto beyond = static_cast<std::size_t>(static_cast<long>(col) - COLS + 1);
        if (beyond > text.size())
            return Placed::clipped;
        k = beyond;
        col = COLS - 1;
    }
    for (; k < text.size(); ++k, --col) {
        if (wmove(stdscr, row, col) == ERR)
            return Placed::clipped;
        const auto shown = static_cast<unsigned char>(mirror_char(text[k]));
        // With scrolling off, curses places a character in the bottom-right
        // cell but reports failure because the cursor cannot move on; that is
        // no cut, so the rest of the text still goes to the left of it.
        const bool last_cell = row == LINES - 1 && col == COLS - 1;
        if (waddch(stdscr, shown) == ERR && !last_cell)
            return Placed::clipped;
    }
    return Placed::placed;
}

/*
 * Builds the screen a test expects as plain strings, one per row, and joins them for comparison.
 * LINES and COLS are read at construction, so a curses screen must already be open at its final
 * size.
 */
#include "expected_screen.hpp"

#include "screen/figure.hpp"

#include <curses.h>

ExpectedScreen::ExpectedScreen(char fill)
    : rows_(static_cast<std::size_t>(LINES), std::string(static_cast<std::size_t>(COLS), fill))
{
}

std::string* ExpectedScreen::at(int r)
{
    return r >= 0 && r < LINES ? &rows_[static_cast<std::size_t>(r)] : nullptr;
}

void ExpectedScreen::put(int row, int col, std::string_view text)
{
    std::string* line = at(row);
    if (line == nullptr)
        return;
    // Each character's column is checked by itself: at column -2, "Help!" leaves "lp!" from column
    // 0.
    for (int k = 0; k < static_cast<int>(text.size()); ++k)
        if (col + k >= 0 && col + k < COLS)
            (*line)[static_cast<std::size_t>(col + k)] = text[static_cast<std::size_t>(k)];
}

void ExpectedScreen::figure(int row, int col, int picture)
{
    const FigurePicture& figure = FIGURE_PICTURES[static_cast<std::size_t>(picture)];
    put(row, col, figure[0]);
    put(row + 1, col, figure[1]);
}

void ExpectedScreen::passenger(int row, int col)
{
    if (col < 0)
        return;
    // Columns 0-11 give 7 % 2, picture 1; columns 12-23 give 8 % 2, picture 0.
    figure(row, col, ((col + 84) / 12) % 2);
}

std::string ExpectedScreen::text(int first, int count) const
{
    std::string joined;
    for (int r = first; r < first + count; ++r) {
        if (r > first)
            joined += '\n';
        joined += rows_[static_cast<std::size_t>(r)];
    }
    return joined;
}

std::string ExpectedScreen::text() const
{
    return text(0, LINES);
}

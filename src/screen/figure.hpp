#pragma once

#include <array>
#include <string_view>

// The passenger figure: two rows, the upper one at the figure's row.
using FigurePicture = std::array<std::string_view, 2>;

inline constexpr std::array<FigurePicture, 2> FIGURE_PICTURES{{
    /* 0: a passenger's head */ {"", "(O)"},
    /* 1: arms raised, calling */ {"Help!", "\\O/"},
}};

// Places a figure with its upper row at (row, col). A figure is never cut on
// the left: at a negative column it is not drawn at all.
void draw_figure(int row, int col);

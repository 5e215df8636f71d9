#pragma once

#include <string_view>

// Text placement with clipping at the screen edges, on stdscr. A position may
// lie anywhere on or off the screen; only the visible part is drawn. Texts are
// views of NUL-terminated strings (string literals, or rows of a prebuilt
// image), since curses reads up to the terminator while it adds them.

// Left to right from (row, col), cut at both edges. Returns 0 when the visible
// part (possibly nothing) was placed, -1 when the text ended inside the left
// cut, lay wholly off the screen, or curses reported the add as failed (as it
// does for text that ends in the bottom-right cell).
int draw_clipped(int row, int col, std::string_view text);

// Right to left from (row, col) with mirrored characters: character k lands in
// column col - k. Cut at the right edge, stops at the left edge. Returns 0 when
// placed to its end, -1 when cut short.
int draw_mirrored(int row, int col, std::string_view text);

// Swaps ( ) [ ] / \ with their partners; every other character stays.
constexpr char mirror_char(char c)
{
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '/': return '\\';
    case '\\': return '/';
    default: return c;
    }
}

#pragma once

#include <string_view>

// Text placement with clipping at the screen edges, on stdscr. A position may
// lie anywhere on or off the screen; only the visible part is drawn. Texts are
// views of NUL-terminated strings (string literals, or rows of a prebuilt
// image), since curses reads up to the terminator while it adds them.

// What came of a text's placement; each placement says when it is which.
enum class Placed { placed, clipped };

// Left to right from (row, col), cut at both edges. Placed when the visible
// part (possibly nothing) was placed; clipped when the text ended inside the
// left cut, lay wholly off the screen, or curses reported the add as failed
// (as it does for text that ends in the bottom-right cell).
Placed draw_clipped(int row, int col, std::string_view text);

// Right to left from (row, col) with mirrored characters: character k lands in
// column col - k. Cut at the right edge, stops at the left edge. Placed when
// placed to its end, clipped when cut short.
Placed draw_mirrored(int row, int col, std::string_view text);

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

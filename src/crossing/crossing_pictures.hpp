#pragma once

#include <array>
#include <string_view>

// Ten rows each, one per crossing row.
using CrossingPicture = std::array<std::string_view, 10>;

// The pictures are laid out as drawn, row under row.
// clang-format off
// The signal post with its two lamp places (the blanks of row 4) and its pole.
inline constexpr CrossingPicture POST_PICTURE{
    "",
    "",
    "-_||_-",
    "_><_",
    "- || -",
    "||",
    "||",
    "||",
    "||",
    "\\&||~",
};

// Where each post row starts, right of the crossing's column.
inline constexpr std::array<int, 10> POST_OFFSETS{0, 0, 0, 1, 0, 2, 2, 2, 2, 0};

// The gate arm upright.
inline constexpr CrossingPicture GATE_RAISED{
    " |                  ",
    " |                  ",
    " |                  ",
    " |                  ",
    " |                  ",
    " |                  ",
    " |                  ",
    " |                  ",
    "_|_                 ",
    "|||                 ",
};

// The gate arm at 45 degrees.
inline constexpr CrossingPicture GATE_HALF{
    "          /         ",
    "         /          ",
    "        /           ",
    "       /            ",
    "      /             ",
    "     /              ",
    "    /               ",
    "   /                ",
    "__/                 ",
    "|/|                 ",
};

// The gate arm lowered across the road. Row 8 needs only three characters:
// the other pictures have nothing beyond them there.
inline constexpr CrossingPicture GATE_LOWERED{
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "___",
    "|-+-----------------",
};
// clang-format on

inline constexpr int GATE_WIDTH = 20;

// By position, not by address: the sanitizers make comparing the addresses of
// two tables no constant expression.
static_assert([] {
    const std::array<CrossingPicture, 3> gates{GATE_RAISED, GATE_HALF, GATE_LOWERED};
    for (std::size_t g = 0; g < gates.size(); ++g) {
        for (std::size_t r = 0; r < 10; ++r) {
            const std::size_t want = (g == 2 && r == 8) ? 3 : GATE_WIDTH;
            if (gates[g][r].size() != want)
                return false;
        }
    }
    return true;
}(), "gate rows are 20 characters, but for the lowered arm's row 8");

static_assert([] {
    for (std::size_t r = 0; r < 8; ++r) {
        if (GATE_HALF[r].find('/') != 10 - r)
            return false;
    }
    return GATE_HALF[8].find('/') == 2 && GATE_HALF[9].find('/') == 1;
}(), "the half-raised arm is one straight line");

static_assert([] {
    for (std::size_t r = 0; r < 10; ++r) {
        if (POST_OFFSETS[r] + static_cast<int>(POST_PICTURE[r].size()) > 6)
            return false;
    }
    return POST_PICTURE[4][1] == ' ' && POST_PICTURE[4][4] == ' ';
}(), "the post stays within its six columns and leaves the lamp places blank");

// Lamps and the arrow row under them.
inline constexpr std::string_view LAMP_LIT = "O";
inline constexpr std::string_view LAMP_DARK = "X";
inline constexpr std::string_view ARROW_NONE = " || ";
inline constexpr std::array<std::string_view, 2> ARROWS{"<-- ", " -->"};

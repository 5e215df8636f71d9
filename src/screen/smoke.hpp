#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct SmokePuff {
    std::int32_t row;
    std::int32_t col;   // anchor column: the puff's first character
    std::int32_t step;  // age, 0..15, the index into the step tables
    std::int32_t kind;  // 0: hollow ring, 1: filled with "@"
};

inline constexpr int SMOKE_TRAIL_SIZE = 1000;

struct SmokeTrail {
    std::array<SmokePuff, SMOKE_TRAIL_SIZE> puffs;
    int count;  // puffs made so far, and the next free slot; never shrinks
};

// Fed by the trains that run right to left, and by the return train.
extern SmokeTrail forward_trail;
extern SmokeTrail reverse_trail;
// Both trails empty, as the program starts.
void reset_smoke_trails();

inline constexpr int SMOKE_STEPS = 16;

// A puff's look at each step of its life, for both kinds.
inline constexpr std::array<std::array<std::string_view, SMOKE_STEPS>, 2> SMOKE_PICTURES{{
    {"(   )", "(    )", "(    )", "(   )", "(  )", "(  )", "( )", "( )",
     "()", "()", "O", "O", "O", "O", "O", " "},
    {"(@@@)", "(@@@@)", "(@@@@)", "(@@@)", "(@@)", "(@@)", "(@)", "(@)",
     "@@", "@@", "@", "@", "@", "@", "@", " "},
}};

// Blanks exactly as wide as each step's picture.
inline constexpr std::array<std::string_view, SMOKE_STEPS> SMOKE_ERASERS{
    "     ", "      ", "      ", "     ", "    ", "    ", "   ", "   ",
    "  ", "  ", " ", " ", " ", " ", " ", " ",
};

// Column drift per step: added by the forward trail, subtracted by the reverse.
inline constexpr std::array<int, SMOKE_STEPS> SMOKE_DX{
    -2, -1, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3,
};

// Rows risen per step.
inline constexpr std::array<int, SMOKE_STEPS> SMOKE_DY{
    2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// A chimney at (row, col) of a train running right to left. When col is a
// multiple of 4 and not left of -COLS, every puff moves on one step and a new
// puff starts at (row, col); otherwise nothing happens.
void smoke_forward(int row, int col);

// The same for the return train, mirrored: puffs run from their anchor to the
// left and drift left. Works for multiples of 4 up to 2 * COLS.
void smoke_reverse(int row, int col);

// Whether the forward trail can no longer change the screen, for a train
// whose chimneys stand at col or further left from now on: col is beyond the
// trail's reach, so the puffs never move again, or no puff stands on the
// screen with a picture that is not blank, now or at any of its later steps.
bool smoke_forward_spent(int col);

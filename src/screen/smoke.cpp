#include "screen/smoke.hpp"

#include "screen/placement.hpp"

#include <curses.h>

SmokeTrail forward_trail{};
SmokeTrail reverse_trail{};

void reset_smoke_trails()
{
    forward_trail = SmokeTrail{};
    reverse_trail = SmokeTrail{};
}

namespace {

static_assert([] {
    for (int s = 0; s < SMOKE_STEPS; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (SMOKE_PICTURES[0][i].size() != SMOKE_ERASERS[i].size()
            || SMOKE_PICTURES[1][i].size() != SMOKE_ERASERS[i].size()
            || SMOKE_ERASERS[i].find_first_not_of(' ') != std::string_view::npos)
            return false;
    }
    return true;
}(), "every eraser is blank and exactly as wide as its step's pictures");

using Placement = Placed (*)(int, int, std::string_view);

// One step of a puff's life: it rises and drifts by its step's amounts, then
// ages, staying at the last step (a blank) for good. direction is +1 for the
// forward trail and -1 for the reverse trail.
void move_on(SmokePuff& puff, int direction)
{
    const auto step = static_cast<std::size_t>(puff.step);
    puff.row -= SMOKE_DY[step];
    puff.col += direction * SMOKE_DX[step];
    if (puff.step < SMOKE_STEPS - 1)
        ++puff.step;
}

// Moves every puff one step on, in the order made, then starts a new one.
// direction is +1 for the forward trail and -1 for the reverse trail.
void advance(SmokeTrail& trail, int direction, Placement place, int row, int col)
{
    for (int i = 0; i < trail.count; ++i) {
        SmokePuff& puff = trail.puffs[static_cast<std::size_t>(i)];
        place(puff.row, puff.col, SMOKE_ERASERS[static_cast<std::size_t>(puff.step)]);
        move_on(puff, direction);
        place(puff.row, puff.col, SMOKE_PICTURES[static_cast<std::size_t>(puff.kind)][static_cast<std::size_t>(puff.step)]);
    }
    // A full trail starts no new puff: one that was drawn but not stored would
    // never be erased. The stored puffs keep drifting as before.
    if (trail.count == SMOKE_TRAIL_SIZE)
        return;
    const int kind = trail.count % 2;
    place(row, col, SMOKE_PICTURES[static_cast<std::size_t>(kind)][0]);
    trail.puffs[static_cast<std::size_t>(trail.count)] = SmokePuff{row, col, 0, kind};
    ++trail.count;
}

} // namespace

void smoke_forward(int row, int col)
{
    if (col >= -COLS && col % 4 == 0)
        advance(forward_trail, +1, draw_clipped, row, col);
}

void smoke_reverse(int row, int col)
{
    if (col <= 2 * COLS && col % 4 == 0)
        advance(reverse_trail, -1, draw_mirrored, row, col);
}

bool smoke_forward_spent(int col)
{
    if (col < -COLS)
        return true;
    for (int i = 0; i < forward_trail.count; ++i) {
        // Step 15 is a blank for good; rows only rise.
        SmokePuff p = forward_trail.puffs[static_cast<std::size_t>(i)];
        for (; p.step < SMOKE_STEPS - 1 && p.row >= 0; move_on(p, +1)) {
            const int width = static_cast<int>(SMOKE_ERASERS[static_cast<std::size_t>(p.step)].size());
            if (p.row < LINES && p.col < COLS && p.col + width > 0)
                return false;
        }
    }
    return true;
}

#include "trains/return_train.hpp"

#include "run/run_state.hpp"
#include "screen/figure.hpp"
#include "screen/placement.hpp"
#include "screen/smoke.hpp"
#include "trains/long_train.hpp"
#include "trains/long_train_pictures.hpp"

#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Entry p is the engine picture shown as the return train's picture p: with x
// rising, the wheels turn through the same cycle as the first train's.
constexpr std::array<int, 6> RETURN_ENGINE_ORDER{0, 5, 4, 3, 2, 1};

// Mirrored, a car's number place (its columns 8 and 9) lies 9 and 8 columns
// left of the car's leading column; the digits still read left to right.
constexpr int NUMBER_LEAD = NUMBER_COLUMN + 1;
// A cab window's three columns, mirrored, start two further left.
constexpr int WINDOW_LEAD = 2;
// Mirrored, each engine's smoke starts behind its chimney, from the engine's
// front: in the next column on the first and third engines, in the chimney's
// last on the second. These are not the first pass's offsets mirrored: the
// first and third engines puff in the same frame.
constexpr std::array<int, 3> CHIMNEY_COLUMNS{
    ENGINE_STARTS[0] + CHIMNEY_LAST + 1,
    ENGINE_STARTS[1] + CHIMNEY_LAST,
    ENGINE_STARTS[2] + CHIMNEY_LAST + 1,
};

// Rounds toward minus infinity, also for a negative dividend.
int floor_div(int a, int b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

void draw_number(int row, int col, int number)
{
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", number);
    draw_clipped(row, col, digits);
}

} // namespace

Pass return_train_frame(int x)
{
    if (x > COLS + run.pass_length)
        return Pass::over;
    const int top = long_train_top();
    const LongTrainPicture& engine = ENGINE_PICTURES[static_cast<std::size_t>(
        RETURN_ENGINE_ORDER[static_cast<std::size_t>((x + run.pass_length) % TrainImage::WHEEL_POSITIONS)])];
    const int tail_lead = x - FIRST_CAR_START - CAR_WIDTH * (run.car_count - 1);
    // Only the cars whose leading column lies in [0, COLS + CAR_WIDTH - 2] can
    // show a character or a digit; the others would draw nothing, so a frame
    // costs the same however long the train is.
    const int first_lead = x - FIRST_CAR_START;
    const int first_car = std::max(0, -floor_div(COLS + CAR_WIDTH - 2 - first_lead, CAR_WIDTH));
    const int last_car = std::min(run.car_count - 2, floor_div(first_lead, CAR_WIDTH));

    for (std::size_t i = 0; i < 11; ++i) {
        const int row = top + static_cast<int>(i);
        for (std::size_t n = 0; n < 3; ++n) {
            draw_mirrored(row, x - ENGINE_STARTS[n], engine[i]);
            draw_mirrored(row, x - TENDER_STARTS[n], TENDER_PICTURE[i]);
        }
        for (int j = first_car; j <= last_car; ++j) {
            const int lead = x - FIRST_CAR_START - CAR_WIDTH * j;
            draw_mirrored(row, lead, CAR_PICTURE[i]);
            if (i == 3)
                draw_number(row, lead - NUMBER_LEAD, j + 1);
        }
        draw_mirrored(row, tail_lead, TAIL_CAR_PICTURE[i]);
        if (i == 3)
            draw_number(row, tail_lead - NUMBER_LEAD, run.car_count);
    }

    if (run.opt_passengers) {
        for (int col : CAB_WINDOWS)
            draw_figure(top + 2, x - col - WINDOW_LEAD);
    }
    for (int col : CHIMNEY_COLUMNS)
        smoke_reverse(top - 1, x - col);
    return Pass::goes_on;
}

#include "trains/return_train.hpp"

#include "run/run_params.hpp"
#include "screen/figure.hpp"
#include "screen/placement.hpp"
#include "screen/smoke.hpp"
#include "trains/long_train_pictures.hpp"

#include <curses.h>

#include <array>
#include <cstdio>

namespace {

// Entry p is the engine picture shown as the return train's picture p: with x
// rising, the wheels turn through the same cycle as the first train's.
constexpr std::array<int, 6> RETURN_ENGINE_ORDER{0, 5, 4, 3, 2, 1};

constexpr int CAR_WIDTH = 88;

// Leading columns of the engines and tenders, left of x.
constexpr std::array<int, 3> ENGINE_LEADS{0, 82, 164};
constexpr std::array<int, 3> TENDER_LEADS{53, 135, 217};
constexpr int FIRST_CAR_LEAD = 246;
// A car's number starts 9 columns left of the car's leading column.
constexpr int NUMBER_LEAD = 9;

constexpr std::array<int, 6> PASSENGER_COLUMNS{45, 49, 127, 131, 209, 213};
constexpr std::array<int, 3> CHIMNEY_COLUMNS{10, 91, 174};

void draw_number(int row, int col, int number)
{
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", number);
    draw_clipped(row, col, digits);
}

} // namespace

int return_train_frame(int x)
{
    if (x > COLS + train_length)
        return -1;
    const int top = LINES / 2 - 5;
    const LongTrainPicture& engine = ENGINE_PICTURES[static_cast<std::size_t>(
        RETURN_ENGINE_ORDER[static_cast<std::size_t>((x + train_length) % 6)])];
    const int tail_lead = x - CAR_WIDTH * car_count - 158;

    for (std::size_t i = 0; i < 11; ++i) {
        const int row = top + static_cast<int>(i);
        for (std::size_t n = 0; n < 3; ++n) {
            draw_mirrored(row, x - ENGINE_LEADS[n], engine[i]);
            draw_mirrored(row, x - TENDER_LEADS[n], TENDER_PICTURE[i]);
        }
        for (int j = 0; j <= car_count - 2; ++j) {
            const int lead = x - FIRST_CAR_LEAD - CAR_WIDTH * j;
            draw_mirrored(row, lead, CAR_PICTURE[i]);
            if (i == 3)
                draw_number(row, lead - NUMBER_LEAD, j + 1);
        }
        draw_mirrored(row, tail_lead, TAIL_CAR_PICTURE[i]);
        if (i == 3)
            draw_number(row, tail_lead - NUMBER_LEAD, car_count);
    }

    if (opt_passengers) {
        for (int col : PASSENGER_COLUMNS)
            draw_figure(LINES / 2 - 3, x - col);
    }
    for (int col : CHIMNEY_COLUMNS)
        smoke_reverse(LINES / 2 - 6, x - col);
    return 0;
}

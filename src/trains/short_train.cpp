#include "trains/short_train.hpp"

#include "run/run_state.hpp"
#include "screen/figure.hpp"
#include "screen/placement.hpp"
#include "screen/smoke.hpp"
#include "screen/track.hpp"
#include "trains/short_train_pictures.hpp"

#include <curses.h>

#include <array>

namespace {

constexpr int SHORT_TRAIN_WIDTH = 84;
constexpr int SHORT_TRAIN_ROWS = static_cast<int>(std::tuple_size_v<ShortTrainPicture>);
// The wheels' lowest row, on the track; the row under it is blank.
constexpr int WHEEL_ROW = SHORT_TRAIN_ROWS - 2;
// The engine's chimney, from the train's front, on the row above it.
constexpr int CHIMNEY_COLUMN = 4;

struct Seat {
    int vehicle;  // 0 engine, 2 and 3 the cars
    int col;      // from the train's front
};

// The cab window and the first and third window of each car.
constexpr std::array<Seat, 5> SEATS{{{0, 14}, {2, 45}, {2, 53}, {3, 66}, {3, 74}}};

} // namespace

Pass short_train_frame(int x, const TrainImage& /*image*/)
{
    if (x < -SHORT_TRAIN_WIDTH)
        return Pass::over;

    // Each vehicle's top row; in flight every vehicle rides two rows below the
    // one in front, so the train climbs as a diagonal.
    int e = track_row(LINES, true) - WHEEL_ROW;
    std::array<int, 4> drop{0, 0, 0, 0};
    if (run.opt_flight) {
        e = LINES + x / 6 - COLS / 6 - 6;
        drop = {0, 2, 4, 6};
        // Over once the last car's rows have left through the top and the
        // smoke can show no more: nothing can change on the screen then.
        if (e + drop[3] + SHORT_TRAIN_ROWS <= 0 && smoke_forward_spent(x + CHIMNEY_COLUMN))
            return Pass::over;
    }
    const auto g = static_cast<std::size_t>(((x + SHORT_TRAIN_WIDTH) / 3) % 6);

    for (std::size_t i = 0; i < static_cast<std::size_t>(SHORT_TRAIN_ROWS); ++i) {
        const int row = e + static_cast<int>(i);
        draw_clipped(row, x, SHORT_ENGINE_PICTURES[g][i]);
        draw_clipped(row + drop[1], x + 21, COAL_CAR_PICTURE[i]);
        draw_clipped(row + drop[2], x + 42, SHORT_CAR_PICTURE[i]);
        draw_clipped(row + drop[3], x + 63, SHORT_CAR_PICTURE[i]);
    }

    if (run.opt_passengers) {
        for (const Seat& seat : SEATS)
            draw_figure(e + drop[static_cast<std::size_t>(seat.vehicle)] + 1, x + seat.col);
    }
    smoke_forward(e - 1, x + CHIMNEY_COLUMN);
    return Pass::goes_on;
}

#include "trains/long_train.hpp"

#include "run/run_state.hpp"
#include "screen/figure.hpp"
#include "screen/smoke.hpp"
#include "screen/track.hpp"
#include "trains/long_train_pictures.hpp"

#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

static_assert(ENGINE_PICTURES[0][0].size() == ENGINE_SHOWN + 1 && TENDER_PICTURE[0].size() == TENDER_WIDTH
                  && CAR_PICTURE[0].size() == CAR_WIDTH && TAIL_CAR_PICTURE[0].size() == TAIL_CAR_WIDTH,
              "the layout fits the pictures");
static_assert(ENGINE_BODY[1][CHIMNEY_FIRST] == '|' && ENGINE_BODY[1][CHIMNEY_LAST] == '|',
              "the chimney's walls stand where the layout says");

// The wheels' lowest row, on the track; the row under it is blank.
constexpr int WHEEL_ROW = TrainImage::ROWS - 2;

// Where each engine's smoke starts, on the row above the train: over its
// chimney, one column in on the first engine and one further forward on each
// engine behind. A chimney puffs only where its column is a multiple of 4,
// and the engines stand 82 columns apart, 2 over a multiple of 4: so shifted,
// the three puff on different frames, and as each puff moves the whole trail
// on a step, the smoke never moves two steps in one frame.
constexpr std::array<int, 3> CHIMNEY_COLUMNS{
    ENGINE_STARTS[0] + CHIMNEY_FIRST + 1,
    ENGINE_STARTS[1] + CHIMNEY_FIRST,
    ENGINE_STARTS[2] + CHIMNEY_FIRST - 1,
};
static_assert(CHIMNEY_COLUMNS[0] % 4 != CHIMNEY_COLUMNS[1] % 4 && CHIMNEY_COLUMNS[1] % 4 != CHIMNEY_COLUMNS[2] % 4
                  && CHIMNEY_COLUMNS[0] % 4 != CHIMNEY_COLUMNS[2] % 4,
              "no two chimneys puff in the same frame");

char* append(char* out, std::string_view text)
{
    return std::copy(text.begin(), text.end(), out);
}

} // namespace

TrainImage build_train_image()
{
    TrainImage image(COLS, COLS + long_train_width(run.car_count));
    if (!image)
        return image;
    for (int p = 0; p < TrainImage::WHEEL_POSITIONS; ++p) {
        for (int i = 0; i < TrainImage::ROWS; ++i) {
            const auto r = static_cast<std::size_t>(i);
            char* out = image.row(p, i);
            out = std::fill_n(out, image.width(), ' ');
            for (int engine = 0; engine < 3; ++engine) {
                out = std::copy_n(ENGINE_PICTURES[static_cast<std::size_t>(p)][r].data(), ENGINE_SHOWN, out);
                out = append(out, TENDER_PICTURE[r]);
            }
            for (int k = 1; k < run.car_count; ++k)
                out = append(out, CAR_PICTURE[r]);
            out = append(out, TAIL_CAR_PICTURE[r]);
            *out = '\0';
        }
        // Digits only, no terminator: the picture goes on after them.
        char* numbers = image.row(p, 3) + image.width() + FIRST_CAR_START + NUMBER_COLUMN;
        for (int k = 1; k <= run.car_count; ++k, numbers += CAR_WIDTH) {
            char digits[12];
            const int n = std::snprintf(digits, sizeof digits, "%d", k);
            std::memcpy(numbers, digits, static_cast<std::size_t>(n));
        }
    }
    return image;
}

int long_train_top()
{
    return track_row(LINES, false) - WHEEL_ROW;
}

Pass long_train_frame(int x, const TrainImage& image)
{
    if (x < 4 - run.pass_length)
        return Pass::over;
    const int top = run.opt_flight ? LINES + x / 7 - COLS / 7 - 10 : long_train_top();
    // A flight is over as soon as nothing more can change on the screen: the
    // train has left through the top and its smoke can show no more.
    if (run.opt_flight && top + TrainImage::ROWS <= 0 && smoke_forward_spent(x + CHIMNEY_COLUMNS.back()))
        return Pass::over;
    const int p = (x + run.pass_length) % TrainImage::WHEEL_POSITIONS;

    // The image was composed for the width the screen had at start-up; a
    // resized screen must neither shift the train nor read outside the rows.
    const long offset = static_cast<long>(image.width()) - x;
    const int first_col = static_cast<int>(std::max(0L, -offset));
    const long start = std::max(0L, offset);
    if (start < image.row_length() && first_col < COLS) {
        const int length = static_cast<int>(std::min<long>(COLS - first_col, image.row_length() - start));
        for (int i = 0; i < TrainImage::ROWS; ++i) {
            if (wmove(stdscr, top + i, first_col) == ERR)
                continue;
            waddnstr(stdscr, image.row(p, i) + start, length);
        }
    }

    if (run.opt_passengers) {
        for (int col : CAB_WINDOWS)
            draw_figure(top + 2, x + col);
    }
    for (int col : CHIMNEY_COLUMNS)
        smoke_forward(top - 1, x + col);
    return Pass::goes_on;
}

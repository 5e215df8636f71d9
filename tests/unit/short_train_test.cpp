#include "curses_screen.hpp"
#include "expected_screen.hpp"

#include "run/run_state.hpp"
#include "screen/smoke.hpp"
#include "trains/short_train.hpp"
#include "trains/short_train_pictures.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

const TrainImage no_image;  // the short train ignores it

// Top rows of the four vehicles.
struct TrainRows {
    int engine;
    int coal;
    int car1;
    int car2;
};

void put_train(ExpectedScreen& expected, int x, TrainRows r, int picture)
{
    for (std::size_t i = 0; i < 7; ++i) {
        const int row = static_cast<int>(i);
        expected.put(r.engine + row, x, SHORT_ENGINE_PICTURES[static_cast<std::size_t>(picture)][i]);
        expected.put(r.coal + row, x + 21, COAL_CAR_PICTURE[i]);
        expected.put(r.car1 + row, x + 42, SHORT_CAR_PICTURE[i]);
        expected.put(r.car2 + row, x + 63, SHORT_CAR_PICTURE[i]);
    }
}

std::string whole(const CursesScreen& screen)
{
    return screen.rows(0, LINES, 0, COLS);
}

TEST(ShortTrain, VehiclesStandOnTheirRows)
{
    struct Case {
        int lines;
        bool flight;
        int x;
        TrainRows rows;
        int picture;
        bool puff;  // the chimney starts a puff in this frame
    };
    const Case cases[] = {
        {24, 0, 30, {9, 9, 9, 9}, 2, false},
        {25, 0, 30, {9, 9, 9, 9}, 2, false},
        {24, 0, -64, {9, 9, 9, 9}, 0, true},  // only the second car in view
        {24, 1, 79, {18, 20, 22, 24}, 0, false},
        {24, 1, 0, {5, 7, 9, 11}, 4, true},
        {24, 1, -30, {0, 2, 4, 6}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, flight " << c.flight << ", x " << c.x);
        CursesScreen screen{c.lines, 80};
        run.opt_flight = c.flight;
        EXPECT_EQ(short_train_frame(c.x, no_image), Pass::goes_on);

        ExpectedScreen expected;
        put_train(expected, c.x, c.rows, c.picture);
        if (c.puff)
            expected.put(c.rows.engine - 1, c.x + 4, "(   )");
        EXPECT_EQ(whole(screen), expected.text());
        ASSERT_EQ(forward_trail.count, c.puff ? 1 : 0);
        if (c.puff) {
            EXPECT_EQ(forward_trail.puffs[0].row, c.rows.engine - 1);
            EXPECT_EQ(forward_trail.puffs[0].col, c.x + 4);
        }
    }
}

TEST(ShortTrain, LastFramesOnlySmoke)
{
    struct Case {
        bool flight;
        int x;
        Pass result;
        int puff_row;  // the chimney's row when a puff is stored
    };
    const Case cases[] = {
        {false, -84, Pass::goes_on, 8},
        {true, -84, Pass::goes_on, -10},  // the top row has climbed to -9
        {false, -85, Pass::over, 0},
        {true, -85, Pass::over, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flight " << c.flight << ", x " << c.x);
        CursesScreen screen{24, 80};
        run.opt_flight = c.flight;
        run.opt_passengers = true;
        screen.fill('.');
        EXPECT_EQ(short_train_frame(c.x, no_image), c.result);
        EXPECT_EQ(screen.inked(), 24 * 80);
        if (c.puff_row != 0) {
            ASSERT_EQ(forward_trail.count, 1);
            EXPECT_EQ(forward_trail.puffs[0].row, c.puff_row);
            EXPECT_EQ(forward_trail.puffs[0].col, c.x + 4);
            EXPECT_EQ(forward_trail.puffs[0].step, 0);
        } else {
            EXPECT_EQ(forward_trail.count, 0);
        }
    }
}

TEST(ShortTrain, PassTurnsWheelsCleanly)
{
    // Counted back from the pass's last frame, x = -84, each picture stays
    // three frames and is preceded by the next one up: 0, 1, 2, 3, 4, 5, 0,
    // ...; so forwards in time the wheels run 0, 5, 4, 3, 2, 1.
    int pictures[79 + 84 + 1];
    for (int n = 0; n <= 79 + 84; ++n)
        pictures[n] = (n / 3) % 6;

    CursesScreen screen{24, 80};
    int x = 79;
    for (; short_train_frame(x, no_image) == Pass::goes_on; --x) {
        if (x < -20)
            continue;  // the engine is out of view
        const int picture = pictures[x + 84];
        const int first = std::max(x, 0);
        const int width = std::min(x + 21, 80) - first;
        std::string engine;
        for (std::size_t i = 0; i < 7; ++i) {
            const std::string_view row = SHORT_ENGINE_PICTURES[static_cast<std::size_t>(picture)][i];
            // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
            engine.append(i == 0 ? "" : "\n")
                .append(row.substr(static_cast<std::size_t>(first - x), static_cast<std::size_t>(width)));
        }
        ASSERT_EQ(screen.rows(9, 7, first, width), engine) << "x " << x;
    }
    EXPECT_EQ(x, -85);
    // One puff for every frame with x a multiple of 4.
    EXPECT_EQ(forward_trail.count, (80 + 84) / 4);
    // Every cell the train drew has been covered by its trailing blanks.
    std::string blank = std::string(80, ' ');
    for (int r = 1; r < 7; ++r)
        blank += "\n" + std::string(80, ' ');
    EXPECT_EQ(screen.rows(9, 7, 0, 80), blank);
}

TEST(ShortTrain, FlightClimbRhythm)
{
    CursesScreen screen{24, 80};
    run.opt_flight = true;
    // The engine's top row, read from a column only the engine covers, for
    // every frame in which some of the engine is in view.
    std::vector<std::pair<int, int>> runs;  // (top row, frames on it)
    for (int x = 79; x >= -20; --x) {
        forward_trail = SmokeTrail{};  // no older puffs in the engine's columns
        screen.fill('.');
        short_train_frame(x, no_image);
        const int col = x + 20 < 80 ? x + 20 : x;
        int top = 0;
        while (top < 24 && screen.cell(top, col) == '.')
            ++top;
        if (x == 79) {
            EXPECT_EQ(top, 18);
        }
        if (x == 0) {
            EXPECT_EQ(top, 5);
        }
        if (runs.empty() || runs.back().first != top)
            runs.emplace_back(top, 0);
        ++runs.back().second;
    }
    ASSERT_GT(runs.size(), 3u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << runs[i].first);
        if (i > 0) {
            EXPECT_EQ(runs[i].first, runs[i - 1].first - 1);
        }
        if (runs[i].first == 5) {
            EXPECT_EQ(runs[i].second, 11);  // x = 5 down to x = -5
        } else if (i > 0 && i + 1 < runs.size()) {
            EXPECT_EQ(runs[i].second, 6);
        }
    }
}

TEST(ShortTrain, MovingLeavesNoTrail)
{
    // Frame x drawn over frame x + 1 must leave exactly what frame x alone
    // leaves: the blank last column and, in flight, the blank bottom row of
    // each picture cover what the train showed a frame earlier. No chimney
    // frame among these pairs, so the smoke is not involved.
    struct Case {
        bool flight;
        int x;
    };
    const Case cases[] = {
        {0, 78}, {0, 30}, {0, 2}, {0, -62},
        {1, 30},                             // level
        {1, 17}, {1, 5}, {1, -6}, {1, -18},  // a row higher than the frame before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flight " << c.flight << ", x " << c.x);
        std::string after_two;
        {
            CursesScreen screen{24, 80};
            run.opt_flight = c.flight;
            run.opt_passengers = true;
            short_train_frame(c.x + 1, no_image);
            short_train_frame(c.x, no_image);
            ASSERT_EQ(forward_trail.count, 0);
            after_two = whole(screen);
        }
        CursesScreen screen{24, 80};
        run.opt_flight = c.flight;
        run.opt_passengers = true;
        short_train_frame(c.x, no_image);
        EXPECT_GT(screen.inked(), 0);
        EXPECT_EQ(after_two, whole(screen));
    }
}

TEST(ShortTrain, PassengersInWindows)
{
    struct Figure {
        int col;
        int picture;
    };
    struct Case {
        int x;
        int picture;
        std::vector<Figure> engine;  // on the engine's rows 1-2
        std::vector<Figure> cars;    // on the cars' rows 1-2
    };
    const Case cases[] = {
        {-14, 5, {{0, 1}}, {{31, 1}, {39, 0}, {52, 1}, {60, 0}}},
        // The cab is still in view, its passenger gone.
        {-15, 5, {}, {{30, 1}, {38, 0}, {51, 1}, {59, 1}}},
        {-40, 2, {}, {{5, 1}, {13, 0}, {26, 1}, {34, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        CursesScreen screen{24, 80};
        run.opt_passengers = true;
        short_train_frame(c.x, no_image);

        ExpectedScreen expected;
        put_train(expected, c.x, {9, 9, 9, 9}, c.picture);
        for (const Figure& f : c.engine)
            expected.figure(10, f.col, f.picture);
        for (const Figure& f : c.cars)
            expected.figure(10, f.col, f.picture);
        EXPECT_EQ(whole(screen), expected.text());
    }
}

} // namespace

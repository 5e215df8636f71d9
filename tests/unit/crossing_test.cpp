#include "curses_screen.hpp"

#include "crossing/crossing.hpp"
#include "run/run_state.hpp"
#include "screen/frame.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

constexpr int CROSSING_ROWS = 10;
constexpr int CROSSING_WIDTH = 25;  // the post's six columns, less the one the gate shares, and the gate's 20

// The overlay drawn on a screen filled with '.': what stays '.' was not
// touched, so the gate's upper rows and the post's empty rows must show it.
// Rows 4 and 5 are the lamps and the arrow row, here for the first call.
constexpr std::array<std::string_view, CROSSING_ROWS> OVERLAY{
    ".........................",
    ".........................",
    "-_||_-...................",
    "._><_....................",
    "-O||X-...................",
    ". || ....................",
    "..||.....................",
    "..||.....................",
    "..||.___.................",
    "\\&||~|-+-----------------",
};

struct Geometry {
    int lines;
    int cols;
    bool short_train;
    int top;  // crossing_top
    int col;  // crossing_col, (3 * COLS) / 10
};

TEST(CrossingOverlay, PlacedAndClipped)
{
    const Geometry cases[] = {
        {24, 80, 0, 7, 24},  // post columns 24-29 of rows 9-16, gate rows 7-16 from column 29
        {24, 80, 1, 5, 24},  // the short train's crossing, two rows higher
        {25, 80, 0, 7, 24},
        {23, 80, 0, 6, 24},
        {24, 30, 0, 7, 9},   // the gate cut at the right edge to 16 characters
        {10, 80, 0, 0, 24},  // just fits
        {9, 80, 0, -1, 24},  // crossing row 0 above the screen
        {8, 80, 0, -1, 24},  // and row 9 below it
        {2, 80, 0, -4, 24},  // only the lamps and the arrow row left
        {14, 80, 1, 0, 24},
        {13, 80, 1, -1, 24},
        {6, 80, 1, -4, 24},
    };
    for (const Geometry& g : cases) {
        SCOPED_TRACE(::testing::Message() << g.lines << " x " << g.cols << (g.short_train ? " short" : " long"));
        CursesScreen screen{g.lines, g.cols};
        run.opt_short_train = g.short_train;
        screen.fill('.');
        ASSERT_EQ(crossing_top(), g.top);

        // Pieces off the screen are dropped; the call still counts.
        crossing_overlay(g.col);
        EXPECT_EQ(overlay_counter, 1);

        const int width = std::min(CROSSING_WIDTH, g.cols - g.col);
        const int first = std::max(0, -g.top);
        const int last = std::min(CROSSING_ROWS, g.lines - g.top);
        std::string want;
        for (int r = first; r < last; ++r)
            want += std::string(OVERLAY[static_cast<std::size_t>(r)].substr(0, static_cast<std::size_t>(width))) + "\n";
        want.pop_back();
        EXPECT_EQ(screen.rows(g.top + first, last - first, g.col, width), want);
        EXPECT_EQ(screen.inked_outside(g.top, g.col, CROSSING_ROWS, CROSSING_WIDTH), 0);
    }
}

TEST(CrossingOverlay, LampsAndArrowBlink)
{
    struct Case {
        int counter;
        int arrow_dir;
        std::string_view lamps;  // crossing row 4
        std::string_view arrow;  // crossing row 5
    };
    const Case cases[] = {
        {0, 0, "-O||X-", ". || ."},
        {9, 0, "-O||X-", ". || ."},
        {10, 0, "-X||O-", ".<-- ."},
        {19, 0, "-X||O-", ".<-- ."},
        {20, 0, "-O||X-", ". || ."},
        {10, 1, "-X||O-", ". -->."},
        {39, 1, "-X||O-", ". -->."},
        {40, 1, "-O||X-", ". || ."},
        {1'000'010, 0, "-X||O-", ".<-- ."},
    };
    CursesScreen screen{24, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "overlay_counter " << c.counter << " arrow_dir " << c.arrow_dir);
        screen.fill('.');
        overlay_counter = c.counter;
        run.arrow_dir = c.arrow_dir;

        crossing_overlay(24);

        EXPECT_EQ(overlay_counter, c.counter + 1);
        std::string want;
        for (std::size_t r = 0; r < OVERLAY.size(); ++r) {
            std::string row(OVERLAY[r]);
            if (r == 4)
                row.replace(0, 6, c.lamps);
            if (r == 5)
                row.replace(0, 6, c.arrow);
            want += row + (r + 1 < OVERLAY.size() ? "\n" : "");
        }
        EXPECT_EQ(screen.rows(7, CROSSING_ROWS, 24, CROSSING_WIDTH), want);
        EXPECT_EQ(screen.inked_outside(7, 24, CROSSING_ROWS, CROSSING_WIDTH), 0);
    }
}

TEST(CrossingOverlay, LeavesTheRefresh)
{
    CursesScreen screen{24, 80};
    const auto shown = [](int r, int c) { return static_cast<char>(mvwinch(curscr, r, c) & A_CHARTEXT); };

    crossing_overlay(24);
    EXPECT_EQ(frames_ended(), 0);
    EXPECT_EQ(screen.cell(11, 25), 'O');
    EXPECT_EQ(shown(11, 25), ' ');  // drawn, but not yet sent to the terminal

    end_frame(0);
    EXPECT_EQ(frames_ended(), 1);
    EXPECT_EQ(shown(11, 25), 'O');
}

} // namespace

#include "curses_screen.hpp"

#include "screen/figure.hpp"
#include "screen/placement.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Case {
    int row;
    int col;
    std::string_view text;
    Placed result;
    int shown_at;          // first column of the expected cells
    std::string_view shown;  // cells from shown_at on that row, "" for nothing
};

// Placement on an 80 x 24 screen filled with '.', so blanks placed show.
class Placement : public ::testing::Test {
protected:
    CursesScreen screen{24, 80};
    void SetUp() override { screen.fill('.'); }
};

TEST_F(Placement, ClippedCutsAtBothEdges)
{
    const Case cases[] = {
        {5, -3, "abcde", Placed::placed, 0, "de.."},
        {5, -5, "abcde", Placed::placed, 0, "...."},  // exactly the cut: nothing left
        {-1, -5, "abcde", Placed::clipped, 0, "...."},  // nothing left, on no row
        {5, 3, "", Placed::placed, 0, "...."},
        {5, -6, "abcde", Placed::clipped, 0, "...."},  // shorter than the cut
        {5, 78, "abcde", Placed::placed, 76, "..ab"},
        {5, 0, "a c", Placed::placed, 0, "a c."},  // blanks cover what lies beneath
        {5, 80, "abcde", Placed::clipped, 76, "...."},
        {5, 200, "abcde", Placed::clipped, 76, "...."},
        {-1, 3, "abcde", Placed::clipped, 0, "...."},
        {24, 3, "abcde", Placed::clipped, 0, "...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col << " \"" << c.text << '"');
        screen.fill('.');
        EXPECT_EQ(draw_clipped(c.row, c.col, c.text), c.result);
        EXPECT_EQ(screen.rows(5, 1, c.shown_at, static_cast<int>(c.shown.size())), c.shown);
        // Nothing ever lands on another row.
        EXPECT_EQ(screen.row(4), std::string(80, '.'));
        EXPECT_EQ(screen.row(6), std::string(80, '.'));
    }
}

TEST_F(Placement, ClippedAtLastCellKeepsAll)
{
    draw_clipped(23, 77, "xyz");
    EXPECT_EQ(screen.rows(23, 1, 75, 5), "..xyz");
}

TEST_F(Placement, MirroredSwapsPairs)
{
    const Case cases[] = {
        {5, 5, "(a/", Placed::placed, 2, ".\\a)."},
        {5, 81, "abcd", Placed::placed, 76, "..dc"},  // first two beyond the edge
        {5, 82, "abc", Placed::placed, 76, "...."},   // all beyond, nothing left over
        {5, 83, "abc", Placed::clipped, 76, "...."},  // cut short beyond the edge
        {5, 2, "abcde", Placed::clipped, 0, "cba."},  // stops at the left edge
        {5, 10, "<>{}", Placed::placed, 7, "}{><"},   // not swapped
        {5, 10, "(x[/", Placed::placed, 7, "\\]x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "col " << c.col << " \"" << c.text << '"');
        screen.fill('.');
        EXPECT_EQ(draw_mirrored(c.row, c.col, c.text), c.result);
        EXPECT_EQ(screen.rows(5, 1, c.shown_at, static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST_F(Placement, MirroredPastLastCell)
{
    // Curses reports the last cell as a failure; that must not cut the text.
    EXPECT_EQ(draw_mirrored(23, 81, "abcd"), Placed::placed);
    EXPECT_EQ(screen.rows(23, 1, 76, 4), "..dc");
    EXPECT_EQ(draw_mirrored(23, 79, "(xy"), Placed::placed);
    EXPECT_EQ(screen.rows(23, 1, 76, 4), ".yx)");
}

TEST(MirrorChar, PairsSixCharacters)
{
    std::string all;
    for (int c = 32; c < 127; ++c) {
        const char mirrored = mirror_char(static_cast<char>(c));
        EXPECT_EQ(mirror_char(mirrored), static_cast<char>(c));
        if (mirrored != c)
            all += static_cast<char>(c);
    }
    EXPECT_EQ(all, "()/[\\]");
}

TEST_F(Placement, PictureByColumn)
{
    struct FigureCase {
        int col;
        std::string_view upper;
        std::string_view lower;
    };
    const FigureCase cases[] = {
        {0, "Help!", "\\O/.."},
        {11, "Help!", "\\O/.."},
        {12, ".....", "(O).."},  // the head only: the row above keeps its cells
        {23, ".....", "(O).."},
        {24, "Help!", "\\O/.."},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "col " << c.col);
        screen.fill('.');
        draw_figure(10, c.col);
        EXPECT_EQ(screen.rows(10, 2, c.col, 5), std::string(c.upper) + "\n" + std::string(c.lower));
    }
}

TEST_F(Placement, FigureAtTheEdges)
{
    draw_figure(10, -1);
    EXPECT_EQ(screen.inked(), 24 * 80);
    EXPECT_EQ(screen.rows(10, 2, 0, 3), "...\n...");

    draw_figure(10, 78);
    EXPECT_EQ(screen.rows(10, 2, 76, 4), "..He\n..\\O");
    EXPECT_EQ(screen.rows(11, 2, 0, 2), "..\n..");

    screen.fill('.');
    draw_figure(23, 0);
    EXPECT_EQ(screen.rows(23, 1, 0, 6), "Help!.");
    EXPECT_EQ(screen.rows(22, 1, 0, 6), "......");
}

} // namespace

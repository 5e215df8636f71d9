#include "curses_screen.hpp"

#include "screen/smoke.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using Chimney = void (*)(int, int);

// The two trails side by side: the forward one draws a puff from its anchor to
// the right, the reverse one to the left and drifts the other way.
struct Direction {
    const char* name;
    Chimney chimney;
    SmokeTrail* trail;
    int sign;  // +1 forward, -1 reverse
};

const Direction DIRECTIONS[] = {
    {"forward", smoke_forward, &forward_trail, +1},
    {"reverse", smoke_reverse, &reverse_trail, -1},
};

// A chimney high above the screen: it advances the trail, and neither it nor
// the puffs it makes ever show.
constexpr int HIDDEN_ROW = -10;

std::string whole(const CursesScreen& screen)
{
    return screen.rows(0, LINES, 0, COLS);
}

bool same_puff(const SmokePuff& a, const SmokePuff& b)
{
    return a.row == b.row && a.col == b.col && a.step == b.step && a.kind == b.kind;
}

bool same_trail(const SmokeTrail& a, const SmokeTrail& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < SMOKE_TRAIL_SIZE; ++i)
        if (!same_puff(a.puffs[static_cast<std::size_t>(i)], b.puffs[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

const SmokePuff& puff(const SmokeTrail& trail, int i)
{
    return trail.puffs[static_cast<std::size_t>(i)];
}

// The first screen column a picture of this width covers from its anchor.
int left_end(const Direction& d, int anchor, int width)
{
    return d.sign > 0 ? anchor : anchor - width + 1;
}

// A row of '.' with text laid over it from column col.
std::string dots_with(int col, std::string_view text)
{
    std::string row(static_cast<std::size_t>(COLS), '.');
    // Copied rather than replaced: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // replace() into a string of a size it cannot bound.
    std::copy(text.begin(), text.end(), row.begin() + col);
    return row;
}

TEST(SmokeColumnTest, MultiplesOfFour)
{
    struct Case {
        const Direction* d;
        int col;
        bool works;
    };
    const Direction* fwd = &DIRECTIONS[0];
    const Direction* rev = &DIRECTIONS[1];
    const Case cases[] = {
        {fwd, -80, true}, {fwd, -84, false}, {fwd, -4, true}, {fwd, -8, true},
        {fwd, 0, true}, {fwd, 400, true},  // no limit to the right
        {fwd, -81, false}, {fwd, -2, false}, {fwd, 41, false}, {fwd, 78, false},
        {rev, 160, true}, {rev, 164, false}, {rev, 0, true},
        {rev, -400, true},  // no limit to the left
        {rev, 162, false}, {rev, 161, false}, {rev, -6, false}, {rev, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d->name << " col " << c.col);
        CursesScreen screen{24, 80};
        // Puffs on their way, in view, so that a call that works moves them.
        for (int i = 0; i < 3; ++i)
            c.d->chimney(20, 40);
        const SmokeTrail before = *c.d->trail;
        const std::string shown = whole(screen);

        c.d->chimney(12, c.col);

        if (!c.works) {
            EXPECT_TRUE(same_trail(*c.d->trail, before));
            EXPECT_EQ(whole(screen), shown);
            continue;
        }
        ASSERT_EQ(c.d->trail->count, 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(puff(*c.d->trail, i).step, puff(before, i).step + 1) << "puff " << i;
        EXPECT_TRUE(same_puff(puff(*c.d->trail, 3), SmokePuff{12, c.col, 0, 1}));
        EXPECT_NE(whole(screen), shown);
    }
}

TEST(SmokeKinds, AlternateByTrailCount)
{
    for (const Direction& d : DIRECTIONS) {
        SCOPED_TRACE(d.name);
        CursesScreen screen{24, 80};
        // Two chimneys of one train take turns; they share one alternation.
        const int chimneys[] = {8, 48};
        for (int n = 0; n < 6; ++n) {
            const int col = chimneys[n % 2];
            d.chimney(20, col);
            EXPECT_EQ(puff(*d.trail, n).kind, n % 2) << "puff " << n;
            EXPECT_EQ(screen.rows(20, 1, left_end(d, col, 5), 5), n % 2 == 0 ? "(   )" : "(@@@)")
                << "puff " << n;
        }
    }
}

TEST(SmokeForward, NewPuffAtTheLeftEdge)
{
    {
        CursesScreen screen{24, 80};
        screen.fill('.');
        smoke_forward(20, -4);
        EXPECT_EQ(screen.row(20), dots_with(0, ")"));
        EXPECT_EQ(screen.inked(), 24 * 80);
    }
    {
        CursesScreen screen{24, 80};
        screen.fill('.');
        smoke_forward(20, -8);
        EXPECT_EQ(screen.inked(), 24 * 80);
        ASSERT_EQ(forward_trail.count, 1);
        EXPECT_TRUE(same_puff(puff(forward_trail, 0), SmokePuff{20, -8, 0, 0}));
        // Stored although unseen: it drifts into view on its eleventh update.
        for (int k = 1; k <= 10; ++k) {
            smoke_forward(HIDDEN_ROW, 0);
            EXPECT_EQ(screen.inked(), 24 * 80) << "update " << k;
        }
        smoke_forward(HIDDEN_ROW, 0);
        EXPECT_EQ(screen.row(15), dots_with(0, "O"));
        EXPECT_EQ(screen.inked(), 24 * 80);
    }
}

TEST(SmokePuffLife, StepTablesThenBlank)
{
    // Where a puff made at (20, anchor) stands after k updates, seen in the
    // forward direction, and what it shows there.
    struct Stage {
        int drow;
        int dcol;
        std::string_view picture0;
        std::string_view picture1;
    };
    const Stage stages[] = {
        {0, 0, "(   )", "(@@@)"},     {-2, -2, "(    )", "(@@@@)"}, {-3, -3, "(    )", "(@@@@)"},
        {-4, -3, "(   )", "(@@@)"},   {-5, -2, "(  )", "(@@)"},      {-5, -1, "(  )", "(@@)"},
        {-5, 0, "( )", "(@)"},        {-5, 1, "( )", "(@)"},         {-5, 2, "()", "@@"},
        {-5, 4, "()", "@@"},          {-5, 6, "O", "@"},             {-5, 8, "O", "@"},
        {-5, 10, "O", "@"},           {-5, 12, "O", "@"},            {-5, 15, "O", "@"},
        {-5, 18, " ", " "},
    };
    for (const Direction& d : DIRECTIONS) {
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(::testing::Message() << d.name << " kind " << kind);
            CursesScreen screen{24, 80};
            const int anchor = d.sign > 0 ? 8 : 60;
            if (kind == 1)
                d.chimney(HIDDEN_ROW, 0);  // so that the puff watched is the second made
            d.chimney(20, anchor);
            const SmokePuff& watched = puff(*d.trail, kind);
            for (int k = 0; k < SMOKE_STEPS; ++k) {
                if (k > 0)
                    d.chimney(HIDDEN_ROW, 0);
                const Stage& s = stages[k];
                const std::string_view picture = kind == 0 ? s.picture0 : s.picture1;
                const int col = anchor + d.sign * s.dcol;
                SCOPED_TRACE(::testing::Message() << "after " << k << " updates");
                EXPECT_EQ(watched.step, k);
                EXPECT_EQ(watched.row, 20 + s.drow);
                EXPECT_EQ(watched.col, col);
                const int width = static_cast<int>(picture.size());
                EXPECT_EQ(screen.rows(20 + s.drow, 1, left_end(d, col, width), width), picture);
                // The eraser took away everything the puff showed before.
                int ink = 0;
                for (char c : picture)
                    ink += c != ' ';
                EXPECT_EQ(screen.inked(), ink);
            }
            // Final: a single blank that moves 3 columns on at every update,
            // blanking the cell it leaves and the cell it reaches.
            for (int k = 0; k < 3; ++k) {
                const int from = anchor + d.sign * (18 + 3 * k);
                screen.fill('.');
                d.chimney(HIDDEN_ROW, 0);
                EXPECT_EQ(watched.step, 15);
                EXPECT_EQ(watched.col, from + 3 * d.sign);
                std::string row = dots_with(from, " ");
                row[static_cast<std::size_t>(from + 3 * d.sign)] = ' ';
                EXPECT_EQ(screen.row(15), row) << "update " << 16 + k;
                EXPECT_EQ(screen.inked(), 24 * 80 - 2);
            }
        }
    }
}

TEST(SmokePuffLife, FirstEraseIsStepZero)
{
    for (const Direction& d : DIRECTIONS) {
        SCOPED_TRACE(d.name);
        CursesScreen screen{24, 80};
        const int first = left_end(d, 40, 5);
        screen.fill('.');
        d.chimney(20, 40);
        EXPECT_EQ(screen.row(20), dots_with(first, "(   )"));
        screen.fill('.');
        d.chimney(HIDDEN_ROW, 0);
        EXPECT_EQ(screen.row(20), dots_with(first, "     "));
    }
}

TEST(SmokeUpdate, LaterEraserBlanksPuff)
{
    // Puff A is made, then updated three times out of sight of anything; the
    // fourth update leaves it on row 15, where puff B is made beside it. In
    // the next update A moves one column and is drawn, then B's eraser, on
    // A's row, takes away one end of A.
    struct Case {
        const Direction* d;
        int a_col;
        int b_col;
        int a_end;  // A's end that stays on row 15
        char a_char;
        int b_first;  // B's first column on row 13, as "(    )"
    };
    const Case cases[] = {
        {&DIRECTIONS[0], 8, 8, 7, '(', 6},
        {&DIRECTIONS[1], 60, 60, 61, ')', 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d->name);
        CursesScreen screen{24, 80};
        c.d->chimney(20, c.a_col);
        for (int k = 0; k < 3; ++k)
            c.d->chimney(HIDDEN_ROW, 0);
        c.d->chimney(15, c.b_col);
        c.d->chimney(HIDDEN_ROW, 0);

        std::string row15(80, ' ');
        row15[static_cast<std::size_t>(c.a_end)] = c.a_char;
        EXPECT_EQ(screen.row(15), row15);
        std::string row13(80, ' ');
        row13.replace(static_cast<std::size_t>(c.b_first), 6, "(    )");
        EXPECT_EQ(screen.row(13), row13);
        EXPECT_EQ(screen.inked(), 3);
    }
}

TEST(SmokeReverse, ChimneysTwiceOnceNever)
{
    CursesScreen screen{24, 80};
    // The return train's three chimneys for every frame while the front one
    // is within the column test's range.
    for (int x = 0; x <= 170; ++x) {
        SCOPED_TRACE(::testing::Message() << "x " << x);
        const SmokeTrail before = reverse_trail;
        const std::string shown = whole(screen);
        smoke_reverse(6, x - 10);
        smoke_reverse(6, x - 91);
        smoke_reverse(6, x - 174);

        const int advances[] = {0, 0, 2, 1};
        const int n = advances[x % 4];
        ASSERT_EQ(reverse_trail.count, before.count + n);
        for (int i = 0; i < before.count; ++i) {
            const int step = std::min(puff(before, i).step + n, 15);
            ASSERT_EQ(puff(reverse_trail, i).step, step) << "puff " << i;
        }
        if (n == 0) {
            EXPECT_EQ(whole(screen), shown);
        }
        if (n == 2) {
            // The puff from x - 10 is advanced by the x - 174 call at once.
            EXPECT_TRUE(same_puff(puff(reverse_trail, before.count), SmokePuff{4, x - 10 + 2, 1, before.count % 2}));
            EXPECT_TRUE(same_puff(puff(reverse_trail, before.count + 1), SmokePuff{6, x - 174, 0, (before.count + 1) % 2}));
        }
    }
    EXPECT_EQ(forward_trail.count, 0);
}

TEST(SmokeTrailFull, NoNewPuffOthersMove)
{
    // Wide enough for a pass to make more puffs than the table holds.
    CursesScreen screen{24, 800};
    for (int k = 0; k < SMOKE_TRAIL_SIZE; ++k)
        smoke_forward(20, 4 * (k % 200));
    ASSERT_EQ(forward_trail.count, SMOKE_TRAIL_SIZE);
    // The last puff made, (20, 796) of kind 1, is the only one at step 0.

    for (int extra = 1; extra <= 3; ++extra) {
        SCOPED_TRACE(::testing::Message() << "call " << extra << " past full");
        const SmokeTrail before = forward_trail;
        smoke_forward(23, 400);  // no puff ever rises from row 23
        EXPECT_EQ(forward_trail.count, SMOKE_TRAIL_SIZE);
        EXPECT_EQ(screen.row(23), std::string(800, ' '));
        for (int i = 0; i < SMOKE_TRAIL_SIZE; ++i) {
            const SmokePuff& was = puff(before, i);
            ASSERT_EQ(puff(forward_trail, i).step, std::min(was.step + 1, 15)) << "puff " << i;
        }
        const SmokePuff& last = puff(forward_trail, SMOKE_TRAIL_SIZE - 1);
        EXPECT_EQ(last.kind, 1);
        EXPECT_EQ(last.step, extra);
    }
    // The last puff still drawn where its moves took it.
    EXPECT_EQ(screen.rows(16, 1, 793, 5), "(@@@)");
    // Nothing spilled over into the other trail.
    EXPECT_TRUE(same_trail(reverse_trail, SmokeTrail{}));
}

} // namespace

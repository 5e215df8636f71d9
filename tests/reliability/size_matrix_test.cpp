// Whole runs from a single cell to 300 x 1000, with the option letters, car
// counts and return passes chosen per size: every run ends with status 0,
// prints nothing, has the frames the show is made of, starts and ends on the
// right picture, and gives the terminal back.

#include "reliability.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using run_model::Plan;

struct Size {
    int rows, cols;
    // Each entry: option letters, car_count, whether a return pass is asked for.
    std::vector<Plan> shows;
};

Plan show(const char* letters, int cars = 10, bool return_pass = false)
{
    return Plan::from_letters(letters, cars, return_pass);
}
constexpr bool R = true;

// Every letter combination runs on the smallest screen, where every piece is
// cut; the others run where the size changes what is drawn: a crossing above
// the top edge (9 and 13 rows), an odd size, a screen past 620 columns where
// both smoke trails fill up (800), and the largest image (1000 x 29 cars).
// The long train without flight is the only one with a return pass.
const std::vector<Size> SIZES = {
    {1, 1, {show("", 10, R), show("a", 29, R), show("l"), show("F", 29), show("al", 29), show("aF"), show("lF", 29), show("alF")}},
    {2, 3, {show("", 29, R), show("a", 10), show("l", 29), show("F"), show("alF", 29)}},
    {5, 10, {show("", 10), show("a", 29, R), show("al"), show("aF", 29), show("lF")}},
    {9, 40, {show("", 29), show("a", 10, R), show("l"), show("al", 29), show("F"), show("alF")}},
    {13, 40, {show("", 10, R), show("a", 29), show("l", 29), show("al"), show("aF"), show("lF")}},
    {24, 80, {show("", 10, R), show("", 29), show("a", 29, R), show("l"), show("al", 29), show("F", 29), show("aF"), show("lF"), show("alF", 29)}},
    {25, 81, {show("", 29, R), show("a"), show("al"), show("aF", 29), show("lF")}},
    {60, 200, {show("", 10, R), show("a", 29), show("l"), show("alF", 29)}},
    {40, 800, {show("", 10, R), show("aF"), show("al", 29)}},
    {300, 1000, {show("a", 29), show("l"), show("alF", 29)}},
};

struct Case {
    int rows, cols;
    Plan show;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Size& s : SIZES)
        for (const Plan& sh : s.shows)
            out.push_back({s.rows, s.cols, sh});
    return out;
}


// The lamps and the arrow row, where they are on the screen: "?" for a cell
// outside it.
std::string lamps(const harness::Screen& s, const run_model::CrossingBox& x)
{
    auto at = [&](int row, int col) {
        return row >= 0 && row < s.height() && col >= 0 && col < s.width() ? s.cell(row, col) : '?';
    };
    std::string out{at(x.top + 4, x.col + 1), at(x.top + 4, x.col + 4), '/'};
    for (int k = 1; k <= 4; ++k)
        out += at(x.top + 5, x.col + k);
    return out;
}

std::string visible(std::string expected, const std::string& shown)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (shown[i] == '?')
            expected[i] = '?';
    return expected;
}

class SizeMatrix : public testing::TestWithParam<Case> {};

TEST_P(SizeMatrix, Run)
{
    const Case c = GetParam();
    Plan run = c.show;
    run.frame_delay = 1234;
    const harness::RunSpec setup = run_model::setup_for(run, c.rows, c.cols);
    const std::uint64_t frames = run_model::frames_of(c.show, c.rows, c.cols);

    // Only the first and the last frame are kept: a copy of every frame of a
    // 300 x 1000 screen would cost more than the run.
    harness::Screen first, last;
    const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
        if (f.index == 0)
            first = f.screen;
        if (f.index + 1 == frames)
            last = f.screen;
    });
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(r.delays, std::vector<std::int64_t>{1234});
    ASSERT_EQ(r.frames, frames);
    EXPECT_EQ(harness::not_given_back(r, c.rows), "");

    const run_model::CrossingBox x = run_model::crossing_box(c.show, c.rows, c.cols);
    if (c.show.flight) {
        // The train's front column stands in the last screen column, alone.
        EXPECT_EQ(first.drawn_outside([&](int, int col) { return col == c.cols - 1; }), "");
    } else {
        // The closing scene's first frame: the crossing alone, lamp on the
        // left, no arrow; the opening scene's last: the gate up, both lamps dark.
        EXPECT_EQ(first.drawn_outside([&](int row, int col) { return x.holds(row, col); }), "");
        const std::string at_start = lamps(first, x), at_end = lamps(last, x);
        EXPECT_EQ(at_start, visible("OX/ || ", at_start));
        EXPECT_EQ(at_end, visible("XX/ || ", at_end));
        if (x.top >= 0 && x.col + 6 < c.cols) {
            EXPECT_EQ(last.cell(x.top, x.col + 6), '|') << "gate not raised at the end";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, SizeMatrix, testing::ValuesIn(cases()), [](const auto& info) {
    const Case& c = info.param;
    return std::to_string(c.rows) + "x" + std::to_string(c.cols) + "_" + c.show.name();
});

} // namespace

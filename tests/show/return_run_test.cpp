// Whole runs around the return train: when it comes, how long the run then
// lasts, the arrow turning round in the interlude, the long train shown
// mirrored with its numbers still reading left to right, and its smoke where
// a step-by-step model of the mirrored trail puts it.

#include "show_model.hpp"

#include "crossing/crossing_pictures.hpp"

#include <gtest/gtest.h>

namespace {

using show_model::mirror;
using show_model::Stage;

constexpr int CARS = 10;
constexpr int PASS_LENGTH = run_model::pass_length(CARS);
constexpr int TRAIN_WIDTH = run_model::train_width(CARS);

struct ChanceCase {
    const char* name;
    std::vector<std::string> args;
    double return_draw;
    bool returns;
    friend void PrintTo(const ChanceCase& c, std::ostream* os) { *os << c.name; }
};

class ReturnChance : public testing::TestWithParam<ChanceCase> {};

// The return pass comes only after the long train on the ground, and only
// when return_draw is strictly above one half.
TEST_P(ReturnChance, Decides)
{
    const ChanceCase& c = GetParam();
    const int cols = 80;
    const harness::RunResult r = harness::run_show(show_model::small_run(24, cols, c.args, c.return_draw));
    ASSERT_TRUE(r.ok()) << r.summary();
    run_model::Plan expected = run_model::options_in(c.args);
    expected.return_pass = c.returns;
    EXPECT_EQ(r.frames, run_model::frames_of(expected, 24, cols));
}

INSTANTIATE_TEST_SUITE_P(, ReturnChance,
                         testing::Values(ChanceCase{"ExactlyHalf", {}, 0.5, false},
                                         ChanceCase{"JustAboveHalf", {}, 0.51, true},
                                         ChanceCase{"ShortTrain", {"-l"}, 0.99, false},
                                         ChanceCase{"Flight", {"-F"}, 0.99, false},
                                         ChanceCase{"ShortFlight", {"-lF"}, 0.99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The return train at x, row i, as the first train's line seen in a mirror:
// train column j at screen column x - j, each character mirrored. The car
// numbers are not mirrored: each keeps its two cells, the number cell of the
// car, and reads left to right from the one further left.
std::string mirrored_row(int cols, int x, std::size_t i)
{
    static constexpr int ENGINE_AT[6] = {0, 5, 4, 3, 2, 1};  // picture shown, by (x + pass_length) mod 6
    // The first train's line, read from its front, without its numbers.
    const std::string line = run_model::long_train_row(CARS, ENGINE_AT[(x + PASS_LENGTH) % 6], static_cast<int>(i), false);
    std::string row(static_cast<std::size_t>(cols), '?');  // '?': not the train's
    for (int c = 0; c < cols; ++c) {
        const int j = x - c;
        if (j >= 0 && j < TRAIN_WIDTH)
            row[static_cast<std::size_t>(c)] = mirror(line[static_cast<std::size_t>(j)]);
    }
    if (i == 3) {
        for (int k = 1; k <= CARS; ++k) {
            const std::string digits = std::to_string(k);
            const int first = x - (246 + 88 * (k - 1) + 9);  // the car's column 9, mirrored
            for (std::size_t d = 0; d < digits.size(); ++d) {
                const int c = first + static_cast<int>(d);
                if (c >= 0 && c < cols)
                    row[static_cast<std::size_t>(c)] = digits[d];
            }
        }
    }
    return row;
}

struct Size {
    int rows, cols;
    friend void PrintTo(const Size& s, std::ostream* os) { *os << s.rows << "x" << s.cols; }
};

class ReturnPass : public testing::TestWithParam<Size> {};

TEST_P(ReturnPass, Mirrored)
{
    const Size size = GetParam();
    const int cols = size.cols;
    const auto setup = show_model::small_run(size.rows, cols, {}, 0.51);
    const run_model::Plan run = run_model::plan_of(setup);
    const run_model::CrossingBox box = run_model::crossing_box(run, size.rows, cols);
    const int top = box.top, crossing_col = box.col;

    // Two frames in mid-pass: the first car's number, then the tail car's
    // two-digit number, in the middle of the screen.
    const int mid = cols / 2;
    const int x_first_car = mid + 255, x_tail_car = mid + 88 * CARS + 167;
    std::vector<std::string> mirror_faults;
    std::vector<std::string> numbers;

    std::string arrow_fault;
    std::vector<std::string> arrows;  // in frame 10 of interlude phases 2 and 3 and of the opening
    std::size_t frames_with_reverse_puffs = 0;

    auto watch = [&](const harness::Frame& frame, const show_model::Model& m) {
        const show_model::Step& s = m.step();
        const harness::Screen& screen = frame.screen;

        // The arrow: "<-- " until the interlude's third phase, " -->" from then on.
        const bool turned = s.stage == Stage::return_pass || s.stage == Stage::opening ||
                            (s.stage == Stage::interlude && s.phase >= 3);
        const std::string shown = screen.rows(top + 5, 1, crossing_col + 1, 4);
        if (shown != ARROW_NONE && shown != ARROWS[turned ? 1 : 0] && arrow_fault.empty())
            arrow_fault = "frame " + std::to_string(frame.index) + ", " + show_model::describe(s) + ": arrow row '" + shown + "'";
        if (s.f == 10 && ((s.stage == Stage::interlude && (s.phase == 2 || s.phase == 3)) ||
                          (s.stage == Stage::opening && s.phase == 1)))
            arrows.push_back(shown);

        if (s.stage != Stage::return_pass)
            return;
        bool puffs = false;
        for (int r = 0; r < top; ++r)
            for (int c = 0; c < cols; ++c)
                puffs |= m.owner(r, c) == show_model::smoke && m.cell(r, c) != ' ';
        frames_with_reverse_puffs += puffs;

        if (s.x != x_first_car && s.x != x_tail_car)
            return;
        for (std::size_t i = 0; i < 11; ++i) {
            const int row = top + static_cast<int>(i);
            if (row < 0 || row >= size.rows)
                continue;
            std::string want = mirrored_row(cols, s.x, i);
            std::string got = screen.line(row);
            // The crossing stands in front of the train.
            for (int c = 0; c < cols; ++c)
                if (m.owner(row, c) == show_model::crossing)
                    want[static_cast<std::size_t>(c)] = got[static_cast<std::size_t>(c)] = '#';
            if (got != want)
                mirror_faults.push_back("x = " + std::to_string(s.x) + ", row " + std::to_string(i) + ":\n  shown |" +
                                        got + "|\n  want  |" + want + "|");
        }
        numbers.push_back(screen.rows(top + 3, 1, mid, 2));
    };

    const show_model::Checked r =
        show_model::run_checked(setup, show_model::train | show_model::smoke | show_model::untouched, watch);
    ASSERT_TRUE(r.run.ok()) << r.run.summary();
    EXPECT_EQ(r.run.frames, run_model::frames_of(run, size.rows, cols));
    EXPECT_EQ(r.bad_frames, 0u) << r.first_fault;

    EXPECT_TRUE(arrow_fault.empty()) << arrow_fault;
    EXPECT_EQ(arrows, (std::vector<std::string>{"<-- ", " -->", " -->"}));

    for (const std::string& fault : mirror_faults)
        ADD_FAILURE() << fault;
    // "1 " with the car's blank beside it, then "10".
    EXPECT_EQ(numbers, (std::vector<std::string>{"1 ", "10"}));
    EXPECT_GT(frames_with_reverse_puffs, 20u) << "the mirrored trail should come into sight";
}

INSTANTIATE_TEST_SUITE_P(, ReturnPass, testing::Values(Size{24, 80}, Size{17, 32}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "x" + std::to_string(info.param.cols); });

} // namespace

// The terminal changes size while the show runs: the pty is resized and the
// program gets SIGWINCH. It never reads input, so curses takes the new size
// at its next refresh; from the frame after that on, the show draws for the
// new size, except crossing_col and train_image, which keep the width of the
// start. Every run must end with status 0 and give the terminal back, and the
// sanitizer build must see no access outside any table.

#include "reliability.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using run_model::Plan;
using harness::Action;

// The size the program draws frame k with: a resize after frame n is
// learned by the refresh that ends frame n + 1.
run_model::Size size_for_frame(run_model::Size size, const std::vector<Action>& actions, std::uint64_t k)
{
    std::uint64_t latest = 0;
    bool any = false;
    for (const Action& a : actions)
        if (a.kind == Action::Kind::resize && a.frame + 2 <= k && (!any || a.frame >= latest)) {
            size = {a.rows, a.cols};
            latest = a.frame;
            any = true;
        }
    return size;
}

int cols_for_frame(int cols, const std::vector<Action>& actions, std::uint64_t k)
{
    return size_for_frame({0, cols}, actions, k).cols;
}

// A run's frames when the width changes on the way: the first pass starts at
// the width of its first frame, and the return pass ends once its column is
// past the width that each of its frames sees.
std::uint64_t frames_with_resizes(const Plan& s, int rows, int cols, const std::vector<Action>& actions)
{
    std::uint64_t k = run_model::stages_of(s, rows, cols).first_pass;
    if (s.flight)
        return k + static_cast<std::uint64_t>(run_model::flight_pass_frames(s, [&](int f) {
                   return size_for_frame({rows, cols}, actions, k + static_cast<std::uint64_t>(f));
               }));
    k += static_cast<std::uint64_t>(run_model::first_pass_frames(s, rows, cols_for_frame(cols, actions, k)));
    if (s.returns()) {
        k += run_model::INTERLUDE_FRAMES;
        for (int x = 0; x < run_model::return_pass_frames(s, cols_for_frame(cols, actions, k)); ++x)
            ++k;
    }
    return k + run_model::OPENING_FRAMES;
}

void expect_clean_resized_run(const harness::RunSpec& setup, const Plan& s)
{
    const auto r = harness::run_show(setup);
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(r.frames, frames_with_resizes(s, setup.rows, setup.cols, setup.actions));
    // The terminal's size at the end: that of the last resize made during
    // the run, which the frames from two after it on are drawn with.
    const run_model::Size end = size_for_frame({setup.rows, setup.cols}, setup.actions, r.frames + 1);
    EXPECT_EQ(r.final_screen.height(), end.rows);
    EXPECT_EQ(harness::not_given_back(r, end.rows), "");
}

harness::RunSpec setup_for(const Plan& s, int rows, int cols, std::vector<Action> actions)
{
    harness::RunSpec setup = run_model::setup_for(s, rows, cols);
    setup.actions = std::move(actions);
    return setup;
}

using namespace run_model::stages_24x80;

struct Case {
    const char* name;
    const char* letters;
    bool return_pass;
    std::vector<Action> actions;
};

class Resize : public testing::TestWithParam<Case> {};

TEST_P(Resize, Runs)
{
    const Case& c = GetParam();
    const Plan s = Plan::from_letters(c.letters, 10, c.return_pass);
    expect_clean_resized_run(setup_for(s, 24, 80, c.actions), s);
}

// Sizes from 1 x 1 up to rows x cols; from lowest rows up, for a flight
// that is to stay on the screen for a while.
std::vector<Action> every_frame(std::uint64_t from, std::uint64_t count, unsigned seed, int lowest = 1, int rows = 60,
                                int cols = 250)
{
    std::mt19937 random(seed);
    std::vector<Action> out;
    for (std::uint64_t f = from; f < from + count; ++f) {
        const int r = lowest + static_cast<int>(random() % static_cast<unsigned>(rows - lowest + 1));
        out.push_back(Action::resize_to(f, r, 1 + static_cast<int>(random() % static_cast<unsigned>(cols))));
    }
    return out;
}

std::vector<Action> in_one_gap(std::uint64_t frame, int count, run_model::Size last)
{
    std::vector<Action> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Action::resize_to(frame, 1 + (i * 7) % 50, 1 + (i * 37) % 300));
    out.push_back(Action::resize_to(frame, last.rows, last.cols));
    return out;
}

INSTANTIATE_TEST_SUITE_P(, Resize,
    testing::Values(
        Case{"ShrinkInTheClosingScene", "", true, {Action::resize_to(CLOSING + 30, 12, 40)}},
        Case{"GrowInTheClosingScene", "", false, {Action::resize_to(CLOSING + 30, 40, 200)}},
        // The last closing frame: the first pass still starts at the old width.
        Case{"ShrinkBeforeFirstPass", "", true, {Action::resize_to(FIRST_PASS - 1, 12, 40)}},
        Case{"ShrinkInTheFirstPass", "", true, {Action::resize_to(FIRST_PASS + 100, 12, 40)}},
        Case{"GrowInTheFirstPass", "a", true, {Action::resize_to(FIRST_PASS + 100, 50, 300)}},
        Case{"DownToOneCellAndBack", "a", true,
             {Action::resize_to(FIRST_PASS + 50, 1, 1), Action::resize_to(FIRST_PASS + 400, 24, 80)}},
        Case{"InTheInterlude", "", true, {Action::resize_to(INTERLUDE + 20, 30, 100)}},
        Case{"ShrinkInTheReturnPass", "", true, {Action::resize_to(RETURN_PASS + 600, 10, 30)}},
        Case{"GrowInTheReturnPass", "a", true, {Action::resize_to(RETURN_PASS + 600, 45, 250)}},
        // Narrower than the train has already gone: the pass ends at once.
        Case{"ShrinkBehindReturnTrain", "", true, {Action::resize_to(RETURN_PASS + 1450, 24, 20)}},
        Case{"InTheOpeningScene", "", true, {Action::resize_to(OPENING + 40, 5, 12)}},
        // Back to the start size in the return pass: it runs to its old end.
        Case{"ShrinkAndBack", "", true, {Action::resize_to(200, 12, 30), Action::resize_to(2000, 24, 80)}},
        Case{"GrowAndBack", "", true, {Action::resize_to(200, 40, 200), Action::resize_to(2000, 24, 80)}},
        Case{"ShortTrainShrinkAndGrow", "al", false,
             {Action::resize_to(FIRST_PASS + 20, 9, 30), Action::resize_to(FIRST_PASS + 90, 60, 200)}},
        Case{"FlightShrinkAndGrow", "aF", false, {Action::resize_to(60, 8, 20), Action::resize_to(120, 70, 150)}},
        Case{"BurstInOneGap", "", true, in_one_gap(FIRST_PASS + 200, 100, {17, 90})},
        Case{"EveryFrameInFirstPass", "a", true, every_frame(FIRST_PASS - 60, 300, 1)},
        Case{"EveryFrameInReturnPass", "", true, every_frame(RETURN_PASS - 30, 300, 2)},
        // Tall enough that the train does not leave through the top at once.
        Case{"EveryFrameInFlight", "alF", false, every_frame(0, 150, 3, 40, 60, 120)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- when

// Curses learns the size at the refresh after the signal, not before: the
// frame drawn right after the resize still has the crossing where the old
// height put it, the next one at the new height's place.
TEST(ResizeTiming, NewSizeFromFrameTwo)
{
    const Plan s = Plan::from_letters("");
    const std::uint64_t at = FIRST_PASS + 10;
    harness::RunSpec setup = setup_for(s, 24, 80, {Action::resize_to(at, 40, 80)});
    std::vector<std::string> lamp_rows;
    const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
        if (f.index == at + 1 || f.index == at + 2) {
            // Row and contents of the lamps' row at crossing_col + 1 .. + 4.
            std::string found;
            for (int row = 0; row < f.screen.height(); ++row) {
                const std::string cells = f.screen.rows(row, 1, 24, 6);
                if (cells.find("||") == 2 && (cells[1] == 'O' || cells[1] == 'X') && (cells[4] == 'O' || cells[4] == 'X'))
                    found += std::to_string(row) + " ";
            }
            lamp_rows.push_back(found);
        }
    });
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    // crossing_top + 4: 24 / 2 - 5 + 4 = 11, then 40 / 2 - 5 + 4 = 19.
    ASSERT_EQ(lamp_rows.size(), 2u);
    EXPECT_EQ(lamp_rows[0], "11 ");
    EXPECT_EQ(lamp_rows[1].substr(lamp_rows[1].size() - 3), "19 ");
}

} // namespace

namespace {

// What a user expects of a resize: the show goes on at the new size with
// nothing of the old picture left behind. In a scene only the crossing is
// drawn, so the first frame drawn for the new size must show the crossing at
// its new place and nothing else.
struct Leftover {
    const char* name;
    int rows, cols;
};

class ResizeLeftovers : public testing::TestWithParam<Leftover> {};

TEST_P(ResizeLeftovers, NoneStay)
{
    const Leftover c = GetParam();
    const std::uint64_t at = CLOSING + 30;
    harness::RunSpec setup = setup_for(Plan::from_letters(""), 24, 80, {Action::resize_to(at, c.rows, c.cols)});
    harness::Screen first_at_new_size;
    const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
        if (f.index == at + 2)
            first_at_new_size = f.screen;
    });
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    // The crossing's column keeps the width of the start.
    const run_model::CrossingBox box = run_model::crossing_box(Plan{}, c.rows, 80);
    EXPECT_EQ(first_at_new_size.drawn_outside([&](int row, int col) { return box.holds(row, col); }), "")
        << first_at_new_size.text();
}

INSTANTIATE_TEST_SUITE_P(, ResizeLeftovers,
                         testing::Values(Leftover{"Grow", 40, 120}, Leftover{"Shrink", 12, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A flight ends only once its smoke is spent. Shrunk late, a tall flying show
// has its train above the top at once, while the puffs its chimneys left lower
// down still show: the flight must play on until they are erased, and leave
// the screen blank.
TEST(ResizeFlight, EndsOnceSmokeIsSpent)
{
    const Plan s = Plan::from_letters("F");
    // At 60 rows the puffs of pass frame 179 (front at x = -100) stand on
    // rows 19 to 24; at 24 rows the train's bottom row is -1.
    harness::RunSpec setup = setup_for(s, 60, 80, {Action::resize_to(177, 24, 80)});
    harness::Screen last;
    bool puffs_after_leaving = false;
    const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
        last = f.screen;
        puffs_after_leaving |= f.index >= 180 && !f.screen.blank();
    });
    ASSERT_TRUE(r.ok()) << r.summary().substr(0, 2000);
    EXPECT_TRUE(puffs_after_leaving) << "no puff showed once the train had gone: the case is not made";
    EXPECT_TRUE(last.blank()) << "the flight ended with smoke on the screen:\n" << last.text();
    EXPECT_EQ(r.frames, frames_with_resizes(s, setup.rows, setup.cols, setup.actions));
}

} // namespace

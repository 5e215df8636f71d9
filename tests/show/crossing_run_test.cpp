// Whole runs held against the crossing's rules in every frame: the post, the
// gate picture of each scene phase, the lowered arm in front of the passing
// train, and the lamps and arrow blinking by their count. A flying run draws
// no crossing at all.

#include "show_model.hpp"

#include "crossing/crossing_pictures.hpp"

#include <gtest/gtest.h>

namespace {

using show_model::Stage;

struct CrossingCase {
    const char* name;
    int rows, cols;
    std::vector<std::string> args;
    double return_draw;
    friend void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }
};

class CrossingRun : public testing::TestWithParam<CrossingCase> {};

// Every cell the crossing drew last, in every frame of every scene and pass.
// The lamps are read once more on their own: through a pass they blink by
// the overlay's count, which the scenes leave alone and the return pass
// takes on from where the first pass stopped.
TEST_P(CrossingRun, Cells)
{
    const CrossingCase& c = GetParam();
    const auto setup = show_model::small_run(c.rows, c.cols, c.args, c.return_draw);
    const run_model::Plan run = run_model::plan_of(setup);
    const int first_pass = run_model::first_pass_frames(run, c.rows, c.cols);
    const run_model::CrossingBox box = run_model::crossing_box(run, c.rows, c.cols);
    const int col = box.col, top = box.top;

    std::string lamp_fault;
    std::size_t pass_frames = 0;
    const show_model::Checked r = show_model::run_checked(
        setup, show_model::crossing | show_model::untouched, [&](const harness::Frame& frame, const show_model::Model& m) {
            const show_model::Step& s = m.step();
            if (s.stage != Stage::pass && s.stage != Stage::return_pass)
                return;
            ++pass_frames;
            const int count = s.k + (s.stage == Stage::return_pass ? first_pass : 0);
            const bool second_half = count % 20 >= 10;
            const int dir = s.stage == Stage::return_pass ? 1 : 0;
            const std::string want = std::string(second_half ? LAMP_DARK : LAMP_LIT) + "  " +
                                     std::string(second_half ? LAMP_LIT : LAMP_DARK) + "\n" +
                                     std::string(second_half ? ARROWS[static_cast<std::size_t>(dir)] : ARROW_NONE);
            std::string shown = frame.screen.rows(top + 4, 2, col + 1, 4);
            shown[1] = shown[2] = ' ';  // the pole between the lamps
            if (shown != want && lamp_fault.empty())
                lamp_fault = "frame " + std::to_string(frame.index) + ", " + show_model::describe(s) +
                             ": lamps of count " + std::to_string(count) + " should read\n" + want + "\nnot\n" + shown;
        });
    ASSERT_TRUE(r.run.ok()) << r.run.summary();
    EXPECT_EQ(r.run.frames, r.model_frames);
    EXPECT_EQ(r.bad_frames, 0u) << r.first_fault;
    EXPECT_TRUE(lamp_fault.empty()) << lamp_fault;
    const run_model::Stages stages = run_model::stages_of(run, c.rows, c.cols);
    EXPECT_EQ(pass_frames, (stages.interlude - stages.first_pass) + (stages.opening - stages.return_pass));
}

INSTANTIATE_TEST_SUITE_P(, CrossingRun,
    testing::Values(CrossingCase{"LongWithReturn", 24, 80, {}, 0.75},
                    CrossingCase{"ShortPassengers", 24, 80, {"-al"}, 0.75},
                    // The gate is cut at the right edge; the crossing's top
                    // rows lie above the screen for the short train.
                    CrossingCase{"NarrowLong", 17, 32, {}, 0.0},
                    CrossingCase{"NarrowShort", 17, 32, {"-l"}, 0.0},
                    CrossingCase{"LowShort", 11, 40, {"-l"}, 0.0},
                    // 3 * 47 / 10 is 14 where 3 * (47 / 10) would be 12.
                    CrossingCase{"WidthNotTimesTen", 20, 47, {}, 0.75}),
    [](const auto& info) { return std::string(info.param.name); });

// A flying run is the pass alone and has no crossing: every cell of every
// frame is the train's, its smoke's, or blank.
TEST(FlightRun, DrawsNoCrossingCell)
{
    for (const char* arg : {"-F", "-lF"}) {
        const auto setup = show_model::small_run(24, 80, {arg}, 0.75);
        const show_model::Checked r = show_model::run_checked(setup, show_model::everything);
        ASSERT_TRUE(r.run.ok()) << arg << ": " << r.run.summary();
        EXPECT_EQ(r.run.frames, run_model::frames_of(run_model::options_in({arg}), 24, 80)) << arg;
        EXPECT_EQ(r.bad_frames, 0u) << arg << ": " << r.first_fault;
    }
}

} // namespace

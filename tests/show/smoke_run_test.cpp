// Whole runs of the short train and of the long train's smoke: how many
// frames a pass lasts, and in every frame each cell of the trail — puffs and
// the blanks their erasers leave — where a step-by-step model of the trail
// puts it, wherever no train or crossing piece covers it. For the short
// train every cell it paints is held against its pictures too.

#include "show_model.hpp"

#include <gtest/gtest.h>

namespace {

struct SmokeCase {
    const char* name;
    int rows, cols;
    std::vector<std::string> args;
    friend void PrintTo(const SmokeCase& c, std::ostream* os) { *os << c.name; }
};

class SmokeRun : public testing::TestWithParam<SmokeCase> {};

TEST_P(SmokeRun, Puffs)
{
    const SmokeCase& c = GetParam();
    const auto setup = show_model::small_run(c.rows, c.cols, c.args);
    const run_model::Plan run = run_model::plan_of(setup);

    // The rows above the train hold nothing but smoke; elsewhere a puff is
    // checked where no later drawing covered it. Untouched cells must stay
    // blank, which catches a puff that was not erased.
    std::uint8_t mask = show_model::smoke | show_model::untouched;
    if (run.short_train)
        mask |= show_model::train;

    std::size_t frames_with_puffs = 0;
    const show_model::Checked r = show_model::run_checked(setup, mask, [&](const harness::Frame&, const show_model::Model& m) {
        bool seen = false;
        for (int row = 0; row < m.lines(); ++row)
            for (int col = 0; col < m.cols(); ++col)
                seen |= m.owner(row, col) == show_model::smoke && m.cell(row, col) != ' ';
        frames_with_puffs += seen;
    });
    ASSERT_TRUE(r.run.ok()) << r.run.summary();

    const std::uint64_t frames = run_model::frames_of(run, c.rows, c.cols);
    EXPECT_EQ(r.run.frames, frames);
    EXPECT_EQ(r.model_frames, frames);
    EXPECT_EQ(r.bad_frames, 0u) << r.first_fault;
    EXPECT_GT(frames_with_puffs, 20u) << "the trail should come into sight";
}

INSTANTIATE_TEST_SUITE_P(, SmokeRun,
    testing::Values(SmokeCase{"Short", 24, 80, {"-l"}},
                    SmokeCase{"ShortFlying", 24, 80, {"-lF"}},
                    SmokeCase{"ShortPassengers", 24, 80, {"-al"}},
                    SmokeCase{"ShortPassengersFlying", 24, 80, {"-alF"}},
                    SmokeCase{"LongFlying", 24, 80, {"-F"}},
                    SmokeCase{"Long", 24, 80, {}},
                    // Narrow and low: puffs rise off the top of the screen.
                    SmokeCase{"NarrowShort", 17, 32, {"-l"}},
                    SmokeCase{"Narrow_alF", 17, 32, {"-alF"}},
                    SmokeCase{"NarrowLongFlying", 17, 32, {"-F"}},
                    SmokeCase{"NarrowLong", 17, 32, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The program as `cmake --install` lays it out under /usr in a staging
// directory, run once through the whole-run harness: it must be the complete
// show, not merely a file in the right place.

#include "show_run.hpp"

#include <gtest/gtest.h>

namespace {

TEST(InstalledProgram, PlaysTheWholeShowWithAReturnTrain)
{
    harness::RunSpec setup;  // 80 x 24
    setup.program = RAILSHOW_STAGED_BINARY;
    setup.draws = {0.0, 0.75, 0.0};  // 10 cars, a return train, no pause
    const harness::RunResult run = harness::run_show(setup);

    ASSERT_TRUE(run.ok()) << run.summary();
    EXPECT_TRUE(run.entered_alt_screen);
    EXPECT_TRUE(run.left_alt_screen);
    EXPECT_TRUE(run.tty_restored());

    const std::uint64_t cols = 80;
    const std::uint64_t train_length = 88 * 10 + 516;
    const std::uint64_t closing = 117, interlude = 64, opening = 117;
    EXPECT_EQ(run.frames,
              closing + (cols + train_length - 4) + interlude + (cols + train_length + 1) + opening)
        << run.summary();
}

} // namespace

/*
 * Plays one run with -F and pins its exact frame count.
 */
#include "show_run.hpp"

#include <gtest/gtest.h>

TEST(WholeRun, FlightRunsTheFullPass)
{
    show::RunSpec spec;
    spec.args = {"-F"};
    const auto r = show::run_show(spec);
    ASSERT_TRUE(r.ok()) << r.summary();
    // The sum is 80 + 880 + 516 - 4 = 1472.
    EXPECT_EQ(r.frames, 80u + 88u * 10u + 516u - 4u);
}

// The program as it is installed, run once through the whole-run harness: it
// must be the complete show, not merely a file in the right place. Built
// twice, for the program that `cmake --install` lays out under /usr in a
// staging directory and for the one unpacked from the Debian package.

#include "run_model.hpp"
#include "show_run.hpp"

#include <gtest/gtest.h>

namespace {

TEST(InstalledProgram, PlaysWithReturn)
{
    const run_model::Plan with_return{.return_pass = true};  // 10 cars, no pause
    harness::RunSpec setup = run_model::setup_for(with_return, 24, 80);
    setup.program = RAILSHOW_INSTALLED_BINARY;
    const harness::RunResult run = harness::run_show(setup);

    ASSERT_TRUE(run.ok()) << run.summary();
    EXPECT_GT(run.end.alt_entries, 0);
    EXPECT_EQ(harness::not_given_back(run, 24), "");

    EXPECT_EQ(run.frames, run_model::frames_of(with_return, 24, 80)) << run.summary();
}

} // namespace

// The train's image refused: the program must give up before the show, with
// one line on standard error, a non-zero status and the terminal given back,
// whatever the screen's size and the number of cars.

#include "reliability.hpp"

#include <gtest/gtest.h>

namespace {

using run_model::Plan;

struct Case {
    const char* name;
    int rows, cols;
    const char* letters;
    int car_count;
};

class RefusedImage : public testing::TestWithParam<Case> {};

TEST_P(RefusedImage, Stops)
{
    const Case& c = GetParam();
    const Plan s = Plan::from_letters(c.letters, c.car_count);
    harness::RunSpec setup = run_model::setup_for(s, c.rows, c.cols);
    setup.fail_alloc = run_model::train_image_size(c.cols, c.car_count);
    const auto r = harness::run_show(setup);
    ASSERT_TRUE(r.completed) << r.summary().substr(0, 2000);
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(r.stderr_text, "railshow: not enough memory to compose the train\n");
    EXPECT_EQ(harness::not_given_back(r, c.rows), "");
}

INSTANTIATE_TEST_SUITE_P(, RefusedImage,
                         testing::Values(Case{"OneCell", 1, 1, "", 10}, Case{"Default", 24, 80, "a", 29},
                                         Case{"TenCars", 24, 80, "", 10}, Case{"ShortTrainToo", 24, 80, "l", 10},
                                         Case{"Flight", 13, 40, "F", 20},
                                         Case{"Largest", 300, 1000, "", 29}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Whole runs of the real railshow binary, frame by frame, on an emulated
// terminal: run order and lengths, the random draws and the seed, the pause
// after every frame, the long train's first and last frames and its climb in
// flight, and the passengers at its cab windows.

#include "run_model.hpp"
#include "show_model.hpp"
#include "show_run.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using harness::Frame;
using harness::Pos;
using harness::RunResult;
using harness::RunSpec;
using harness::Screen;

using run_model::flight_top;
using run_model::pass_length;

// Row i, column j of the three engines and tenders at the front of the long
// train (j < 246), drawn with engine picture p.
char locomotive_cell(int p, int i, int j)
{
    return run_model::long_train_row(10, p, i, false)[static_cast<std::size_t>(j)];
}

// A clean whole run of setup, seeded from its clock after three draws, that
// is the expected run: its pause after every frame and its length.
void expect_clean_run(const RunResult& r, const RunSpec& setup, const run_model::Plan& expected)
{
    ASSERT_TRUE(r.ok()) << r.summary();
    EXPECT_EQ(r.delays, std::vector<std::int64_t>{expected.frame_delay}) << "every frame pauses for frame_delay";
    EXPECT_EQ(r.drand48_calls, 3u);
    ASSERT_TRUE(r.seeded);
    EXPECT_EQ(r.seed[0], static_cast<unsigned short>(setup.time & 0xFFFF));
    EXPECT_EQ(harness::not_given_back(r, setup.rows), "");
    ASSERT_EQ(r.frames, run_model::frames_of(expected, setup.rows, setup.cols));
}

// Keeps copies of the screen at chosen frames; the rest go by.
struct Keep {
    std::map<std::uint64_t, Screen> frames;
    Screen last;

    explicit Keep(std::initializer_list<std::uint64_t> wanted)
    {
        for (auto i : wanted)
            frames[i];
    }
    harness::FrameCallback callback()
    {
        return [this](const Frame& f) {
            if (auto it = frames.find(f.index); it != frames.end())
                it->second = f.screen;
            last = f.screen;
        };
    }
    const Screen& at(std::uint64_t i) const { return frames.at(i); }
};

std::string blanks(int rows, int cols)
{
    std::string out;
    for (int r = 0; r < rows; ++r)
        // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
        out.append(r ? "\n" : "").append(static_cast<std::size_t>(cols), ' ');
    return out;
}

// ---------------------------------------------------------------- flight

struct FlightCase {
    int rows, cols;
    double d1, d3;
    std::int64_t time;
    int car_count;
    int frame_delay;
};

class FlightPass : public testing::TestWithParam<FlightCase> {};

// Without a crossing the run is the pass alone: its length, its pause, and
// its first frame (train column 0 in the last screen column) and last (no train).
TEST_P(FlightPass, WholePass)
{
    const FlightCase c = GetParam();
    RunSpec setup;
    setup.rows = c.rows;
    setup.cols = c.cols;
    setup.args = {"-F"};
    setup.draws = {c.d1, 0.9, c.d3};
    setup.time = c.time;
    Keep keep{0};
    const RunResult r = harness::run_show(setup, keep.callback());
    run_model::Plan expected = run_model::Plan::from_letters("F", c.car_count);
    expected.frame_delay = c.frame_delay;
    ASSERT_NO_FATAL_FAILURE(expect_clean_run(r, setup, expected));

    const int x = c.cols - 1;
    const int top = flight_top(c.rows, c.cols, x);
    const int p = (x + pass_length(c.car_count)) % 6;
    std::string column;
    for (int row = 0; row < c.rows; ++row) {
        const int i = row - top;
        // Appended in place, as in blanks().
        column.append(row ? "\n" : "").append(1, i >= 0 && i < 11 ? locomotive_cell(p, i, 0) : ' ');
    }
    const Screen& first = keep.at(0);
    EXPECT_EQ(first.rows(0, c.rows, x, 1), column);
    EXPECT_EQ(first.rows(0, c.rows, 0, x), blanks(c.rows, x));

    EXPECT_TRUE(keep.last.blank()) << keep.last.text();
}

INSTANTIATE_TEST_SUITE_P(, FlightPass,
                         testing::Values(FlightCase{24, 80, 0.0, 0.5, 1700000000, 10, 25000},
                                         FlightCase{24, 80, 0.99, 0.0, 0x7FFF1234, 29, 0},
                                         FlightCase{15, 42, 0.5, 0.99999, 5, 20, 49999},
                                         FlightCase{50, 200, 0.25, 0.2, 0xABCDE, 15, 10000}),
                         [](const auto& info) {
                             const FlightCase& c = info.param;
                             return std::to_string(c.rows) + "x" + std::to_string(c.cols) + "_" +
                                    std::to_string(c.car_count) + "cars";
                         });

struct EndCase {
    int rows, cols;
    const char* letters;
    int car_count;
};

class FlightEnd : public testing::TestWithParam<EndCase> {};

// A flight ends once nothing more can change on the screen. The real run
// matches the model cell for cell to its end; the model then plays the pass
// on to where it used to end, when the train's tail left by the left edge:
// none of the frames cut changes a cell, and of the frames kept, at most a
// second's worth (20 at the longest pause) end the run on a still screen.
TEST_P(FlightEnd, OnceStill)
{
    const EndCase c = GetParam();
    const run_model::Plan flight = run_model::Plan::from_letters(c.letters, c.car_count);
    RunSpec setup = run_model::setup_for(flight, c.rows, c.cols);
    const show_model::Checked r = show_model::run_checked(setup, show_model::everything);
    ASSERT_TRUE(r.run.ok()) << r.run.summary();
    EXPECT_EQ(r.run.frames, r.model_frames);
    EXPECT_EQ(r.bad_frames, 0u) << r.first_fault;

    run_model::Plan ground = flight;
    ground.flight = false;
    const int whole = run_model::first_pass_frames(ground, c.rows, c.cols);
    std::vector<run_model::Step> steps;
    for (int k = 0; k < whole; ++k)
        steps.push_back(run_model::Step{run_model::Stage::pass, 0, 0, c.cols - 1 - k, k});
    show_model::Model model(c.rows, c.cols, flight, steps);
    std::size_t last_change = 0;
    while (model.next())
        if (model.changed())
            last_change = model.index();
    EXPECT_LT(last_change, r.run.frames) << "a frame cut would have changed the screen";
    EXPECT_LE(r.run.frames - 1 - last_change, 20u) << "the screen stood still for the last frames";
    EXPECT_LT(r.run.frames, static_cast<std::uint64_t>(whole)) << "nothing was cut";
}

INSTANTIATE_TEST_SUITE_P(, FlightEnd,
                         testing::Values(EndCase{24, 80, "F", 10}, EndCase{24, 80, "aF", 29}, EndCase{15, 42, "F", 20},
                                         EndCase{50, 200, "aF", 15}, EndCase{3, 300, "F", 10},
                                         // The chimneys leave the smoke's reach long before
                                         // the train leaves through the top.
                                         EndCase{80, 20, "F", 10},
                                         // The short train leaves through the top only on a
                                         // wide, low screen; elsewhere by the left edge.
                                         EndCase{10, 200, "lF", 10}, EndCase{6, 60, "alF", 10}),
                         [](const auto& info) {
                             const EndCase& c = info.param;
                             return std::to_string(c.rows) + "x" + std::to_string(c.cols) + "_" + c.letters + "_" +
                                    std::to_string(c.car_count);
                         });

// The train starts at the bottom and climbs one row every 7 columns, 13
// columns around x = 0, until it leaves through the top.
TEST(FlightClimb, TopRowFollowsTheColumn)
{
    RunSpec setup;
    setup.args = {"-F"};
    struct Case {
        int x, top;
    };
    const Case cases[] = {{79, 14}, {77, 14}, {76, 13}, {6, 3}, {0, 3}, {-6, 3}, {-7, 2}, {-21, 0}, {-28, -1}};
    Keep keep{};
    for (const Case& c : cases)
        keep.frames[static_cast<std::uint64_t>(79 - c.x)];
    const RunResult r = harness::run_show(setup, keep.callback());
    ASSERT_TRUE(r.ok()) << r.summary();
    for (const Case& c : cases) {
        ASSERT_EQ(flight_top(24, 80, c.x), c.top);
        const Screen& s = keep.at(static_cast<std::uint64_t>(79 - c.x));
        // Nothing but smoke rises above the train and nothing stays below it,
        // so the lowest row drawn is the lowest the train paints there.
        const int p = (c.x + pass_length(10)) % 6;
        int lowest = -1;
        for (int i = 0; i < 11; ++i)
            for (int col = std::max(0, c.x); col < 80; ++col)
                if (locomotive_cell(p, i, col - c.x) != ' ')
                    lowest = i;
        ASSERT_GE(lowest, 0);
        EXPECT_EQ(s.last_nonblank_row() - lowest, c.top) << "x = " << c.x << "\n" << s.text();
    }
}

// ---------------------------------------------------------------- passengers

// The two cab windows of engine 1 are at x + 43 and x + 47, on the train's
// rows 2 and 3; a figure calls "Help!" with raised arms while its column / 12
// is even and shows only its head while it is odd, and the later figure
// covers the earlier one.
TEST(Passengers, WaveFromTheCabWindows)
{
    RunSpec setup;
    setup.args = {"-a"};
    const int top = 24 / 2 - 5;  // the long train's top row
    const int closing = run_model::CLOSING_FRAMES;
    struct Case {
        int x;
        int col;
        std::string upper, lower;  // from col, "?" where the train's window shows
    };
    const Case cases[] = {
        {5, 48, "HelpHelp!", "\\O/?\\O/"},  // columns 48 and 52: both calling
        {17, 60, "???????", "(O)?(O)"},       // columns 60 and 64: both heads only
        {25, 68, "????Help!", "(O)?\\O/"},    // column 68 a head, 72 calling
        {-44, 0, "???Help!", "???\\O/"},      // column -1 is left out whole; column 3 calls
    };
    Keep keep{};
    for (const Case& c : cases)
        keep.frames[static_cast<std::uint64_t>(closing + 79 - c.x)];
    const RunResult r = harness::run_show(setup, keep.callback());
    ASSERT_TRUE(r.ok()) << r.summary();
    for (const Case& c : cases) {
        const Screen& s = keep.at(static_cast<std::uint64_t>(closing + 79 - c.x));
        // Rows 0-6 of the engine are the same in every picture.
        auto expected = [&](std::string text, int picture_row) {
            for (std::size_t k = 0; k < text.size(); ++k)
                if (text[k] == '?')
                    text[k] = locomotive_cell(0, picture_row, c.col + static_cast<int>(k) - c.x);
            return text;
        };
        EXPECT_EQ(s.rows(top + 2, 1, c.col, static_cast<int>(c.upper.size())), expected(c.upper, 2))
            << "x = " << c.x << "\n" << s.text();
        EXPECT_EQ(s.rows(top + 3, 1, c.col, static_cast<int>(c.lower.size())), expected(c.lower, 3))
            << "x = " << c.x << "\n" << s.text();
    }
}

// ---------------------------------------------------------------- run order

struct OrderCase {
    const char* name;
    std::vector<std::string> args;
    double d2;
    bool return_pass;
};

class RunOrder : public testing::TestWithParam<OrderCase> {};

// Closing scene, first pass, the return pass only for the long train when
// return_draw > 0.5 (strictly), opening scene.
TEST_P(RunOrder, Plays)
{
    const OrderCase c = GetParam();
    RunSpec setup;
    setup.args = c.args;
    setup.draws = {0.0, c.d2, 0.1};
    const RunResult r = harness::run_show(setup);
    run_model::Plan expected = run_model::options_in(c.args);
    expected.return_pass = c.return_pass;
    expected.frame_delay = 5000;
    expect_clean_run(r, setup, expected);
}

INSTANTIATE_TEST_SUITE_P(, RunOrder,
                         testing::Values(OrderCase{"NoReturn", {}, 0.25, false},
                                         OrderCase{"ExactlyHalfChance", {}, 0.5, false},
                                         OrderCase{"Return", {}, 0.75, true},
                                         OrderCase{"ShortNeverReturns", {"-l"}, 0.75, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "curses_screen.hpp"
#include "expected_screen.hpp"

#include "run/run_state.hpp"
#include "screen/placement.hpp"
#include "screen/smoke.hpp"
#include "trains/long_train_pictures.hpp"
#include "trains/return_train.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The engine picture shown as the return train's picture p, p being
// (x + pass_length) mod 6: with x rising the wheels turn through 0, 5, 4, ...
constexpr int SHOWN_ENGINE[6] = {0, 5, 4, 3, 2, 1};

int engine_of(int x)
{
    return SHOWN_ENGINE[(x + run.pass_length) % 6];
}

std::string mirrored(std::string_view text)
{
    std::string out(text.rbegin(), text.rend());
    std::transform(out.begin(), out.end(), out.begin(), mirror_char);
    return out;
}

int span_length()
{
    return 88 * run.car_count + 247;
}

// Row i of the return train as the screen reads it, left to right, from the
// rear column x - 88 car_count - 246 to the front x: every element mirrored
// leftwards from its leading column, in drawing order, the numbers on top.
std::string train_span(int engine, int i)
{
    const auto r = static_cast<std::size_t>(i);
    const int front = span_length() - 1;
    std::string span(static_cast<std::size_t>(span_length()), '#');
    // An element that leads `behind` columns left of the front.
    const auto mirror_at = [&](int behind, std::string_view text) {
        for (int k = 0; k < static_cast<int>(text.size()); ++k)
            span[static_cast<std::size_t>(front - behind - k)] = mirror_char(text[static_cast<std::size_t>(k)]);
    };
    const auto number_at = [&](int behind, int number) {
        const std::string digits = std::to_string(number);
        span.replace(static_cast<std::size_t>(front - behind), digits.size(), digits);
    };
    for (int n = 0; n < 3; ++n) {
        mirror_at(82 * n, ENGINE_PICTURES[static_cast<std::size_t>(engine)][r]);
        mirror_at(82 * n + 53, TENDER_PICTURE[r]);
    }
    for (int j = 0; j <= run.car_count - 2; ++j) {
        mirror_at(246 + 88 * j, CAR_PICTURE[r]);
        if (i == 3)
            number_at(255 + 88 * j, j + 1);
    }
    mirror_at(88 * run.car_count + 158, TAIL_CAR_PICTURE[r]);
    if (i == 3)
        number_at(88 * run.car_count + 167, run.car_count);
    return span;
}

// The return train's frames on the expected screen.
struct Expected : ExpectedScreen {
    using ExpectedScreen::ExpectedScreen;

    // A frame at x; `behind` is what lies left of the rear (what earlier
    // frames left there), 0 to keep the rows as they are.
    void train(int top, int x, char behind = 0)
    {
        const int rear = x - span_length() + 1;
        for (int i = 0; i < 11; ++i) {
            put(top + i, rear, train_span(engine_of(x), i));
            if (behind != 0 && rear > 0)
                put(top + i, 0, std::string(static_cast<std::size_t>(rear), behind));
        }
    }

    void passengers(int row, int x)
    {
        for (int behind : {45, 49, 127, 131, 209, 213})
            passenger(row, x - behind);
    }
};

// An 80 x 24 screen filled with '.', ten cars; the train's rows are 7..17.
class ReturnTrain : public ::testing::Test {
protected:
    CursesScreen screen{24, 80};
    static constexpr int TOP = 7;

    void SetUp() override { screen.fill('.'); }

    std::string whole() const { return screen.rows(0, 24, 0, 80); }
};

TEST_F(ReturnTrain, FirstFrameFrontOnly)
{
    run.opt_passengers = true;
    EXPECT_EQ(return_train_frame(0), Pass::goes_on);
    // No number, no passenger, no smoke: all of them lie left of column 0.
    Expected expected('.');
    for (int i = 0; i < 11; ++i)
        expected.put(TOP + i, 0, std::string(1, mirror_char(ENGINE_PICTURES[static_cast<std::size_t>(engine_of(0))][static_cast<std::size_t>(i)][0])));
    EXPECT_EQ(whole(), expected.text());
    EXPECT_EQ(reverse_trail.count, 0);
}

TEST_F(ReturnTrain, RowsAreMirrorImages)
{
    const int x = 70;  // engine 1 whole on the screen, tender 1 behind it
    return_train_frame(x);
    const LongTrainPicture& engine = ENGINE_PICTURES[static_cast<std::size_t>(engine_of(x))];
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const std::string shown = screen.row(TOP + static_cast<int>(i));
        EXPECT_EQ(shown.substr(18, 53), mirrored(engine[i].substr(0, 53)));
        // The engine's 54th column lies under the tender's first.
        EXPECT_EQ(shown[17], mirror_char(TENDER_PICTURE[i][0]));
        EXPECT_EQ(shown.substr(0, 18), mirrored(TENDER_PICTURE[i]).substr(11));
        EXPECT_EQ(shown.substr(71), std::string(9, '.'));
    }
}

TEST_F(ReturnTrain, WheelsTurnInOrder)
{
    // Identify the picture drawn from its running gear, rows 7-9.
    const auto gear = [](int picture) {
        std::string rows;
        for (std::size_t i = 7; i <= 9; ++i)
            rows += mirrored(ENGINE_PICTURES[static_cast<std::size_t>(picture)][i].substr(0, 53)) + "\n";
        return rows;
    };
    for (int x = 60; x < 72; ++x) {
        return_train_frame(x);
        std::string shown;
        for (int i = 7; i <= 9; ++i)
            shown += screen.rows(TOP + i, 1, x - 52, 53) + "\n";
        int picture = -1;
        for (int p = 0; p < 6; ++p)
            if (shown == gear(p))
                picture = p;
        EXPECT_EQ(picture, SHOWN_ENGINE[(x + run.pass_length) % 6]) << "x " << x;
    }
}

TEST_F(ReturnTrain, FramesAtEdgesAndEnd)
{
    struct Case {
        int x;
        Pass result;
        bool blank;  // the whole screen stays as it was
        const char* what;
    };
    const Case cases[] = {
        {79, Pass::goes_on, false, "front in the last column"},
        {80, Pass::goes_on, false, "front cut at the right edge"},
        {300, Pass::goes_on, false, "car 1's number, one digit"},
        {1046, Pass::goes_on, false, "tail number cut at the left edge"},
        {1126, Pass::goes_on, false, "tail number cut at the right edge"},
        {80 + 88 * 10 + 245, Pass::goes_on, false, "rear in the last column"},
        {80 + 88 * 10 + 246, Pass::goes_on, true, "rear gone"},
        {80 + 1396, Pass::goes_on, true, "last frame"},
        {80 + 1396 + 1, Pass::over, true, "the pass is over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << ": " << c.what);
        screen.fill('.');
        reset_run_state();
        EXPECT_EQ(return_train_frame(c.x), c.result);
        Expected expected('.');
        if (c.result == Pass::goes_on)
            expected.train(TOP, c.x);
        EXPECT_EQ(screen.rows(TOP, 11, 0, 80), expected.text(TOP, 11));
        if (c.blank) {
            EXPECT_EQ(whole(), Expected('.').text());
        }
    }

    // The same cases, as they read on the screen.
    const auto frame = [&](int x) {
        screen.fill('.');
        reset_run_state();
        return_train_frame(x);
    };
    const auto one = [](char c) { return std::string(1, c); };
    frame(79);
    EXPECT_EQ(screen.cell(TOP, 79), mirror_char(ENGINE_PICTURES[static_cast<std::size_t>(engine_of(79))][0][0]));
    frame(80);
    EXPECT_EQ(screen.cell(TOP, 79), mirror_char(ENGINE_PICTURES[static_cast<std::size_t>(engine_of(80))][0][1]));
    frame(300);  // car 1 leads at 54; its number 9 columns left of that
    // Strings of two chars: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
    EXPECT_EQ(screen.rows(TOP + 3, 1, 45, 2), (std::string{'1', mirror_char(CAR_PICTURE[3][8])}));
    frame(1046);  // "10" would start at -1
    EXPECT_EQ(screen.rows(TOP + 3, 1, 0, 2), (std::string{'0', mirror_char(TAIL_CAR_PICTURE[3][7])}));
    frame(1126);  // "10" starts at 79
    EXPECT_EQ(screen.rows(TOP + 3, 1, 78, 2), one(mirror_char(TAIL_CAR_PICTURE[3][10])) + "1");
    frame(80 + 88 * 10 + 245);  // nothing but the tail's last column
    Expected rear('.');
    for (std::size_t i = 0; i < 11; ++i)
        rear.put(TOP + static_cast<int>(i), 79, one(mirror_char(TAIL_CAR_PICTURE[i][88])));
    EXPECT_EQ(whole(), rear.text());
}

TEST_F(ReturnTrain, PassengersLeftToRight)
{
    run.opt_passengers = true;
    const int x = 100;  // engine 1's figures at 55 and 51, the rest left of 0
    return_train_frame(x);
    Expected expected('.');
    expected.train(TOP, x);
    expected.passengers(TOP + 2, x);
    EXPECT_EQ(screen.rows(TOP, 11, 0, 80), expected.text(TOP, 11));
    EXPECT_EQ(screen.rows(TOP + 2, 2, 51, 5).substr(0, 9), "Help!\n\\O/");
}

TEST_F(ReturnTrain, PassLeavesNothingBehind)
{
    // Nothing clears the screen: each frame must cover the last one, the
    // tail's blank column wiping the cell the rear has just left.
    run.opt_passengers = true;
    int frames = 0;
    for (int x = 0; return_train_frame(x) == Pass::goes_on; ++x) {
        ++frames;
        Expected expected('.');
        expected.train(TOP, x, ' ');
        expected.passengers(TOP + 2, x);
        ASSERT_EQ(screen.rows(TOP, 11, 0, 80), expected.text(TOP, 11)) << "x " << x;
        ASSERT_EQ(screen.rows(TOP + 11, 6, 0, 80), Expected('.').text(TOP + 11, 6)) << "x " << x;
    }
    EXPECT_EQ(frames, 80 + run.pass_length + 1);
}

} // namespace

#include "curses_screen.hpp"
#include "expected_screen.hpp"
#include "run_model.hpp"

#include "run/run_state.hpp"
#include "screen/smoke.hpp"
#include "trains/long_train.hpp"
#include "trains/long_train_pictures.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

void set_cars(int cars)
{
    run.car_count = cars;
    run.pass_length = run_model::pass_length(cars);
}

int line_length()
{
    return run_model::train_width(run.car_count);
}

// Row i of the train line with engine picture p, each piece put at the train
// column the layout gives it, then the car numbers in column 8 of each car.
std::string train_line(int p, int i)
{
    const auto r = static_cast<std::size_t>(i);
    std::string line(static_cast<std::size_t>(line_length()), '#');
    const auto put = [&line](int at, std::string_view text) {
        line.replace(static_cast<std::size_t>(at), text.size(), text);
    };
    for (int first : {0, 82, 164})
        put(first, ENGINE_PICTURES[static_cast<std::size_t>(p)][r].substr(0, 53));
    for (int first : {53, 135, 217})
        put(first, TENDER_PICTURE[r]);
    for (int k = 1; k < run.car_count; ++k)
        put(246 + 88 * (k - 1), CAR_PICTURE[r]);
    put(88 * run.car_count + 158, TAIL_CAR_PICTURE[r]);
    if (i == 3) {
        for (int k = 1; k <= run.car_count; ++k)
            put(246 + 88 * (k - 1) + 8, std::to_string(k));
    }
    return line;
}

int frame_of(int x)
{
    return (x + run.pass_length) % 6;
}

// The long train's frames on the expected screen.
struct Expected : ExpectedScreen {
    using ExpectedScreen::ExpectedScreen;

    // A frame at x: blanks left of the front, then the train; where the
    // train has ended the row keeps what it held.
    void train(int top, int x)
    {
        for (int i = 0; i < 11; ++i) {
            std::string* line = at(top + i);
            if (line == nullptr)
                continue;
            const std::string text = train_line(frame_of(x), i);
            for (int s = 0; s < COLS; ++s) {
                const int j = s - x;
                if (j < 0)
                    (*line)[static_cast<std::size_t>(s)] = ' ';
                else if (j < static_cast<int>(text.size()))
                    (*line)[static_cast<std::size_t>(s)] = text[static_cast<std::size_t>(j)];
            }
        }
    }

    void passengers(int top, int x)
    {
        for (int col : {43, 47, 125, 129, 207, 211})
            passenger(top + 2, x + col);
    }
};

TEST(LongTrainImage, RowsFromPictures)
{
    struct Case {
        int cars;
        int cols;
        int line;  // the train line's length
    };
    for (const Case c : {Case{10, 80, 1127}, Case{29, 131, 2799}}) {
        SCOPED_TRACE(::testing::Message() << c.cars << " cars, " << c.cols << " columns");
        CursesScreen screen{24, c.cols};
        set_cars(c.cars);
        const TrainImage image = build_train_image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image.width(), c.cols);
        EXPECT_EQ(image.row_length(), c.cols + c.line);
        for (int p = 0; p < 6; ++p) {
            for (int i = 0; i < 11; ++i) {
                SCOPED_TRACE(::testing::Message() << "frame " << p << " row " << i);
                EXPECT_EQ(std::string(image.row(p, i)), std::string(static_cast<std::size_t>(c.cols), ' ') + train_line(p, i));
                // The wheel positions differ in the running gear alone.
                if (i < 7 || i > 9) {
                    EXPECT_STREQ(image.row(p, i), image.row(0, i));
                }
            }
        }

        // The number places as they read: one digit leaves the picture's
        // own column 9, two digits fill both columns.
        const std::string numbers = image.row(2, 3);
        const auto place = [&](int car) { return numbers.substr(static_cast<std::size_t>(c.cols + 254 + 88 * (car - 1)), 2); };
        const std::string after_digit(1, CAR_PICTURE[3][9]);
        EXPECT_EQ(place(1), "1" + after_digit);
        EXPECT_EQ(place(9), "9" + after_digit);
        EXPECT_EQ(place(c.cars), std::to_string(c.cars));  // the tail car
        if (c.cars > 10) {
            EXPECT_EQ(place(10), "10");
        }
    }
}

// An 80 x 24 screen filled with '.', so that every painted blank shows; ten
// cars, the train's top row at 7.
class LongTrainFrame : public ::testing::Test {
protected:
    CursesScreen screen{24, 80};
    TrainImage image;
    static constexpr int TOP = 7;

    void SetUp() override
    {
        image = build_train_image();
        ASSERT_TRUE(image);
        screen.fill('.');
    }
};

TEST_F(LongTrainFrame, FrontInLastColumn)
{
    run.opt_passengers = true;  // all six figures are right of the screen yet
    EXPECT_EQ(long_train_frame(79, image), Pass::goes_on);
    Expected expected('.');
    for (int i = 0; i < 11; ++i)
        *expected.at(TOP + i) = std::string(79, ' ') + ENGINE_PICTURES[static_cast<std::size_t>(frame_of(79))][static_cast<std::size_t>(i)][0];
    EXPECT_EQ(screen.rows(0, 24, 0, 80), expected.text());
}

TEST_F(LongTrainFrame, OffLeftVanishes)
{
    run.opt_passengers = true;
    EXPECT_EQ(long_train_frame(-44, image), Pass::goes_on);
    // x + 43 = -1 is skipped, not cut; x + 47 = 3 calls "Help!".
    Expected expected('.');
    expected.train(TOP, -44);
    expected.put(TOP + 2, 3, "Help!");
    expected.put(TOP + 3, 3, "\\O/");
    EXPECT_EQ(screen.rows(TOP, 11, 0, 80), expected.text(TOP, 11));
    EXPECT_EQ(screen.rows(TOP + 2, 1, 3, 5), "Help!");
}

TEST(LongTrainFrames, TopRowAndSkippedRows)
{
    struct Case {
        int lines;
        bool flight;
        int x;
        int top;
    };
    const Case cases[] = {
        {24, 1, 79, 14},  // the first frame starts at the bottom
        {24, 1, 6, 3},  // x / 7 is 0 for 13 frames around x = 0
        {24, 1, 0, 3},
        {24, 1, -6, 3},
        {24, 1, -8, 2},
        {24, 1, -21, 0},
        {24, 1, -28, -1},  // picture row 0 is above the screen
        {9, 0, 10, -1},    // too few rows for the whole train
        {4, 0, 10, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, flight " << c.flight << ", x " << c.x);
        CursesScreen screen{c.lines, 80};
        run.opt_flight = c.flight;
        const TrainImage image = build_train_image();
        screen.fill('.');
        EXPECT_EQ(long_train_frame(c.x, image), Pass::goes_on);
        Expected expected('.');
        expected.train(c.top, c.x);
        EXPECT_EQ(screen.rows(0, c.lines, 0, 80), expected.text());
    }
}

TEST(LongTrainPass, EndsWithEmptyFrame)
{
    // Wide enough that the third chimney of the ending call, x + 169 = -1224,
    // would pass the smoke's column test.
    CursesScreen screen{24, 1300};
    const TrainImage image = build_train_image();
    screen.fill('.');
    const std::string untouched = screen.rows(0, 24, 0, 1300);

    EXPECT_EQ(long_train_frame(4 - run.pass_length, image), Pass::goes_on);
    EXPECT_EQ(screen.rows(0, 24, 0, 1300), untouched);
    EXPECT_EQ(long_train_frame(3 - run.pass_length, image), Pass::over);
    EXPECT_EQ(screen.rows(0, 24, 0, 1300), untouched);
    EXPECT_EQ(forward_trail.count, 0);
}

TEST_F(LongTrainFrame, LeavesNothing)
{
    // Every frame must wipe the last one: the tail's blank column takes the
    // cell the train has just left, the rows take the previous passengers.
    run.opt_passengers = true;
    int frames = 0;
    for (int x = 79; long_train_frame(x, image) == Pass::goes_on; --x) {
        ++frames;
        Expected expected(' ');
        expected.train(TOP, x);
        expected.passengers(TOP, x);
        ASSERT_EQ(screen.rows(TOP, 11, 0, 80), expected.text(TOP, 11)) << "x " << x;
        ASSERT_EQ(screen.rows(TOP + 11, 24 - TOP - 11, 0, 80), Expected('.').text(TOP + 11, 24 - TOP - 11)) << "x " << x;
    }
    EXPECT_EQ(frames, 80 + run.pass_length - 4);
}

// The train must stand where it would have stood, train column j at screen
// column x + j, and nothing of it left of x.
void expect_train_in_place(const CursesScreen& screen, int top, int x)
{
    for (int i = 0; i < 11; ++i) {
        const std::string line = train_line(frame_of(x), i);
        const std::string shown = screen.row(top + i);
        std::string expected = shown;
        for (int s = 0; s < COLS; ++s) {
            const int j = s - x;
            if (j < 0 && shown[static_cast<std::size_t>(s)] != '.')
                expected[static_cast<std::size_t>(s)] = ' ';
            else if (j >= 0 && j < static_cast<int>(line.size()))
                expected[static_cast<std::size_t>(s)] = line[static_cast<std::size_t>(j)];
        }
        ASSERT_EQ(shown, expected) << "x " << x << " row " << i << " on " << COLS << " columns";
    }
}

TEST(LongTrainPass, ResizeKeepsPlace)
{
    // The image keeps the width it was built with; the screen changes under
    // it, before the pass or during it, to fewer and to more columns.
    struct Case {
        int built;     // columns when the image is built
        int start;     // columns when the pass starts at x = start - 1
        int resize_x;  // the frame before which the screen changes again
        int later;     // columns from then on
    };
    const Case cases[] = {
        {80, 80, 40, 50},
        {80, 50, -600, 200},
        {80, 200, 100, 30},  // the front right of the image's width
        {80, 200, -1300, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "built " << c.built << ", start " << c.start << ", " << c.later << " from x " << c.resize_x);
        CursesScreen screen{24, c.built};
        const TrainImage image = build_train_image();
        resize_term(24, c.start);
        screen.fill('.');
        int x = c.start - 1;
        for (; x >= 3 - run.pass_length; --x) {
            if (x == c.resize_x)
                resize_term(24, c.later);
            if (long_train_frame(x, image) == Pass::over)
                break;
            expect_train_in_place(screen, 7, x);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_EQ(x, 3 - run.pass_length);  // the pass ran to its end
    }
}

} // namespace

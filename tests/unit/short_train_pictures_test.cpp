#include "trains/short_train_pictures.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view ROD = "o========o";  // crank pin, rod, crank pin
constexpr std::string_view WHEEL_TOP = "/ \\";
constexpr std::string_view WHEEL_BOTTOM = "\\_/";
constexpr std::string_view CAR_WHEEL = "(o)";
constexpr std::size_t DRIVING_WHEELS[] = {5, 14};

std::string_view cells(const ShortTrainPicture& picture, std::size_t row, std::size_t col, std::size_t width)
{
    return picture[row].substr(col, width);
}

// A row holding nothing but the given wheels.
std::string wheels_only(std::size_t first, std::size_t second)
{
    std::string row(21, ' ');
    row.replace(first, 3, CAR_WHEEL);
    row.replace(second, 3, CAR_WHEEL);
    return row;
}

TEST(ShortEngine, RodTurnsTheWheels)
{
    struct Case {
        std::size_t picture;
        std::size_t rod_row;
        std::size_t pin;  // the left crank pin's column
    };
    const Case cases[] = {{0, 4, 5}, {1, 4, 6}, {2, 4, 7}, {3, 5, 7}, {4, 5, 6}, {5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "picture " << c.picture);
        const ShortTrainPicture& picture = SHORT_ENGINE_PICTURES[c.picture];
        const std::size_t wheel_row = c.rod_row == 4 ? 5 : 4;
        const std::string_view wheel_half = c.rod_row == 4 ? WHEEL_BOTTOM : WHEEL_TOP;
        const std::string_view hidden_half = c.rod_row == 4 ? WHEEL_TOP : WHEEL_BOTTOM;
        const auto off_rod = [&c](std::size_t col) { return col < c.pin || col >= c.pin + ROD.size(); };

        EXPECT_EQ(cells(picture, c.rod_row, c.pin, ROD.size()), ROD);
        for (std::size_t wheel : DRIVING_WHEELS) {
            EXPECT_EQ(cells(picture, wheel_row, wheel, 3), wheel_half) << "wheel at " << wheel;
            // The rod passes in front of the other halves; what it leaves free
            // still shows them.
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t col = wheel + k;
                if (off_rod(col)) {
                    EXPECT_EQ(picture[c.rod_row][col], hidden_half[k]) << "column " << col;
                }
            }
        }
        // No rod piece strays from between the pins.
        for (std::size_t row : {4u, 5u}) {
            for (std::size_t col = 5; col <= 16; ++col) {
                if (row != c.rod_row || off_rod(col)) {
                    EXPECT_EQ(std::string_view("o=").find(picture[row][col]), std::string_view::npos)
                        << "row " << row << " column " << col;
                }
            }
        }
    }
}

TEST(ShortEngine, EachPictureOwnGear)
{
    // The rest of the engine is the same in all six, checked where the
    // pictures are defined.
    for (std::size_t a = 0; a < 6; ++a) {
        for (std::size_t b = a + 1; b < 6; ++b) {
            const bool same_gear = SHORT_ENGINE_PICTURES[a][4] == SHORT_ENGINE_PICTURES[b][4]
                && SHORT_ENGINE_PICTURES[a][5] == SHORT_ENGINE_PICTURES[b][5];
            EXPECT_FALSE(same_gear) << "pictures " << a << " and " << b;
        }
    }
}

TEST(ShortEngine, BodyAnchors)
{
    const ShortTrainPicture& engine = SHORT_ENGINE_PICTURES[0];

    // The chimney stands alone above the boiler, right under the first puff.
    for (std::size_t row : {0u, 1u})
        EXPECT_EQ(cells(engine, row, 5, 2).find(' '), std::string_view::npos) << "row " << row;
    EXPECT_EQ(cells(engine, 0, 0, 5), "     ");
    EXPECT_EQ(cells(engine, 0, 7, 6), "      ");

    EXPECT_EQ(cells(engine, 0, 12, 8), " _______") << "cab roof";

    // The cab window: frame in rows 1-3 around columns 14-16, open in row 2
    // where the passenger's head goes; the calling passenger's row 1 fits
    // between the cab's walls.
    EXPECT_EQ(cells(engine, 1, 13, 7), "|___  |");
    EXPECT_EQ(cells(engine, 2, 13, 5), "|   |");
    EXPECT_EQ(cells(engine, 3, 13, 5), "|___|");

    for (std::size_t g = 0; g < 6; ++g)
        EXPECT_EQ(cells(SHORT_ENGINE_PICTURES[g], 5, 0, 4).find(' '), std::string_view::npos)
            << "front guard, picture " << g;
}

TEST(CoalCar, CoalHeapedInTheBunker)
{
    const ShortTrainPicture& coal_car = COAL_CAR_PICTURE;
    for (std::size_t row = 0; row < 7; ++row) {
        const bool coal_row = row == 1 || row == 2;
        EXPECT_EQ(coal_car[row].find('#') != std::string_view::npos, coal_row) << "row " << row;
    }
    // A heap: narrower on top, and over the middle of the pile below.
    EXPECT_GT(coal_car[1].find_first_of('#'), coal_car[2].find_first_of('#'));
    EXPECT_LT(coal_car[1].find_last_of('#'), coal_car[2].find_last_of('#'));
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_NE(coal_car[row].find_first_not_of(' '), std::string_view::npos) << "bunker row " << row;
}

TEST(ShortCar, RoofAndWindows)
{
    const ShortTrainPicture& car = SHORT_CAR_PICTURE;
    EXPECT_EQ(cells(car, 0, 0, 20).find(' '), std::string_view::npos) << "roof";
    // Four arched windows, with wall between them; figures stand in the first
    // and third (car columns 3 and 11).
    for (std::size_t col : {3u, 7u, 11u, 15u}) {
        SCOPED_TRACE(::testing::Message() << "window at " << col);
        EXPECT_EQ(cells(car, 1, col - 1, 5), " .-. ");
        EXPECT_EQ(cells(car, 2, col - 1, 5), " |_| ");
    }
}

TEST(Vehicles, WheelsStandAloneInRowFive)
{
    struct Case {
        const char* name;
        const ShortTrainPicture& picture;
        std::size_t first;
        std::size_t second;
    };
    const Case cases[] = {
        {"coal car", COAL_CAR_PICTURE, 3, 13},
        {"car", SHORT_CAR_PICTURE, 3, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.picture[5], wheels_only(c.first, c.second)) << c.name;
}

TEST(Vehicles, BuffersMeetAcrossTheGap)
{
    // Vehicles stand 21 columns apart, so column 19 of one faces column 0 of
    // the next across the blank column 20.
    struct Case {
        const char* name;
        const ShortTrainPicture& front;
        const ShortTrainPicture& rear;
    };
    const Case cases[] = {
        {"engine and coal car", SHORT_ENGINE_PICTURES[0], COAL_CAR_PICTURE},
        {"coal car and car", COAL_CAR_PICTURE, SHORT_CAR_PICTURE},
        {"car and car", SHORT_CAR_PICTURE, SHORT_CAR_PICTURE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.front[4][19], '=') << c.name;
        EXPECT_EQ(c.rear[4][0], '=') << c.name;
    }
}

} // namespace

#pragma once

#include <array>
#include <string_view>

using ShortTrainPicture = std::array<std::string_view, 7>;  // 7 rows x 21 columns

// The pictures are laid out as drawn, row under row.
// clang-format off
// The engine above its running gear: the same in every picture.
inline constexpr std::array<std::string_view, 4> SHORT_ENGINE_BODY{
    "     []      _______ ",
    "  ___||__()__|___  | ",
    " /  -------  |   | | ",
    "|____________|___|_| ",
};

// An engine picture: the body, one crank position of the running gear (rows
// 4-5), and the blank bottom row.
constexpr ShortTrainPicture short_engine_picture(std::string_view upper, std::string_view lower)
{
    return {SHORT_ENGINE_BODY[0], SHORT_ENGINE_BODY[1], SHORT_ENGINE_BODY[2], SHORT_ENGINE_BODY[3],
            upper, lower, "                     "};
}

// The engine, one picture per crank position: the coupling rod rides the
// wheel tops, then their bottoms.
inline constexpr std::array<ShortTrainPicture, 6> SHORT_ENGINE_PICTURES{
    // 0: the rod along the wheel tops, its left pin in column 5
    short_engine_picture("=|   o========o \\  = ",
                         "//// \\_/      \\_/    "),
    // 1: the rod along the wheel tops, its left pin in column 6
    short_engine_picture("=|   /o========o\\  = ",
                         "//// \\_/      \\_/    "),
    // 2: the rod along the wheel tops, its left pin in column 7
    short_engine_picture("=|   / o========o  = ",
                         "//// \\_/      \\_/    "),
    // 3: the rod along the wheel bottoms, its left pin in column 7
    short_engine_picture("=|   / \\      / \\  = ",
                         "//// \\_o========o    "),
    // 4: the rod along the wheel bottoms, its left pin in column 6
    short_engine_picture("=|   / \\      / \\  = ",
                         "//// \\o========o/    "),
    // 5: the rod along the wheel bottoms, its left pin in column 5
    short_engine_picture("=|   / \\      / \\  = ",
                         "//// o========o_/    "),
};

// An open hopper wagon heaped with coal.
inline constexpr ShortTrainPicture COAL_CAR_PICTURE{
    " _________________   ",
    " \\  .#########.  /   ",
    "  \\#############/    ",
    "   \\___________/     ",
    "=---|_________|----= ",
    "   (o)       (o)     ",
    "                     ",
};

// A passenger car with four arched windows.
inline constexpr ShortTrainPicture SHORT_CAR_PICTURE{
    ".------------------. ",
    "|  .-. .-. .-. .-. | ",
    "|  |_| |_| |_| |_| | ",
    "|                  | ",
    "=__________________= ",
    "   (o)        (o)    ",
    "                     ",
};
// clang-format on

// Every row is 21 printable characters wide.
static_assert([] {
    auto fits = [](const ShortTrainPicture& picture) {
        for (std::string_view row : picture) {
            if (row.size() != 21)
                return false;
            for (char c : row)
                if (c < ' ' || c > '~')
                    return false;
        }
        return true;
    };
    for (const ShortTrainPicture& picture : SHORT_ENGINE_PICTURES)
        if (!fits(picture))
            return false;
    return fits(COAL_CAR_PICTURE) && fits(SHORT_CAR_PICTURE);
}());

// The screen is never cleared: the blank column 20 of each vehicle covers the
// cell its last column took a frame before, and the blank row 6 covers the
// wheels' old row when the train climbs.
static_assert([] {
    auto wipes = [](const ShortTrainPicture& picture) {
        for (std::string_view row : picture)
            if (row.size() < 21 || row[20] != ' ')
                return false;
        return picture[6] == "                     ";
    };
    for (const ShortTrainPicture& picture : SHORT_ENGINE_PICTURES)
        if (!wipes(picture))
            return false;
    return wipes(COAL_CAR_PICTURE) && wipes(SHORT_CAR_PICTURE);
}());


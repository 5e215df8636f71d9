#pragma once

#include <array>
#include <string_view>

using ShortTrainPicture = std::array<std::string_view, 7>;  // 7 rows x 21 columns

// The engine, one picture per crank position; only the running gear (rows 4-5)
// moves: the coupling rod rides the wheel tops, then their bottoms.
inline constexpr std::array<ShortTrainPicture, 6> SHORT_ENGINE_PICTURES{{
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   o========o \\  = ",
        "//// \\_/      \\_/    ",
        "                     ",
    }},
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   /o========o\\  = ",
        "//// \\_/      \\_/    ",
        "                     ",
    }},
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   / o========o  = ",
        "//// \\_/      \\_/    ",
        "                     ",
    }},
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   / \\      / \\  = ",
        "//// \\_o========o    ",
        "                     ",
    }},
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   / \\      / \\  = ",
        "//// \\o========o/    ",
        "                     ",
    }},
    {{
        "     []      _______ ",
        "  ___||__()__|___  | ",
        " /  -------  |   | | ",
        "|____________|___|_| ",
        "=|   / \\      / \\  = ",
        "//// o========o_/    ",
        "                     ",
    }},
}};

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

// The engine moves only its running gear.
static_assert([] {
    constexpr std::array<std::size_t, 5> still_rows{0, 1, 2, 3, 6};
    for (const ShortTrainPicture& picture : SHORT_ENGINE_PICTURES)
        for (std::size_t row : still_rows)
            if (picture[row] != SHORT_ENGINE_PICTURES[0][row])
                return false;
    return true;
}());

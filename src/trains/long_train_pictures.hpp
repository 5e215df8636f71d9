#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The long train's four pictures. The train faces left: column 0 is the front.
// Every row is stored with its blanks, since a drawn row covers what lies
// beneath it.
using LongTrainPicture = std::array<std::string_view, 11>;   // 11 rows

// The pictures are laid out as drawn, row under row.
// clang-format off
// The engine above its running gear: the same in every wheel position.
inline constexpr std::array<std::string_view, 7> ENGINE_BODY{
    "      ____            ____       _       ____________ ",
    "  []__|  |___________/    \\_____(_)______|__________| ",
    "  /     ||                                |   |   | | ",
    " |      ||   o---------------------o      |   |   | | ",
    " |      ||                                |___|___| | ",
    "  \\_____||________________________________|         | ",
    " |________________________________________|_________| ",
};

// An engine picture: the body, one wheel position of the running gear (rows
// 7-9), and the blank bottom row.
constexpr LongTrainPicture engine_picture(std::string_view top, std::string_view spokes, std::string_view bottom)
{
    return {ENGINE_BODY[0], ENGINE_BODY[1], ENGINE_BODY[2], ENGINE_BODY[3], ENGINE_BODY[4], ENGINE_BODY[5],
            ENGINE_BODY[6], top, spokes, bottom,
            "                                                      "};
}

// The steam engine in its six wheel positions, shown 5, 4, 3, 2, 1, 0 as it runs.
inline constexpr std::array<LongTrainPicture, 6> ENGINE_PICTURES{
    // 0: crank pins at the bottom, just ahead of the axles
    engine_picture(" |  [===]- .--.  .--.  .--.  .--.  \\____/ |_|      _| ",
                   "=|/o\\     (-()-)(-()-)(-()-)(-()-)  /o\\            |= ",
                   "/ \\_/      'o=====o=====o=====o-'   \\_/               "),
    // 1: crank pins at the front of the wheels
    engine_picture(" |  [===]- .--.  .--.  .--.  .--.  \\____/ |_|      _| ",
                   "=|/o\\     (o=====o=====o=====o()-)  /o\\            |= ",
                   "/ \\_/      '--'  '--'  '--'  '--'   \\_/               "),
    // 2: crank pins at the top, just ahead of the axles
    engine_picture(" |  [===]- .o=====o=====o=====o-.  \\____/ |_|      _| ",
                   "=|/o\\     (-()-)(-()-)(-()-)(-()-)  /o\\            |= ",
                   "/ \\_/      '--'  '--'  '--'  '--'   \\_/               "),
    // 3: crank pins at the top, just behind the axles
    engine_picture(" |  [===]- .-o=====o=====o=====o.  \\____/ |_|      _| ",
                   "=|/o\\     (-()-)(-()-)(-()-)(-()-)  /o\\            |= ",
                   "/ \\_/      '--'  '--'  '--'  '--'   \\_/               "),
    // 4: crank pins at the rear of the wheels
    engine_picture(" |  [===]- .--.  .--.  .--.  .--.  \\____/ |_|      _| ",
                   "=|/o\\     (-()o=====o=====o=====o)  /o\\            |= ",
                   "/ \\_/      '--'  '--'  '--'  '--'   \\_/               "),
    // 5: crank pins at the bottom, just behind the axles
    engine_picture(" |  [===]- .--.  .--.  .--.  .--.  \\____/ |_|      _| ",
                   "=|/o\\     (-()-)(-()-)(-()-)(-()-)  /o\\            |= ",
                   "/ \\_/      '-o=====o=====o=====o'   \\_/               "),
};

// The tender: a bunker heaped with coal on two bogies, lower than the engine.
inline constexpr LongTrainPicture TENDER_PICTURE{
    "                             ",
    "                             ",
    "     .:.::.:::.::.:::.:.:.   ",
    " _.:::::::::::::::::::::::._ ",
    " |=========================| ",
    " |                         | ",
    " |   o-----------------o   | ",
    " |_________________________| ",
    "=| /o\\/o\\           /o\\/o\\ |=",
    "   \\_/\\_/           \\_/\\_/   ",
    "                             ",
};

// A passenger car; its number goes in the blank of row 3, columns 8-9.
inline constexpr LongTrainPicture CAR_PICTURE{
    "  __________[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_________  ",
    " /____________________________________________________________________________________\\ ",
    " |.--.|    .---.  .---.  .---.  .---.  .---.  .---.  .---.  .---.  .---.  .---.  |.--.| ",
    " ||  ||    |   |  |   |  |   |  |   |  |   |  |   |  |   |  |   |  |   |  |   |  ||  || ",
    " ||__||    '---'  '---'  '---'  '---'  '---'  '---'  '---'  '---'  '---'  '---'  ||__|| ",
    " |   o|                                                                          |o   | ",
    " |____|__________________________________________________________________________|____| ",
    " [====================================================================================] ",
    "=|    [__|_____|__]                                                  [__|_____|__]    |=",
    "        (o)   (o)                                                      (o)   (o)        ",
    "                                                                                        ",
};

// The tail car: a passenger car ending in an open platform with a tail lamp.
inline constexpr LongTrainPicture TAIL_CAR_PICTURE{
    "  __________[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_____[]_________   ",
    " /____________________________________________________________________________________\\  ",
    " |.--.|    .---.  .---.  .---.  .---.  .---.  .---.  .---.  .---.  .---.  |.--.|      |  ",
    " ||  ||    |   |  |   |  |   |  |   |  |   |  |   |  |   |  |   |  |   |  ||  ||      |  ",
    " ||__||    '---'  '---'  '---'  '---'  '---'  '---'  '---'  '---'  '---'  ||__||+-+-+-+  ",
    " |   o|                                                                   |o   || | | |o ",
    " |____|___________________________________________________________________|____||_|_|_|  ",
    " [====================================================================================]  ",
    "=|    [__|_____|__]                                                  [__|_____|__]    |= ",
    "        (o)   (o)                                                      (o)   (o)         ",
    "                                                                                         ",
};
// clang-format on

namespace long_train_pictures_detail {

constexpr bool has_width(const LongTrainPicture& picture, std::size_t width)
{
    for (std::string_view row : picture) {
        if (row.size() != width)
            return false;
        for (char c : row) {
            if (c < ' ' || c > '~')
                return false;
        }
    }
    return true;
}

constexpr bool blank_column(const LongTrainPicture& picture, std::size_t column)
{
    return std::ranges::all_of(picture, [column](std::string_view row) { return row[column] == ' '; });
}

// The bottom row stays blank so that a climbing train leaves nothing behind.
constexpr bool blank_bottom_row(const LongTrainPicture& picture)
{
    return picture[10].find_first_not_of(' ') == std::string_view::npos;
}

// The car number is written over row 3, columns 8-9.
constexpr bool blank_number_place(const LongTrainPicture& picture)
{
    return picture[3][8] == ' ' && picture[3][9] == ' ';
}

template <class Check>
constexpr bool engines_hold(Check check)
{
    return std::ranges::all_of(ENGINE_PICTURES, check);
}

} // namespace long_train_pictures_detail

static_assert(long_train_pictures_detail::engines_hold(
                  [](const LongTrainPicture& p) { return long_train_pictures_detail::has_width(p, 54); }),
              "engine rows are 54 printable characters");
static_assert(long_train_pictures_detail::has_width(TENDER_PICTURE, 29), "tender rows are 29 printable characters");
static_assert(long_train_pictures_detail::has_width(CAR_PICTURE, 88), "car rows are 88 printable characters");
static_assert(long_train_pictures_detail::has_width(TAIL_CAR_PICTURE, 89), "tail car rows are 89 printable characters");

// The long train shows engine columns 0-52 only; the return train draws all 54
// and relies on the last one being blank.
static_assert(long_train_pictures_detail::engines_hold(
                  [](const LongTrainPicture& p) { return long_train_pictures_detail::blank_column(p, 53); }),
              "engine column 53 is blank");
// The tail car's last column wipes the column the train has just left.
static_assert(long_train_pictures_detail::blank_column(TAIL_CAR_PICTURE, 88), "tail car column 88 is blank");

static_assert(long_train_pictures_detail::engines_hold(long_train_pictures_detail::blank_bottom_row) &&
                  long_train_pictures_detail::blank_bottom_row(TENDER_PICTURE) &&
                  long_train_pictures_detail::blank_bottom_row(CAR_PICTURE) &&
                  long_train_pictures_detail::blank_bottom_row(TAIL_CAR_PICTURE),
              "row 10 of every picture is blank");

static_assert(long_train_pictures_detail::blank_number_place(CAR_PICTURE) &&
                  long_train_pictures_detail::blank_number_place(TAIL_CAR_PICTURE),
              "the number place of the cars is blank");


#pragma once

#include "trains/train_image.hpp"

#include <array>

// Where the long train's pieces stand, in columns from the front of engine 1.
// The engines are stored 54 wide but shown 53 wide: the tender follows on
// straight away (the return train draws all 54 and lets the tender cover the
// last one).
inline constexpr int ENGINE_SHOWN = 53;
inline constexpr int TENDER_WIDTH = 29;
inline constexpr int CAR_WIDTH = 88;
inline constexpr int TAIL_CAR_WIDTH = 89;
inline constexpr std::array<int, 3> ENGINE_STARTS{0, 82, 164};
inline constexpr std::array<int, 3> TENDER_STARTS{53, 135, 217};
inline constexpr int FIRST_CAR_START = 246;
// Every engine's chimney stands in these columns of its picture.
inline constexpr int CHIMNEY_FIRST = 6;
inline constexpr int CHIMNEY_LAST = 9;
// A car's number stands in its columns 8 and 9.
inline constexpr int NUMBER_COLUMN = 8;
// The cab windows, two per engine, where the passengers look out.
inline constexpr std::array<int, 6> CAB_WINDOWS{43, 47, 125, 129, 207, 211};

static_assert(ENGINE_STARTS[0] + ENGINE_SHOWN == TENDER_STARTS[0]
              && TENDER_STARTS[0] + TENDER_WIDTH == ENGINE_STARTS[1]
              && ENGINE_STARTS[1] + ENGINE_SHOWN == TENDER_STARTS[1]
              && TENDER_STARTS[1] + TENDER_WIDTH == ENGINE_STARTS[2]
              && ENGINE_STARTS[2] + ENGINE_SHOWN == TENDER_STARTS[2]
              && TENDER_STARTS[2] + TENDER_WIDTH == FIRST_CAR_START,
              "engines and tenders follow each other without a gap");

// How wide the train is with the given number of cars.
constexpr int long_train_width(int cars)
{
    return FIRST_CAR_START + CAR_WIDTH * (cars - 1) + TAIL_CAR_WIDTH;
}

// The passes run this many columns further than the train is wide: their
// last frames show no train any more.
inline constexpr int PASS_RUN_ON = 269;

// The run's pass_length for the given number of cars: it sets how long the
// long train's passes run.
constexpr int long_pass_length(int cars)
{
    return long_train_width(cars) + PASS_RUN_ON;
}

// The long train's top row on the track, where it runs unless it flies; the
// return train runs there too.
int long_train_top();

// Composes the image for the current COLS and car_count. The result is empty
// (false) when its storage cannot be obtained.
TrainImage build_train_image();

// The long train with its front at column x, until the pass is over: after
// COLS + pass_length - 4 frames, or in flight as soon as the train has left
// through the top and its smoke can show no more.
Pass long_train_frame(int x, const TrainImage& image);

#pragma once

#include <array>
#include <cstddef>
#include <memory>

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

// The long train's whole text, composed once at start-up: 6 wheel positions x
// 11 rows, each row the screen's width in blanks followed by the train line.
class TrainImage {
public:
    static constexpr int FRAMES = 6;
    static constexpr int ROWS = 11;

    TrainImage() = default;
    TrainImage(int width, int car_count);

    explicit operator bool() const { return text_ != nullptr; }

    int width() const { return width_; }            // the screen width it was built for
    int row_length() const { return row_length_; }  // width + 88 * car_count + 247

    // Row i of wheel position p, NUL-terminated.
    const char* row(int p, int i) const { return text_.get() + offset(p, i); }
    char* row(int p, int i) { return text_.get() + offset(p, i); }

private:
    struct Free {
        void operator()(char* p) const;
    };

    std::size_t offset(int p, int i) const
    {
        return static_cast<std::size_t>(p * ROWS + i) * (static_cast<std::size_t>(row_length_) + 1);
    }

    int width_ = 0;
    int row_length_ = 0;
    std::unique_ptr<char[], Free> text_;
};

// Composes the image for the current COLS and car_count. The result is empty
// (false) when its storage cannot be obtained.
TrainImage build_train_image();

// The form every first-pass frame routine has: draw the train with its front
// at column x, return 0, or -1 once the pass is over (nothing drawn then).
using FrameRoutine = int (*)(int x, const TrainImage& image);

int long_train_frame(int x, const TrainImage& image);

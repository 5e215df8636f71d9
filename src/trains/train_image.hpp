#pragma once

#include <cstddef>
#include <memory>

// The long train's whole text, composed once at start-up: 6 wheel positions x
// 11 rows, each row the screen's width in blanks followed by the train line.
class TrainImage {
public:
    static constexpr int WHEEL_POSITIONS = 6;
    static constexpr int ROWS = 11;

    TrainImage() = default;
    // Storage for rows of row_length characters each; empty when it cannot
    // be had.
    TrainImage(int width, int row_length);

    explicit operator bool() const { return text_ != nullptr; }

    int width() const { return width_; }            // the screen width it was built for
    int row_length() const { return row_length_; }  // width + the train's drawn width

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

// What a frame routine says of its pass: it drew a frame, or the pass is
// over (and nothing was drawn).
enum class Pass { goes_on, over };

// The form every first-pass frame routine has: draw the train with its front
// at column x, or say that the pass is over.
using FrameRoutine = Pass (*)(int x, const TrainImage& image);


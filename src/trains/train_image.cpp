/*
 * Obtains and frees the one block holding every row, its text left unwritten.
 */
#include "trains/train_image.hpp"

#include <cstdlib>

void TrainImage::Free::operator()(char* p) const
{
    std::free(p);
}

TrainImage::TrainImage(int width, int row_length) : width_(width), row_length_(row_length)
{
    // The added 1 is each row's NUL, as in offset().
    const std::size_t size =
        static_cast<std::size_t>(WHEEL_POSITIONS * ROWS) * (static_cast<std::size_t>(row_length_) + 1);
    text_.reset(static_cast<char*>(std::malloc(size)));
}

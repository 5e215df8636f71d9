#pragma once

#include "trains/train_image.hpp"

// The short train (engine, coal car, two cars) with its front at column x. It
// has the long train's calling form so that the pass loop can hold either;
// the image is not used. Draws until the pass is over: after
// COLS + 84 frames, or in flight as soon as the train has left through the
// top and its smoke can show no more.
Pass short_train_frame(int x, const TrainImage& image);

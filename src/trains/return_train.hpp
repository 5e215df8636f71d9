#pragma once

#include "trains/train_image.hpp"

// The long train coming back mirrored, left to right, with its front (the
// first engine's chimney end, now on the right) at column x: one frame, or
// nothing once x > COLS + pass_length, where the pass is over.
Pass return_train_frame(int x);

#pragma once

// The long train coming back mirrored, left to right, with its front (the
// first engine's chimney end, now on the right) at column x. Draws one frame
// and returns 0, or -1 once x > COLS + pass_length (nothing drawn then).
int return_train_frame(int x);

#pragma once

// The track: the row the train's wheels run on, and the crossing's foot
// stands on beside them. Each train is drawn about the screen's middle row,
// so the short train, four rows shorter than the long one, runs on a track
// two rows higher.
constexpr int track_row(int lines, bool short_train)
{
    return lines / 2 + (short_train ? 2 : 4);
}

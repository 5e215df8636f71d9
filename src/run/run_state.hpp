#pragma once

// The run's state. Run control sets it at start-up: the option flags, then
// the draws; the crossing's interlude alone changes it later, turning the
// arrow around. The trains and the crossing read it here, so this header
// includes nothing of the show's: it stands below them in the include graph,
// though run control owns it.
//
// A new piece of the run's state goes in here, with the value it starts at:
// the reset puts the whole of it back by one assignment.
struct RunState {
    int opt_passengers = 0;   // "a": passengers wave from the windows
    int opt_short_train = 0;  // "l": the short train instead of the long one
    int opt_flight = 0;       // "F": the train climbs across the screen

    int car_count = 0;           // 10..29
    double return_chance = 0.0;  // [0, 1); a return pass comes when > 0.5
    int frame_delay = 0;         // microseconds paused after every frame, below FRAME_PAUSE_LIMIT_US
    int train_length = 0;        // how long a long pass runs

    int arrow_dir = 0;  // 0: the crossing's arrow reads "<-- ", 1: " -->"
};

extern RunState run;

// Everything that a run changes back to how the program starts: this state,
// the smoke trails, the overlay's count and the stop state. A module that
// keeps state of its own for the run resets it in a function beside it,
// called from here.
void reset_run();

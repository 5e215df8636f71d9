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
    bool opt_passengers = false;   // "a": passengers wave from the windows
    bool opt_short_train = false;  // "l": the short train instead of the long one
    bool opt_flight = false;       // "F": the train climbs across the screen

    int car_count = 0;         // 10..29
    double return_draw = 0.0;  // [0, 1); a return pass comes when > 0.5
    int frame_delay = 0;       // microseconds paused after every frame, below FRAME_PAUSE_LIMIT_US
    int pass_length = 0;       // the long train's width and the run-on: how long its passes run

    int arrow_dir = 0;  // 0: the crossing's arrow reads "<-- ", 1: " -->"
};

extern RunState run;

// Everything that a run changes back to how the program starts: this state,
// the smoke trails, the overlay's count and the stop state. A module that
// keeps state of its own for the run resets it in a function beside it,
// called from here.
void reset_run();

#pragma once

// The run's flags and parameters. They are set once at start-up by the entry
// point and only read by the drawing code; arrow_dir alone is turned around
// later, by the crossing's interlude.

extern int opt_passengers;   // "a": passengers wave from the windows
extern int opt_short_train;  // "l": the short train instead of the long one
extern int opt_flight;       // "F": the train climbs across the screen

extern int car_count;         // 10..29
extern double return_chance;  // [0, 1); a return pass comes when > 0.5
extern int frame_delay;       // microseconds slept after every frame, 0..49999
extern int train_length;      // 88 * car_count + 516: how long a long pass runs

extern int arrow_dir;  // 0: the crossing's arrow reads "<-- ", 1: " -->"

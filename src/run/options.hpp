#pragma once

struct Options {
    int passengers = 0;
    int short_train = 0;
    int flight = 0;
};

// Reads the option letters: every argument that starts with "-" is read letter
// by letter from its second character; "a", "l" and "F" set their flag, and
// everything else, including arguments without a leading "-", is passed over.
Options read_options(int argc, const char* const* argv);

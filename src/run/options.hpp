#pragma once

struct Options {
    bool passengers = false;
    bool short_train = false;
    bool flight = false;
};

// Reads the option letters: every argument that starts with "-" is read letter
// by letter from its second character; "a", "l" and "F" set their flag, and
// everything else, including arguments without a leading "-", is passed over.
Options read_options(int argc, const char* const* argv);

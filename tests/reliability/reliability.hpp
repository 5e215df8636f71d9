#pragma once

// Whole runs for the reliability tests: the harness's run, plus a recording of
// everything the program sent to its terminal, played afterwards into a fresh
// emulator to see the state the terminal is left in (alternate screen, cursor
// shown, where the cursor was parked).

#include "run_model.hpp"
#include "show_run.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <termios.h>

namespace reliability {

// The terminal once the whole recorded output has been played into it.
struct TerminalEnd {
    bool alt_screen = false;      // still showing the alternate screen
    bool cursor_visible = true;
    int alt_entries = 0;          // how often the alternate screen was entered
    std::optional<harness::Pos> cursor_leaving_alt;  // where the cursor was when it last left it
    harness::Screen screen;          // what the terminal shows at the end
};

struct Recorded {
    harness::RunResult run;
    TerminalEnd end;
    // What went to fd 1 through write(). Not in it: whatever the C library
    // still flushes from stdout at exit (the bytes of curses' mvcur).
    std::uint64_t recorded_bytes = 0;
};

// Bytes a program wrote, played into a fresh rows x cols terminal.
TerminalEnd replay(const std::string& bytes, int rows, int cols);

// run_show with the recorder preloaded in front of the test library; the
// recorder's other settings (RAILSHOW_RECORD_RAISE, ...) go in setup.env.
Recorded run_recorded(harness::RunSpec setup, const harness::FrameCallback& on_frame = {});

// The programs of this build.
const char* recorder_path();
const char* launch_path();

// The modes of a pseudo-terminal that nothing has touched yet.
const termios& fresh_tty_modes();
// Input, output and local modes equal (the control characters and speeds are
// nobody's business here).
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& t);

// Echo and line editing back, the normal screen shown, the cursor visible and,
// when the program had taken the screen, parked in the bottom-left corner
// before it was left, and back at the top left, where it was, after.
void expect_terminal_given_back(const Recorded& r, int rows_at_end);

} // namespace reliability

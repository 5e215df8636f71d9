#pragma once

// Whole runs for the reliability tests: the harness's run, plus a recording of
// everything the program sent to its terminal, played afterwards into a fresh
// emulator to see the state the terminal is left in (alternate screen, cursor
// shown, where the cursor was parked), and the frame counts a run must have.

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

// ---------------------------------------------------------------- the show

struct Show {
    bool passengers = false, short_train = false, flight = false;
    int car_count = 10;
    bool return_pass = false;  // asked for: return_chance > 0.5

    static Show from_letters(const std::string& letters, int car_count = 10, bool return_pass = false);
    std::string letters() const;  // "", "a", "lF", ...
    std::string argument() const; // "-" + letters, or "" for none
    std::string name() const;     // e.g. "alF_29_return"
};

inline int train_length(int car_count) { return 88 * car_count + 516; }

// Every frame of a run on a screen cols wide that keeps its size.
std::uint64_t frames_of(const Show& s, int cols);
// The frames before the first pass.
inline std::uint64_t closing_frames(const Show& s) { return s.flight ? 0 : 117; }

// The frames at which the stages of a 24 x 80 run with ten cars and a return
// pass begin, for actions aimed at one stage.
namespace stages_24x80 {
inline constexpr std::uint64_t CLOSING = 0;
inline constexpr std::uint64_t FIRST_PASS = 117;
inline constexpr std::uint64_t INTERLUDE = 117 + 1472;
inline constexpr std::uint64_t RETURN_PASS = INTERLUDE + 64;
inline constexpr std::uint64_t OPENING = RETURN_PASS + 1477;
} // namespace stages_24x80

// drand48's three results for a show: car_count, return_chance, frame_delay.
std::vector<double> draws_for(const Show& s, int frame_delay = 0);

} // namespace reliability

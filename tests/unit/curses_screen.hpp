#pragma once

#include <functional>
#include <string>

// A real curses screen of a chosen size on a null terminal, for drawing tests.
// Cells are read back from stdscr; the run state is reset for every screen.
class CursesScreen {
public:
    CursesScreen(int lines, int cols);
    ~CursesScreen();
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    char cell(int row, int col) const;
    // The whole row, all COLS cells.
    std::string row(int r) const;
    // A region as one string, rows joined by "\n".
    std::string rows(int first, int count, int col, int width) const;
    // Every cell set to c, to see what a drawing covers.
    void fill(char c) const;
    // Number of cells that are not blank.
    int inked() const;
    // Number of cells outside rows top..top+rows-1 and columns col..col+cols-1
    // that differ from the filler: what a drawing put outside its box.
    int inked_outside(int top, int col, int rows, int cols, char filler = '.') const;
};

// How many frames have ended (end_frame's pause) since the last reset. The
// tests replace the pause itself, so that nothing sleeps.
int frames_ended();

// Called as each frame ends, after its refresh, with frames_ended() so far, so
// that a test can look at any frame of a whole scene. Cleared by a reset.
void on_frame_end(std::function<void(int frame)> hook);

// The run's state as the program starts (reset_run), but for a train of ten
// cars, and the frames ended at 0 with no hook.
void reset_run_state();

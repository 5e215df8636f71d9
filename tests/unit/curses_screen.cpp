/*
 * Runs curses against null streams so that drawing code can be tested by reading cells back from
 * stdscr. The screen and its streams are file-wide, so one CursesScreen may live at a time. The
 * usleep defined here counts pauses instead of sleeping and passes the count to the hook. Building
 * a screen resets that count, the hook and the run state, so tests set options and hooks
 * afterwards.
 */
#include "curses_screen.hpp"

#include "run_model.hpp"

#include "run/run_state.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {
SCREEN* current = nullptr;
std::FILE* out = nullptr;
std::FILE* in = nullptr;
int pauses = 0;
std::function<void(int)> frame_hook;
}

// Takes the place of the C library's pause for the test programs.
extern "C" int usleep(useconds_t)
{
    // Counted before the hook runs, so the first frame reports 1.
    ++pauses;
    if (frame_hook)
        frame_hook(pauses);
    return 0;
}

int frames_ended()
{
    return pauses;
}

void on_frame_end(std::function<void(int frame)> hook)
{
    frame_hook = std::move(hook);
}

void reset_run_state()
{
    reset_run();
    // A train of ten cars, as though drawn so.
    run.car_count = 10;
    run.pass_length = run_model::pass_length(run.car_count);
    pauses = 0;
    frame_hook = nullptr;
}

CursesScreen::CursesScreen(int lines, int cols)
{
    out = std::fopen("/dev/null", "w");
    in = std::fopen("/dev/null", "r");
    char type[] = "xterm-256color";
    current = newterm(type, out, in);
    if (current == nullptr)
        throw std::runtime_error("newterm failed");
    set_term(current);
    // Sets LINES and COLS, which the loops below rely on.
    resize_term(lines, cols);
    leaveok(stdscr, TRUE);
    // Otherwise writing the bottom right cell, as fill does, would scroll the screen.
    scrollok(stdscr, FALSE);
    reset_run_state();
}

CursesScreen::~CursesScreen()
{
    // endwin still writes to the terminal stream, so the files close last.
    endwin();
    delscreen(current);
    std::fclose(out);
    std::fclose(in);
    current = nullptr;
}

char CursesScreen::cell(int row, int col) const
{
    return static_cast<char>(mvwinch(stdscr, row, col) & A_CHARTEXT);
}

std::string CursesScreen::row(int r) const
{
    return rows(r, 1, 0, COLS);
}

std::string CursesScreen::rows(int first, int count, int col, int width) const
{
    std::string text;
    for (int r = first; r < first + count; ++r) {
        if (r > first)
            text += '\n';
        // One char more than width, for the NUL mvwinnstr appends.
        std::string line(static_cast<std::size_t>(width) + 1, '\0');
        const int n = mvwinnstr(stdscr, r, col, line.data(), width);
        // A row off the screen yields ERR, which is negative, and becomes an empty line.
        line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        text += line;
    }
    return text;
}

void CursesScreen::fill(char c) const
{
    for (int r = 0; r < LINES; ++r)
        for (int x = 0; x < COLS; ++x)
            mvwaddch(stdscr, r, x, static_cast<chtype>(c));
}

int CursesScreen::inked() const
{
    int n = 0;
    for (int r = 0; r < LINES; ++r)
        for (int x = 0; x < COLS; ++x)
            n += cell(r, x) != ' ';
    return n;
}

int CursesScreen::inked_outside(int top, int col, int rows, int cols, char filler) const
{
    int n = 0;
    for (int r = 0; r < LINES; ++r) {
        for (int x = 0; x < COLS; ++x) {
            // The box may start off the screen: top -4 with 10 rows covers screen rows 0 to 5.
            const bool inside = r >= top && r < top + rows && x >= col && x < col + cols;
            n += !inside && cell(r, x) != filler;
        }
    }
    return n;
}

#pragma once

// The terminal the tests and the benchmark show a program on: libvterm behind
// a grid of characters, and what the program did with the alternate screen
// and the cursor. Also the environment such a program is started with.
//
//   harness::Terminal t(24, 80);
//   t.feed(bytes.data(), bytes.size());
//   t.screen().rows(9, 2, 24, 6);  // "-_||_-\n _><_ "

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harness {

struct Pos {
    int row = -1;
    int col = -1;
    friend bool operator==(const Pos&, const Pos&) = default;
};

// The terminal's character grid: one string per row, a blank for an empty cell.
class Screen {
public:
    Screen() = default;
    Screen(int height, int width) { resize(height, width); }

    int height() const { return static_cast<int>(lines_.size()); }
    int width() const { return width_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& line(int row) const { return lines_.at(static_cast<std::size_t>(row)); }
    Pos cursor() const { return cursor_; }

    // The cell's character; a blank outside the screen.
    char cell(int row, int col) const;
    // count rows from first, each cut to [col, col + width) (to the right edge
    // when width < 0), joined with "\n": a region to compare as one string.
    std::string rows(int first, int count, int col = 0, int width = -1) const;
    // All rows joined with "\n".
    std::string text() const { return rows(0, height()); }
    bool blank() const;
    // First and last row holding anything but blanks; -1 when there is none.
    int first_nonblank_row() const;
    int last_nonblank_row() const;
    // The cells outside a region that are not blanks, "(row,col)=x ...": the
    // first of them, enough to see what was drawn where.
    std::string drawn_outside(const std::function<bool(int row, int col)>& inside) const;

    // Used by the terminal to keep the grid in step with the emulator.
    void resize(int height, int width);
    void set_cell(int row, int col, char c) { lines_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c; }
    void set_cursor(Pos p) { cursor_ = p; }

private:
    int width_ = 0;
    std::vector<std::string> lines_;
    Pos cursor_;
};

// How a terminal stands once a program is done with it.
struct TerminalEnd {
    bool alt_screen = false;  // still showing the alternate screen
    int alt_entries = 0;      // how often the alternate screen was entered
    std::optional<Pos> cursor_leaving_alt;  // where the cursor was when it last left it
    bool cursor_visible = true;
    Pos cursor;  // where it is at the end
};

// A terminal of rows x cols. The grid follows the emulator's damage reports
// cell by cell: a pass frame changes a few hundred cells, not the whole screen.
class Terminal {
public:
    // answers: where the terminal's answers to the program's queries go (the
    // pseudo-terminal's master), or -1 for nowhere.
    Terminal(int rows, int cols, int answers = -1);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal();

    // Bytes as the program wrote them, in pieces of any size.
    void feed(const char* bytes, std::size_t size);
    void resize(int rows, int cols);

    const Screen& screen() const;
    // Cells whose character the bytes fed since the last call changed.
    std::uint64_t take_changed_cells();

    bool on_alt_screen() const;
    int alt_screen_entries() const;
    bool left_alt_screen() const;
    // Where the cursor was when the program last left the alternate screen:
    // where it parked it.
    std::optional<Pos> cursor_leaving_alt_screen() const;
    bool cursor_visible() const;
    TerminalEnd end() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Bytes a program wrote elsewhere (a file, a pipe), played into a fresh
// rows x cols terminal.
TerminalEnd replay(const std::string& bytes, int rows, int cols);

// The environment a program under test starts with: ours, less whatever would
// make the run depend on the machine or on an earlier run's settings, with
// TERM, the C locale and the preloaded libraries of the run. The terminal
// description is the machine's unless TERMINFO is set to pinned_terminfo().
class Environment {
public:
    Environment(const std::string& term, const std::string& preload);

    // Sets a variable, or replaces its value.
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

// This build's folder of terminal descriptions for the checks that need
// exact bytes: Debian 12's entries of the types they play on, which a newer
// ncurses-base cannot move.
const char* pinned_terminfo();

} // namespace harness

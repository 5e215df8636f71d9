#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the screen should hold, LINES rows of COLS cells, built by a test from
// the picture tables and its own reading of the rules rather than by the
// drawing code, and read back as one string to compare with CursesScreen::rows.
class ExpectedScreen {
public:
    explicit ExpectedScreen(char fill = ' ');

    // Row r, or nullptr when it lies off the screen.
    std::string* at(int r);

    // Text laid left to right from (row, col), cut at both edges; a row off
    // the screen is passed over.
    void put(int row, int col, std::string_view text);

    // FIGURE_PICTURES[picture] with its upper row at (row, col).
    void figure(int row, int col, int picture);

    // A passenger at (row, col): nothing at a negative column, since a figure
    // is never cut on the left, and otherwise the figure that column calls
    // for, which changes every 12 columns of travel.
    void passenger(int row, int col);

    // Rows first .. first + count - 1, joined by "\n"; without arguments, all.
    std::string text(int first, int count) const;
    std::string text() const;

private:
    std::vector<std::string> rows_;
};

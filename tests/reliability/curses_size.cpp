// Prints on standard error the size curses takes where it is started, found
// as the show finds it (setupterm on standard output), as "LINES COLS". What
// curses takes from the terminal and from LINES and COLUMNS is curses' own
// business and changed between versions, so the tests of sizes ask it.

#include <curses.h>

#include <cstdio>

#include <unistd.h>
// Last: it defines a macro for every terminal capability.
#include <term.h>

int main()
{
    int found = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
        std::fputs("curses_size: setupterm failed\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "%d %d\n", LINES, COLS);
    return 0;
}

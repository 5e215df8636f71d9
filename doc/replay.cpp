// Plays bytes a terminal got into the test harness's terminal and prints what
// its screen shows after each piece, so that two recordings can be held to
// each other by their screens rather than by their bytes:
//   railshow_replay ROWS COLS < PIECES
// PIECES is a run of pieces, each its length in decimal on a line of its own
// and then that many bytes. After each piece its screen is printed below a
// line "=== piece N"; at the end "=== end" and whether the alternate screen
// was left.

#include "terminal.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: railshow_replay ROWS COLS < PIECES\n", stderr);
        return 2;
    }
    harness::Terminal terminal(std::atoi(argv[1]), std::atoi(argv[2]));
    std::ios::sync_with_stdio(false);
    std::string piece;
    unsigned long long number = 0;
    for (std::size_t size; std::cin >> size;) {
        std::cin.ignore(1);
        piece.resize(size);
        if (!std::cin.read(piece.data(), static_cast<std::streamsize>(size))) {
            std::fprintf(stderr, "railshow_replay: piece %llu ends early\n", number);
            return 1;
        }
        terminal.feed(piece.data(), piece.size());
        std::printf("=== piece %llu\n%s\n", number++, terminal.screen().text().c_str());
    }
    std::printf("=== end\n%s\n", terminal.left_alt_screen() && !terminal.on_alt_screen() ? "left the alternate screen"
                                                                                          : "on the alternate screen");
    return 0;
}

// A tiny curses program with the same frame rhythm as railshow (draw,
// wrefresh, usleep), so that the harness can be checked on its own, including
// the things railshow never does on purpose: hanging, overflowing a buffer.
//
//   frames=N     draw N frames (default 5): "frame K" on row 0
//   hang=K       after frame K, wait forever without a frame pause
//   alloc=N      allocate N bytes first; when that fails, say so and exit 3
//   keys         show typed keys on row 2
//   size         show the terminal's size, as the kernel has it, on row 1
//   overflow     write one byte past a heap block (for the sanitizer build)

#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    int frames = 5;
    int hang = -1;
    long alloc = 0;
    bool keys = false, size = false, overflow = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("frames=", 0) == 0)
            frames = std::atoi(arg.c_str() + 7);
        else if (arg.rfind("hang=", 0) == 0)
            hang = std::atoi(arg.c_str() + 5);
        else if (arg.rfind("alloc=", 0) == 0)
            alloc = std::atol(arg.c_str() + 6);
        else if (arg == "keys")
            keys = true;
        else if (arg == "size")
            size = true;
        else if (arg == "overflow")
            overflow = true;
    }

    unsigned short seed[3] = {static_cast<unsigned short>(std::time(nullptr) & 0xFFFF), 1, 2};
    seed48(seed);
    const auto delay = static_cast<useconds_t>(50000.0 * drand48());

    initscr();
    noecho();
    if (keys)
        nodelay(stdscr, TRUE);

    if (alloc > 0) {
        // volatile: Clang drops a malloc whose block is never used, and
        // the test library would never see the request.
        void* volatile block = std::malloc(static_cast<std::size_t>(alloc));
        if (block == nullptr) {
            endwin();
            std::fputs("probe_show: no memory\n", stderr);
            return 3;
        }
        std::free(block);
    }
    if (overflow) {
        char* volatile block = static_cast<char*>(std::malloc(8));
        block[8] = 1;
        std::free(block);
    }

    std::string typed;
    for (int k = 1; k <= frames; ++k) {
        mvprintw(0, 0, "frame %d", k);
        if (size) {
            winsize ws{};
            ioctl(1, TIOCGWINSZ, &ws);
            mvprintw(1, 0, "%dx%d", ws.ws_row, ws.ws_col);
            clrtoeol();
        }
        if (keys) {
            for (int c; (c = getch()) != ERR;)
                if (c < 0x80)  // not KEY_RESIZE and the like
                    typed += static_cast<char>(c);
            mvaddstr(2, 0, typed.c_str());
        }
        wrefresh(stdscr);
        if (k == hang) {
            for (;;)
                pause();
        }
        usleep(delay);
    }
    mvcur(0, COLS - 1, LINES - 1, 0);
    endwin();
    return 0;
}

// railshow: a steam train crosses a level crossing on the terminal.

#include "crossing/crossing.hpp"
#include "crossing/scenes.hpp"
#include "run/options.hpp"
#include "run/run_state.hpp"
#include "screen/frame.hpp"
#include "trains/long_train.hpp"
#include "trains/return_train.hpp"
#include "trains/short_train.hpp"

#include <curses.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
// Last: it defines a macro for every terminal capability.
#include <term.h>

namespace {

void note_ending_signal(int sig)
{
    ending_signal = sig;
}

// Quit, hangup, termination and a closed pipe end the show at the end of the
// frame, through the teardown, so that the terminal is given back first. The
// handler only notes the signal; the frame's pause ends when it has run, as
// a sleep is never resumed after a handler. Installed before curses starts,
// it keeps curses from putting its own on SIGTERM. A signal that whoever
// started the show ignores stays ignored.
void catch_ending_signals()
{
    struct sigaction noted {};
    noted.sa_handler = note_ending_signal;
    sigemptyset(&noted.sa_mask);
    for (const int sig : {SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (before.sa_handler != SIG_IGN)
            sigaction(sig, &noted, nullptr);
    }
}

// A product rounded to double before it is cut to an integer, so that the
// same draw gives the same integer on every machine: the x87 unit of i386
// would otherwise cut its wider result (20.0 * 0.3 is 5.999... there, 6 in
// double).
double as_double(double product)
{
    volatile double rounded = product;
    return rounded;
}

// Seeds the generator, makes the show deaf to the interrupt and suspend keys,
// lets the signals that end it end it cleanly, and draws the run's parameters.
void start_run()
{
    const std::time_t now = std::time(nullptr);
    // Word 0 is the low 16 bits of the time; word 1 takes the next 16 so that
    // the show does not repeat every 18 hours; word 2 is a fixed constant.
    const auto seconds = static_cast<unsigned long long>(now);
    unsigned short seed[3] = {
        static_cast<unsigned short>(seconds & 0xFFFFu),
        static_cast<unsigned short>((seconds >> 16) & 0xFFFFu),
        0x330E,
    };
    seed48(seed);

    std::signal(SIGTSTP, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    catch_ending_signals();

    // All three are drawn on every run, whatever the options.
    run.car_count = 10 + static_cast<int>(as_double(20.0 * drand48()));
    run.return_chance = drand48();
    run.frame_delay = static_cast<int>(as_double(50000.0 * drand48()));
    run.train_length = long_train_length(run.car_count);
}

// TERM as a message may show it: it comes from outside, so anything but
// printable ASCII is replaced and a long name is cut.
const char* shown_name(const char* term)
{
    static char name[64];
    std::size_t n = 0;
    for (; term[n] != '\0' && n < sizeof name - 4; ++n)
        name[n] = term[n] >= 0x20 && term[n] < 0x7f ? term[n] : '?';
    if (term[n] != '\0')
        for (int dot = 0; dot < 3; ++dot)
            name[n++] = '.';
    name[n] = '\0';
    return name;
}

// A terminal that curses cannot drive, or that cannot put its cursor where a
// picture goes, would only get a garbled show, and a size beyond what curses
// can hold no show at all: say why in one line and leave the terminal
// untouched.
bool terminal_can_show()
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        std::fputs("railshow: TERM is not set, so the type of terminal is unknown\n", stderr);
        return false;
    }
    int found = 0;
    const bool described = setupterm(nullptr, STDOUT_FILENO, &found) == OK;
    if (!described && found != 1) {
        std::fprintf(stderr, "railshow: unknown terminal type \"%s\"\n", shown_name(term));
        return false;
    }
    bool addressable = false;
    if (described) {
        const char* move = tigetstr("cup");
        // (char*)-1 is how tigetstr says the name is no string capability.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        addressable = move != nullptr && move != reinterpret_cast<const char*>(-1);
        del_curterm(cur_term);
    }
    if (!addressable) {
        std::fprintf(stderr, "railshow: the terminal type \"%s\" cannot move its cursor\n", shown_name(term));
        return false;
    }
    // setupterm has found the size curses will take: the terminal's, or what
    // curses takes from LINES and COLUMNS (ncurses 6.5 on takes at most 512
    // of each), or its description's. The show is drawn for that size,
    // whatever it is; only one that curses cannot keep in its short counts
    // is refused, here, where the size is curses' own answer in every
    // version.
    constexpr int most = std::numeric_limits<NCURSES_SIZE_T>::max();
    if (LINES > most || COLS > most) {
        std::fprintf(stderr, "railshow: a screen of %d lines and %d columns is more than curses can hold (%d of each)\n",
                     LINES, COLS, most);
        return false;
    }
    return true;
}

// The passes, like the scenes, return -1 when the show was stopped at one of
// their frames, and 0 when played to their end.
int first_pass(FrameRoutine frame, const TrainImage& image, int crossing_col)
{
    for (int x = COLS - 1; frame(x, image) != -1; --x) {
        if (!run.opt_flight && crossing_overlay(crossing_col) == -1)
            break;
        if (end_frame(run.frame_delay) == -1)
            return -1;
    }
    return 0;
}

int return_pass(int crossing_col)
{
    if (crossing_interlude(crossing_col) == -1)
        return -1;
    for (int x = 0; return_train_frame(x) != -1; ++x) {
        if (crossing_overlay(crossing_col) == -1)
            break;
        if (end_frame(run.frame_delay) == -1)
            return -1;
    }
    return 0;
}

// The scenes and passes in their order, as far as the show is not stopped.
void play_show(const TrainImage& image, int crossing_col)
{
    if (!run.opt_flight && crossing_close(crossing_col) == -1)
        return;
    const FrameRoutine frame = run.opt_short_train ? short_train_frame : long_train_frame;
    if (first_pass(frame, image, crossing_col) == -1 || run.opt_flight)
        return;
    if (!run.opt_short_train && run.return_chance > 0.5 && return_pass(crossing_col) == -1)
        return;
    crossing_open(crossing_col);
}

// The one way out once curses has the screen, however the show ended. Keys
// typed during the show are dropped rather than handed to the shell. The
// cursor is parked while the show's screen is still up, so the move goes out
// before endwin gives the terminal back. Then a signal that ended the show
// ends the program as it would have at once, so that the caller sees it;
// else a failed write, or the failure the show could not start for, gets its
// line and status 1.
//
// The park goes through stdio, past the write watch, and stdio gives up on a
// write that would block, so where standard output does not wait by itself
// the park waits for room first. After an ending signal nothing here may
// wait on a terminal that has stopped reading: the park goes only where
// there is room within a frame, and its flush waits for more at most about
// a frame, as the watch's writes do. endwin sets the terminal's modes back only
// once the output queued for it has drained, which such a terminal never
// lets happen: once output has stalled, that queue is thrown away first, and
// endwin's own output is dropped by the watch.
int tear_down(const char* failure)
{
    flushinp();
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    const bool waits = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if ((ending_signal == 0 && waits) || output_has_room()) {
        mvcur(0, COLS - 1, LINES - 1, 0);
        const bool bounded = ending_signal != 0;
        if (bounded)
            begin_bounded_write();
        const bool flushed = std::fflush(stdout) == 0;
        const int error = errno;
        if (bounded)
            end_bounded_write(flushed);
        if (!flushed)
            note_write_failure(error);
    }
    if (output_stalled())
        tcflush(STDOUT_FILENO, TCOFLUSH);
    endwin();

    if (const int sig = ending_signal; sig != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    if (write_error != 0) {
        std::fprintf(stderr, "railshow: cannot write the show: %s\n", std::strerror(write_error));
        return EXIT_FAILURE;
    }
    if (failure != nullptr) {
        std::fprintf(stderr, "railshow: %s\n", failure);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    reset_run();  // the state each run starts from, the tests' runs too
    const Options options = read_options(argc, argv);
    run.opt_passengers = options.passengers;
    run.opt_short_train = options.short_train;
    run.opt_flight = options.flight;

    start_run();

    if (!terminal_can_show())
        return EXIT_FAILURE;
    // As initscr, but a screen that cannot be had gets the show's own message.
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        std::fprintf(stderr, "railshow: not enough memory for a screen of %d lines and %d columns\n", LINES, COLS);
        return EXIT_FAILURE;
    }
    def_prog_mode();
    noecho();
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    // Each frame must reach the terminal whole, in one write. ncurses sends
    // its buffer out at every cursor move until it has once been through
    // endwin and back, so go out and back before the first frame. And it
    // would poll for typed keys at every refresh, although the show reads
    // none.
    typeahead(-1);
    endwin();
    wrefresh(stdscr);

    const int crossing_col = (3 * COLS) / 10;

    const TrainImage image = build_train_image();
    if (!image)
        return tear_down("not enough memory to compose the train");
    play_show(image, crossing_col);
    return tear_down(nullptr);
}

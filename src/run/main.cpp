// railshow: a steam train crosses a level crossing on the terminal.

#include "crossing/crossing.hpp"
#include "crossing/scenes.hpp"
#include "run/options.hpp"
#include "run/run_state.hpp"
#include "screen/bounded_output.hpp"
#include "screen/ending.hpp"
#include "screen/frame.hpp"
#include "trains/long_train.hpp"
#include "trains/return_train.hpp"
#include "trains/short_train.hpp"

#include <curses.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <unistd.h>
// Last: it defines a macro for every terminal capability.
#include <term.h>

namespace {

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
// lets every signal that ends it end it cleanly (screen/ending.hpp), and
// draws the run's parameters.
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
    catch_deadly_signals();

    // All three are drawn on every run, whatever the options.
    run.car_count = 10 + static_cast<int>(as_double(20.0 * drand48()));
    run.return_draw = drand48();
    run.frame_delay = static_cast<int>(as_double(FRAME_PAUSE_LIMIT_US * drand48()));
    run.pass_length = long_pass_length(run.car_count);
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

// A reason the show cannot go on, as its line will say it.
__attribute__((format(printf, 1, 2))) const char* reason(const char* format, ...)
{
    static char text[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A terminal that curses cannot drive, or that cannot put its cursor where a
// picture goes, would only get a garbled show, and a size beyond what curses
// can hold no show at all: why the terminal is left untouched, or nullptr.
const char* terminal_refusal()
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
        return "TERM is not set, so the type of terminal is unknown";
    int found = 0;
    const bool described = setupterm(nullptr, STDOUT_FILENO, &found) == OK;
    if (!described && found != 1)
        return reason("unknown terminal type \"%s\"", shown_name(term));
    bool addressable = false;
    if (described) {
        const char* move = tigetstr("cup");
        // (char*)-1 is how tigetstr says the name is no string capability.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        addressable = move != nullptr && move != reinterpret_cast<const char*>(-1);
        del_curterm(cur_term);
    }
    if (!addressable)
        return reason("the terminal type \"%s\" cannot move its cursor", shown_name(term));
    // setupterm has found the size curses will take: the terminal's, or what
    // curses takes from LINES and COLUMNS (ncurses 6.5 on takes at most 512
    // of each), or its description's. The show is drawn for that size,
    // whatever it is; only one that curses cannot keep in its short counts
    // is refused, here, where the size is curses' own answer in every
    // version.
    constexpr int most = std::numeric_limits<NCURSES_SIZE_T>::max();
    if (LINES > most || COLS > most)
        return reason("a screen of %d lines and %d columns is more than curses can hold (%d of each)", LINES, COLS,
                      most);
    return nullptr;
}

// The passes, like the scenes, are played to their end unless the show is
// stopped at one of their frames.
Show first_pass(FrameRoutine frame, const TrainImage& image, int crossing_col)
{
    for (int x = COLS - 1; frame(x, image) == Pass::goes_on; --x) {
        if (!run.opt_flight)
            crossing_overlay(crossing_col);
        if (end_frame(run.frame_delay) == Show::stopped)
            return Show::stopped;
    }
    return Show::goes_on;
}

Show return_pass(int crossing_col)
{
    if (crossing_interlude(crossing_col) == Show::stopped)
        return Show::stopped;
    for (int x = 0; return_train_frame(x) == Pass::goes_on; ++x) {
        crossing_overlay(crossing_col);
        if (end_frame(run.frame_delay) == Show::stopped)
            return Show::stopped;
    }
    return Show::goes_on;
}

// The scenes and passes in their order, as far as the show is not stopped.
void play_show(const TrainImage& image, int crossing_col)
{
    if (!run.opt_flight && crossing_close(crossing_col) == Show::stopped)
        return;
    const FrameRoutine frame = run.opt_short_train ? short_train_frame : long_train_frame;
    if (first_pass(frame, image, crossing_col) == Show::stopped || run.opt_flight)
        return;
    if (!run.opt_short_train && run.return_draw > 0.5 && return_pass(crossing_col) == Show::stopped)
        return;
    crossing_open(crossing_col);
}

// Keys typed during the show are dropped rather than handed to the shell.
void drop_typed_keys()
{
    flushinp();
}

bool output_waits()
{
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// The cursor goes to the bottom left while the show's screen is still up, so
// that the move reaches the terminal before endwin gives the terminal back.
// mvcur writes it through stdio, past the write watch, and stdio forgets
// what a write cut short left unwritten: so a resize waits until the park is
// out, standard output that does not wait by itself is waited for, and a park
// lost all the same counts as a failed write. After an ending signal it goes
// only where there is room within a frame, and its wait is bounded as the
// watch's writes are.
void park_cursor()
{
    sigset_t resize;
    sigset_t before;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &before);
    begin_wait();
    const bool bounded = ending_signal != 0;
    if ((!bounded && output_waits()) || output_has_room()) {
        bool sent = false;
        int error = 0;
        const auto park = [&] {
            mvcur(0, COLS - 1, LINES - 1, 0);
            sent = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
            error = errno;
            return sent;
        };
        if (bounded)
            send_bounded(park);
        else
            park();
        if (!sent)
            note_lost_write(error);
    }
    end_wait();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A signal that ended the show ends the program as it would have at once, so
// that whoever started it sees it; else a failed write, or the failure the
// show could not go on for, gets its line and status 1. A signal that comes
// while the line waits for the terminal cuts the wait short, and the line is
// lost.
int end_run(const char* failure)
{
    const bool failed = write_error != 0 || failure != nullptr;
    begin_wait();
    if (ending_signal == 0 && write_error != 0)
        std::fprintf(stderr, "railshow: cannot write the show: %s\n", std::strerror(write_error));
    else if (ending_signal == 0 && failure != nullptr)
        std::fprintf(stderr, "railshow: %s\n", failure);
    end_wait();
    if (const int sig = ending_signal; sig != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}

// endwin's output and its drain of the terminal's queue: once the show is
// ending, no longer than until the deadline.
void leave_screen()
{
    begin_wait();
    std::optional<BoundedWait> wait;
    if (ending_signal != 0)
        wait.emplace(ending_deadline());
    endwin();
    wait.reset();
    end_wait();
    forget_exit_sequences();
}

// The one way out once curses has the screen, however the show ended.
int tear_down(const char* failure)
{
    drop_typed_keys();
    park_cursor();
    leave_screen();
    return end_run(failure);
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

    if (const char* refusal = terminal_refusal())
        return end_run(refusal);
    // Each frame must reach the terminal whole, in one write. ncurses sends
    // its buffer out at every cursor move until it has once been through
    // endwin and back, so go out and back before the first frame; the way in
    // and out is dropped, and the first refresh enters the full-screen mode.
    drop_output(true);
    // As initscr, but a screen that cannot be had gets the show's own message.
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        drop_output(false);
        return end_run(reason("not enough memory for a screen of %d lines and %d columns", LINES, COLS));
    }
    keep_exit_sequences();
    def_prog_mode();
    noecho();
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    // And ncurses would poll for typed keys at every refresh, although the
    // show reads none.
    typeahead(-1);
    endwin();
    drop_output(false);
    wrefresh(stdscr);

    const int crossing_col = (3 * COLS) / 10;

    const TrainImage image = build_train_image();
    if (!image)
        return tear_down("not enough memory to compose the train");
    play_show(image, crossing_col);
    return tear_down(nullptr);
}

#pragma once

// Runs the real railshow binary in a pseudo-terminal of a chosen size, with
// the test library preloaded, and shows the callback the emulated screen
// after every frame. The program waits in its frame pause until the callback
// has returned, so every frame is seen exactly once, whole.
//
//   harness::RunSpec setup;
//   setup.args = {"-F"};
//   setup.draws = {0.0, 0.9, 0.5};  // 10 cars, no return, 25000 us per frame
//   harness::Screen first;
//   const auto r = harness::run_show(setup, [&](const harness::Frame& f) {
//       if (f.index == 0)
//           first = f.screen;
//   });
//   ASSERT_TRUE(r.ok()) << r.summary();
//
// The callback should copy only the frames it needs: long runs have thousands.

#include "terminal.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>

namespace harness {

// Something to do to the running program once a frame has been captured,
// before it is allowed to go on.
struct Action {
    enum class Kind { resize, signal, keys };
    std::uint64_t frame = 0;  // the Frame::index after which it happens
    Kind kind = Kind::keys;
    int rows = 0, cols = 0;   // resize: the pty's new size (the program gets SIGWINCH)
    int signal = 0;           // signal: sent to the program
    std::string keys;         // keys: typed on the terminal
    // False: the frame is never released, so the program goes on only if the
    // action cuts its pause short.
    bool release = true;

    static Action resize_to(std::uint64_t frame, int rows, int cols) { return {frame, Kind::resize, rows, cols, 0, {}}; }
    static Action send_signal(std::uint64_t frame, int sig) { return {frame, Kind::signal, 0, 0, sig, {}}; }
    static Action send_signal_unreleased(std::uint64_t frame, int sig) { return {frame, Kind::signal, 0, 0, sig, {}, false}; }
    static Action type(std::uint64_t frame, std::string keys) { return {frame, Kind::keys, 0, 0, 0, std::move(keys)}; }
};

struct RunSpec {
    int rows = 24;
    int cols = 80;
    std::vector<std::string> args;
    std::string term = "xterm-256color";
    // TERMINFO: a folder of descriptions that curses searches before the
    // machine's, pinned_terminfo() for a check of exact bytes; "" for none.
    std::string terminfo;
    std::vector<double> draws{0.0, 0.0, 0.0};  // drand48's results in turn: d1, d2, d3
    std::int64_t time = 1700000000;            // what time() returns
    // Extra environment for the program: a value sets the variable, nullopt removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    std::optional<std::size_t> fail_alloc;     // malloc requests of at least this size fail
    std::vector<Action> actions;
    std::string program;                       // empty: the railshow binary of this build
    // Hold the terminal's other side open through the run, as the shell that
    // started the program does, so that typed input the program left unread
    // outlives it (RunResult::unread_input).
    bool keep_terminal = false;
    std::chrono::milliseconds timeout{10000};  // of no progress, before the run is killed
    // No lock-step: the program runs flat out while its terminal is drained,
    // and once it has ended its frames are cut from the test library's frame
    // log and shown to the callback in turn; RunResult::figures holds what
    // the log measured. For the benchmark: nothing waits on the program.
    // Actions are not taken.
    bool free_run = false;
    bool frame_cpu = false;  // free_run: Frame::cpu_ns (a system call per frame)
};

struct Frame {
    std::uint64_t index = 0;  // from 0
    std::int64_t delay = 0;   // the usleep argument that ended it
    std::uint64_t bytes = 0;  // written to the terminal in this frame
    std::uint64_t writes = 0;
    std::uint64_t polls = 0;  // poll/ppoll/select calls in this frame
    std::uint64_t delivered = 0;  // bytes the terminal got for it (the pty adds a CR to each newline)
    std::uint64_t changed_cells = 0;  // cells whose character it changed
    long long cpu_ns = 0;     // free_run with frame_cpu: the program's CPU time at its pause
    const Screen& screen;     // as shown after the frame
};

// What the frame log of a free run measured.
struct Figures {
    double first_frame_ms = 0;  // from the start to the first pause
    long long cpu_ns = 0;       // the program's CPU time from the first pause to exit, precise
    double user_s = 0, sys_s = 0;  // the whole run's, from getrusage (clock ticks)
    long max_rss_kib = 0;       // the program's peak resident memory
};

struct RunResult {
    // False when the run could not be followed to its end (timeout, lost
    // bytes, no exit message); error says why.
    bool completed = false;
    std::string error;

    bool exited = false;   // exited (status in exit_code) rather than killed
    int exit_code = -1;
    int term_signal = 0;

    std::uint64_t frames = 0;
    std::vector<std::int64_t> delays;  // each distinct usleep argument, in order of first use
    std::uint64_t drand48_calls = 0;
    bool seeded = false;
    std::array<unsigned short, 3> seed{};
    std::string stderr_text;

    std::uint64_t writes = 0, bytes = 0, polls = 0;  // whole run, fd 1
    std::uint64_t bytes_after_last_frame = 0;

    Screen final_screen;
    TerminalEnd end;  // the alternate screen, and where the program parked the cursor
    termios tty{};  // the pty's modes after the run
    std::string unread_input;  // keep_terminal: input still waiting on the terminal after the run
    Figures figures;  // free_run

    // A clean run: followed to the end, exit status 0, no sanitizer report.
    bool ok() const;
    // The whole run in a few lines, for failure messages.
    std::string summary() const;
};

// The text of an AddressSanitizer/UndefinedBehaviorSanitizer/LeakSanitizer
// report in the program's error output, or "" when there is none.
std::string sanitizer_report(const std::string& stderr_text);

using FrameCallback = std::function<void(const Frame&)>;

// Every frame's screen of a run, in order, to hold against another run's.
class ScreenLog {
public:
    void add(const Screen& s) { screens_.push_back(s.text()); }
    FrameCallback recorder()
    {
        return [this](const Frame& f) { add(f.screen); };
    }
    std::size_t size() const { return screens_.size(); }
    const std::string& at(std::size_t i) const { return screens_.at(i); }

private:
    std::vector<std::string> screens_;
};

// "" when both runs showed the very same frames; else the first frame that
// differs, drawn as each run showed it.
std::string first_difference(const ScreenLog& expected, const ScreenLog& shown);

RunResult run_show(const RunSpec& setup, const FrameCallback& on_frame = {});

// "" when the run gave its terminal back; else what it did not give back.
// Given back: the input, output and local modes of a new terminal (echo and
// line editing on), the normal screen shown, the cursor visible and, when
// the program had taken the screen, parked in the bottom-left corner of its
// rows_at_end before it was left, and back at the top left, where it was,
// after. The second form for a terminal whose end state was played from
// what the program wrote elsewhere (replay) or read by the caller.
std::string not_given_back(const RunResult& r, int rows_at_end);
std::string not_given_back(const termios& modes, const TerminalEnd& end, int rows_at_end);

// The modes of a pseudo-terminal that nothing has touched yet.
const termios& fresh_tty_modes();
// Input, output, local and control modes equal (the control characters and
// speeds are nobody's business here).
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& t);

// The draws as the test library reads them from RAILSHOW_TEST_DRAWS.
std::string format_draws(const std::vector<double>& draws);

// The railshow binary and the preload library of this build.
const char* railshow_binary();
const char* testlib_path();

} // namespace harness

/*
 * Runs a program on a pseudo-terminal with the test library preloaded, replays its output in a
 * terminal emulator and gathers what happened in one RunResult. In a followed run each frame is
 * announced over a socket and answered with one byte, after its bytes were fed to the emulator,
 * the callback saw the screen and the planned actions were done. A free run has no socket: its
 * output piles up until the program ends and is then cut into frames by a log. Both ways weigh the
 * bytes expected against the bytes fed before calling the run complete. The remaining functions
 * compare runs and check the state the terminal was left in.
 */
#include "show_run.hpp"

#include "pseudo_terminal.hpp"
#include "testlib_protocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace harness {

// ---------------------------------------------------------------- RunResult

std::string sanitizer_report(const std::string& stderr_text)
{
    static constexpr const char* markers[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
        "WARNING: AddressSanitizer", "UndefinedBehaviorSanitizer",
    };
    // npos is the largest size_t, so std::min keeps the earliest marker and an absent one changes
    // nothing: with markers at 120 and 45 and the rest missing, first ends at 45.
    std::size_t first = std::string::npos;
    for (const char* m : markers)
        first = std::min(first, stderr_text.find(m));
    if (first == std::string::npos)
        return {};
    // Goes back to the start of the marker's line, so that what is printed before the marker, such
    // as a source position, stays in the report. Without an earlier newline the report starts at
    // 0.
    const std::size_t line_start = stderr_text.rfind('\n', first);
    return stderr_text.substr(line_start == std::string::npos ? 0 : line_start + 1);
}

// The report is checked besides the exit status because the undefined behaviour sanitizer by
// default prints its error and lets the program go on, possibly to a status of 0.
bool RunResult::ok() const
{
    return completed && exited && exit_code == 0 && sanitizer_report(stderr_text).empty();
}

std::string RunResult::summary() const
{
    std::ostringstream out;
    out << "completed=" << completed;
    if (!error.empty())
        out << " (" << error << ")";
    if (exited)
        out << " exit=" << exit_code;
    else
        out << " signal=" << term_signal;
    out << " frames=" << frames << " delays=[";
    for (std::size_t i = 0; i < delays.size(); ++i)
        out << (i ? "," : "") << delays[i];
    out << "] drand48_calls=" << drand48_calls << " bytes=" << bytes << " writes=" << writes
        << " polls=" << polls << "\nstderr:\n" << stderr_text << "final screen:\n" << final_screen.text();
    return out.str();
}

// Empty when both logs are alike. Contents are compared first, over the frames both have, so a
// difference in length is reported only when the shorter log is a prefix of the longer one.
std::string first_difference(const ScreenLog& expected, const ScreenLog& shown)
{
    const std::size_t common = std::min(expected.size(), shown.size());
    for (std::size_t i = 0; i < common; ++i)
        if (expected.at(i) != shown.at(i))
            return "frame " + std::to_string(i) + " differs; expected:\n" + expected.at(i) + "\nshown:\n" + shown.at(i);
    if (expected.size() != shown.size())
        return "every frame both runs have is alike, but " + std::to_string(expected.size()) +
               " frames were expected and " + std::to_string(shown.size()) + " shown";
    return "";
}

std::string format_draws(const std::vector<double>& draws)
{
    std::string out;
    char buf[40];
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // 17 significant digits bring a double back exactly when it is read again: {0.1, 0.5}
        // becomes "0.10000000000000001,0.5". The longest item, with comma, sign, point and
        // exponent, is about 25 characters and fits the buffer.
        std::snprintf(buf, sizeof buf, "%s%.17g", i ? "," : "", draws[i]);
        out += buf;
    }
    return out;
}

const char* railshow_binary()
{
#ifdef RAILSHOW_BINARY
    return RAILSHOW_BINARY;
#else
    return "";
#endif
}

const char* testlib_path()
{
    return RAILSHOW_TESTLIB;
}

// ---------------------------------------------------------------- the run

namespace {

// Owns one descriptor and closes it once. Copying is deleted because two owners would close the
// same number twice, the second time perhaps after it was given to another file. A value of -1
// means none, and reset() without an argument closes early.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Bytes read from the pty master, not yet handed to the emulator.
class Inbox {
public:
    Inbox() : data_(1 << 18) {}
    std::size_t size() const { return end_ - begin_; }
    const char* data() const { return data_.data() + begin_; }
    // n must not exceed size(). The bytes taken stay in the buffer ahead of begin_ until
    // read_from() needs the room; an emptied inbox starts again at 0, which spares that move.
    void consume(std::size_t n)
    {
        begin_ += n;
        if (begin_ == end_)
            begin_ = end_ = 0;
    }
    // Reads what the fd has; false once it reports end of file or EIO.
    bool read_from(int fd)
    {
        for (;;) {
            // Keeps at least 64 KiB free for each read. With 262144 bytes of buffer and end_ at
            // 200000, only 62144 are free: if begin_ is 150000, the 50000 waiting bytes move to
            // the front and 212144 are free; if begin_ is 0, nothing can be gained by moving and
            // the buffer doubles. Pointers from data() do not survive this.
            if (data_.size() - end_ < (1 << 16)) {
                if (begin_ > 0) {
                    std::memmove(data_.data(), data_.data() + begin_, size());
                    end_ -= begin_;
                    begin_ = 0;
                }
                if (data_.size() - end_ < (1 << 16))
                    data_.resize(data_.size() * 2);
            }
            const ssize_t n = ::read(fd, data_.data() + end_, data_.size() - end_);
            if (n > 0) {
                end_ += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Drained for now, but still open. The descriptor must be non-blocking, or the loop
            // would wait in read() instead of coming here.
            if (n < 0 && errno == EAGAIN)
                return true;
            return false;  // 0 or EIO: every slave descriptor is closed
        }
    }

private:
    std::vector<char> data_;
    std::size_t begin_ = 0, end_ = 0;
};

// The master and the error pipe are read in loops that stop at EAGAIN; on a blocking descriptor
// those loops would hang while the other sources went unread.
void set_nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes the terminal delivers for what the program wrote.
std::uint64_t delivered_bytes(int master, std::uint64_t bytes, std::uint64_t newlines)
{
    // With OPOST and ONLCR both set the terminal sends a carriage return before each newline, so
    // 100 bytes with 3 newlines arrive as 103. The modes are read afresh on each call because the
    // program may change them during the run.
    termios t{};
    if (::tcgetattr(master, &t) == 0 && (t.c_oflag & OPOST) && (t.c_oflag & ONLCR))
        return bytes + newlines;
    return bytes;
}

// Everything waiting in the terminal's input queue, complete lines or not.
std::string unread_input(int slave)
{
    termios t{};
    ::tcgetattr(slave, &t);
    // Without ICANON an unfinished line can be read too, and with VMIN and VTIME at 0 an empty
    // queue makes read() return 0 at once, which ends the loop below. The modes are left changed,
    // so they must be recorded before this is called.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &t);
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(slave, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// SIGKILL cannot be caught or ignored, so the wait needs no time limit. It is repeated when a
// signal interrupts it; otherwise the child would stay unreaped.
void kill_and_reap(pid_t pid, int& status)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// One run followed from start to end: the program started with its control
// socket and error pipe, then, message by message, each frame fed to the
// terminal, shown to the callback and acted on before the program may go on.
class Session {
public:
    Session(const RunSpec& setup, const FrameCallback& on_frame) : setup_(setup), on_frame_(on_frame) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // A callback that throws must not leave the program waiting for ever.
    ~Session()
    {
        if (pid_ > 0 && !reaped_)
            kill_and_reap(pid_, status_);
    }

    // Good for one call, as the result is moved out. A free run is reaped before cut_frames() so
    // that the log is read only after the program has finished with it; a followed run first
    // collects the last output. collect() comes last because it judges the byte totals and errors
    // the other steps leave.
    RunResult run()
    {
        if (!start())
            return std::move(result_);
        follow();
        if (setup_.free_run) {
            reap();
            cut_frames();
        } else {
            feed_the_rest();
            reap();
        }
        collect();
        return std::move(result_);
    }

private:
    bool start();
    void follow();
    bool handle_message();
    bool on_frame_message();
    void on_exit_message();
    bool act(std::uint64_t index);
    bool wait_for_input();
    void read_errors();
    void read_control();
    void feed_the_rest();
    std::uint64_t feed(std::uint64_t delivered);
    void cut_frames();
    void reap();
    void collect();
    void fail(std::string why);

    // Both are references, so the caller's objects must outlive the session; run_show() uses it
    // within a single expression.
    const RunSpec& setup_;
    const FrameCallback& on_frame_;
    RunResult result_;

    Fd control_, errors_, master_;
    Fd slave_;  // held open with keep_terminal
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::optional<Terminal> terminal_;
    Inbox inbox_;

    railshow_test_msg msg_{};
    std::size_t msg_filled_ = 0;
    bool msg_ready_ = false;
    bool exit_seen_ = false;
    bool pty_open_ = true, err_open_ = true, control_open_ = true;
    std::uint64_t expected_total_ = 0;  // bytes the pty should deliver, by the messages
    std::uint64_t fed_total_ = 0;
    // A free run's frame log and when the program was started (CLOCK_MONOTONIC).
    std::filesystem::path log_path_;
    bool log_read_ = false;
    double started_s_ = 0;
};

double monotonic_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::filesystem::path fresh_log_path()
{
    // The process number keeps test programs running side by side apart, and the serial keeps the
    // runs within one process apart.
    static unsigned serial = 0;
    return std::filesystem::temp_directory_path() /
           ("railshow-frames-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

// The control socket and the error pipe, then the program on a new terminal.
bool Session::start()
{
    // This and err_theirs close the parent's copies when start() returns. If they stayed open, the
    // parent would hold the far ends itself and never see end of file on the socket or the pipe.
    Fd control_theirs;
    if (setup_.free_run) {
        control_open_ = false;
    } else {
        int control[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
            result_.error = std::string("socketpair: ") + std::strerror(errno);
            return false;
        }
        control_.reset(control[0]);
        control_theirs.reset(control[1]);
    }
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        result_.error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    errors_.reset(err_pipe[0]);
    Fd err_theirs(err_pipe[1]);

    Environment env(setup_.term, testlib_path());
    if (!setup_.terminfo.empty())
        env.set("TERMINFO", setup_.terminfo);
    if (setup_.free_run) {
        log_path_ = fresh_log_path();
        env.set("RAILSHOW_TEST_LOG", log_path_.string());
        if (setup_.frame_cpu)
            env.set("RAILSHOW_TEST_FRAME_CPU", "1");
    } else {
        // The number stays valid in the child: fork() copies the descriptor table, and passing the
        // same descriptor as kept_fd keeps it open across the exec.
        env.set("RAILSHOW_TEST_FD", std::to_string(control_theirs.get()));
    }
    env.set("RAILSHOW_TEST_TIME", std::to_string(setup_.time));
    env.set("RAILSHOW_TEST_DRAWS", format_draws(setup_.draws));
    if (setup_.fail_alloc)
        env.set("RAILSHOW_TEST_FAIL_ALLOC", std::to_string(*setup_.fail_alloc));
    // Applied last, so a run's own settings win over those above; an entry without a value removes
    // the variable.
    for (const auto& [name, value] : setup_.env) {
        if (value)
            env.set(name, *value);
        else
            env.unset(name);
    }
    std::vector<std::string> argv{setup_.program.empty() ? railshow_binary() : setup_.program};
    argv.insert(argv.end(), setup_.args.begin(), setup_.args.end());

    // Errors go to the pipe, away from the screen.
    started_s_ = monotonic_seconds();
    const Started started = start_in_pty(
        argv, env.entries(), {setup_.rows, setup_.cols, err_theirs.get(), control_theirs.get(), setup_.keep_terminal});
    if (started.pid < 0) {
        result_.error = started.error;
        return false;
    }
    pid_ = started.pid;
    master_.reset(started.master);
    slave_.reset(started.slave);
    set_nonblocking(master_.get());
    set_nonblocking(errors_.get());
    // The emulator gets the same size as the pseudo-terminal, or lines would wrap and scroll
    // differently from what the program expects. It is also given the master's descriptor.
    terminal_.emplace(setup_.rows, setup_.cols, master_.get());
    return true;
}

void Session::follow()
{
    for (;;) {
        // A ready message is tried before each wait. If it is still ready afterwards, its frame's
        // bytes are incomplete, and the loop falls through to wait for more; once it is dealt
        // with, the loop starts over without waiting.
        if (msg_ready_) {
            if (!handle_message())
                return;
            if (!msg_ready_)
                continue;
        }
        // A terminal held open never reports its end.
        if ((!pty_open_ || slave_.get() >= 0) && !err_open_ && !control_open_)
            return;
        if (!wait_for_input())
            return;
    }
}

// False when the run cannot be followed any further. The message stays ready
// while a frame's bytes have not all arrived.
bool Session::handle_message()
{
    switch (msg_.kind) {
    case RAILSHOW_MSG_FRAME:
        return on_frame_message();
    case RAILSHOW_MSG_EXIT:
        on_exit_message();
        return result_.error.empty();
    default:
        fail("unknown message from the test library");
        return false;
    }
}

bool Session::on_frame_message()
{
    const std::uint64_t expected = delivered_bytes(master_.get(), msg_.out_bytes, msg_.out_newlines);
    // The message travels by socket and may overtake the frame's output in the terminal. Going on
    // now would show the callback half a frame. Once the terminal has closed nothing more can
    // come, so the frame is taken with what there is.
    if (inbox_.size() < expected && pty_open_)
        return true;
    const std::uint64_t delivered = feed(expected);
    const std::uint64_t changed = terminal_->take_changed_cells();
    const std::int64_t delay = msg_.usleep_us;
    // Only distinct delays are kept, in order of first appearance: pauses of 300, 300 and 500
    // leave [300, 500].
    if (std::find(result_.delays.begin(), result_.delays.end(), delay) == result_.delays.end())
        result_.delays.push_back(delay);
    // Actions and callbacks count frames from 0, the messages from 1: the first frame has index 0,
    // and frames is then 1, which must equal msg_.frame. A gap means a message was lost or
    // repeated.
    const std::uint64_t index = result_.frames++;
    if (msg_.frame != result_.frames) {
        fail("frame messages out of step");
        return false;
    }
    if (on_frame_)
        on_frame_(Frame{index, delay, msg_.out_bytes, msg_.out_writes, msg_.polls, delivered, changed, 0,
                        terminal_->screen()});
    const bool release = act(index);
    msg_ready_ = false;
    msg_filled_ = 0;
    const char go = 1;
    // This byte lets the program go on. An action may just have killed it, and without
    // MSG_NOSIGNAL sending to a closed socket would end the test process with SIGPIPE.
    if (release)
        ::send(control_.get(), &go, 1, MSG_NOSIGNAL);
    return true;
}

void Session::on_exit_message()
{
    exit_seen_ = true;
    msg_ready_ = false;
    result_.seeded = msg_.seeded != 0;
    std::copy(std::begin(msg_.seed), std::end(msg_.seed), result_.seed.begin());
    result_.drand48_calls = msg_.drand48_calls;
    result_.writes = msg_.total_out_writes;
    result_.bytes = msg_.total_out_bytes;
    result_.polls = msg_.total_polls;
    result_.bytes_after_last_frame = msg_.out_bytes;
    // Only counted here; feed_the_rest() waits for these bytes and feeds them.
    expected_total_ += delivered_bytes(master_.get(), msg_.out_bytes, msg_.out_newlines);
    if (msg_.frame != result_.frames)
        fail("exit message counts " + std::to_string(msg_.frame) + " frames, seen " + std::to_string(result_.frames));
}

// The actions after frame index, while the program waits; false when the
// frame is not to be released.
bool Session::act(std::uint64_t index)
{
    bool release = true;
    for (const Action& a : setup_.actions) {
        if (a.frame != index)
            continue;
        // One action that withholds the release is enough to hold the frame, but the frame's other
        // actions are still carried out, in the order listed.
        release = release && a.release;
        switch (a.kind) {
        case Action::Kind::resize: {
            winsize ws{};
            ws.ws_row = static_cast<unsigned short>(a.rows);
            // The kernel's size and the emulator's are changed together while the program waits,
            // so no output of a later frame is drawn at the old size.
            ws.ws_col = static_cast<unsigned short>(a.cols);
            ::ioctl(master_.get(), TIOCSWINSZ, &ws);
            terminal_->resize(a.rows, a.cols);
            break;
        }
        case Action::Kind::signal:
            ::kill(pid_, a.signal);
            break;
        case Action::Kind::keys:
            [[maybe_unused]] auto w = ::write(master_.get(), a.keys.data(), a.keys.size());
            break;
        }
    }
    return release;
}

// Waits for the terminal, the error pipe or the control socket; false when
// nothing came in time.
bool Session::wait_for_input()
{
    // poll() skips negative descriptors, which is how closed sources drop out. The control socket
    // is also left out while a message is ready, because reading another would overwrite msg_
    // before it was handled.
    pollfd fds[3] = {
        {pty_open_ ? master_.get() : -1, POLLIN, 0},
        {err_open_ ? errors_.get() : -1, POLLIN, 0},
        {control_open_ && !msg_ready_ ? control_.get() : -1, POLLIN, 0},
    };
    const int ready = ::poll(fds, 3, static_cast<int>(setup_.timeout.count()));
    // An interrupted wait counts as progress and starts again with the full timeout. The limit is
    // therefore on silence, not on the length of the whole run.
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready <= 0) {
        fail("no progress for " + std::to_string(setup_.timeout.count()) + " ms after frame " +
             std::to_string(result_.frames));
        return false;
    }
    if (fds[0].revents)
        pty_open_ = inbox_.read_from(master_.get());
    if (fds[1].revents)
        read_errors();
    if (fds[2].revents)
        read_control();
    return true;
}

void Session::read_errors()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(errors_.get(), buf, sizeof buf);
        if (n > 0) {
            result_.stderr_text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            err_open_ = false;
        return;
    }
}

void Session::read_control()
{
    // A stream socket may deliver a message in pieces, so msg_filled_ remembers how much has come
    // and the next read continues there. The message is ready only when the whole structure is
    // filled.
    const ssize_t n = ::read(control_.get(), reinterpret_cast<char*>(&msg_) + msg_filled_, sizeof msg_ - msg_filled_);
    if (n > 0) {
        msg_filled_ += static_cast<std::size_t>(n);
        if (msg_filled_ == sizeof msg_) {
            msg_ready_ = true;
            msg_filled_ = 0;
        }
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        control_open_ = false;
    }
}

// What came after the last frame: the teardown, and whatever the C library
// flushes at exit, after the test library's last count. Through a terminal
// held open, it may still be on its way.
void Session::feed_the_rest()
{
    // On a loaded machine the pty has been seen to report its end before the
    // program's last bytes could be read: a moment more for them.
    const auto held = slave_.get() >= 0;
    if (result_.error.empty() && (held || exit_seen_)) {
        const auto deadline = std::chrono::steady_clock::now() +
                              (held ? setup_.timeout : std::chrono::milliseconds(1000));
        // Stops as soon as the announced bytes are in, so the deadline costs time only when some
        // are missing. Bytes still in the inbox count as arrived, since they are fed below.
        while (fed_total_ + inbox_.size() < expected_total_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_.get(), POLLIN, 0};
            // After a reported end poll() returns at once, so the short pause keeps this from
            // spinning until the deadline. With the slave held open no end is reported, and poll()
            // does the waiting.
            if (::poll(&p, 1, 10) > 0 && !inbox_.read_from(master_.get()) && !held) {
                const timespec pause{0, 5000000};
                ::nanosleep(&pause, nullptr);
            }
        }
    }
    if (inbox_.size() > 0) {
        fed_total_ += inbox_.size();
        terminal_->feed(inbox_.data(), inbox_.size());
        inbox_.consume(inbox_.size());
    }
}

// Feeds the terminal what the program wrote for one frame, as far as it has
// arrived; returns what was fed.
std::uint64_t Session::feed(std::uint64_t delivered)
{
    const std::size_t n = std::min<std::size_t>(inbox_.size(), delivered);
    terminal_->feed(inbox_.data(), n);
    inbox_.consume(n);
    fed_total_ += n;
    // The full expected count is added even if fewer bytes were fed. The shortfall stays visible
    // in the totals, and collect() reports it.
    expected_total_ += delivered;
    return n;
}

// A free run's frames, from its log: each frame's bytes fed in turn.
void Session::cut_frames()
{
    std::ifstream log(log_path_);
    bool onlcr = false;
    for (std::string line; std::getline(log, line);) {
        // One readable line is enough to show that a log was written; without it collect() treats
        // the run as failed.
        log_read_ = true;
        std::istringstream in(line);
        char kind = 0;
        in >> kind;
        if (kind == 'S') {
            double sec = 0, nsec = 0;
            in >> sec >> nsec;
            // Both times must come from the same monotonic clock. With the start at 105.20 s and a
            // log line of 105 s and 250000000 ns, the first frame took 50 ms.
            result_.figures.first_frame_ms = (sec + nsec * 1e-9 - started_s_) * 1e3;
        } else if (kind == 'O') {
            in >> onlcr;
        } else if (kind == 'C') {
            long long first = 0, last = 0;
            in >> first >> last;
            result_.figures.cpu_ns = last - first;
        } else if (kind == 'M') {
            in >> result_.figures.max_rss_kib;
        } else if (kind == 'F' || kind == 'T') {
            std::uint64_t bytes = 0, writes = 0, newlines = 0, polls = 0;
            std::int64_t delay = 0;
            long long cpu = 0;
            in >> bytes >> writes >> newlines >> polls >> delay >> cpu;
            result_.bytes += bytes;
            result_.writes += writes;
            result_.polls += polls;
            // The flag comes from an O line, which must stand before the frames it applies to. The
            // terminal cannot be asked here, as the program has ended and may have put its modes
            // back.
            const std::uint64_t expected = bytes + (onlcr ? newlines : 0);
            // The T line counts what was written after the last frame. It adds to the totals but
            // is no frame, so there is no callback; its bytes are fed after the loop with the rest
            // of the inbox.
            if (kind == 'T') {
                result_.bytes_after_last_frame = bytes;
                expected_total_ += expected;
                continue;
            }
            const std::uint64_t delivered = feed(expected);
            const std::uint64_t changed = terminal_->take_changed_cells();
            if (std::find(result_.delays.begin(), result_.delays.end(), delay) == result_.delays.end())
                result_.delays.push_back(delay);
            const std::uint64_t index = result_.frames++;
            if (on_frame_)
                on_frame_(Frame{index, delay, bytes, writes, polls, delivered, changed, cpu, terminal_->screen()});
        }
    }
    log.close();
    std::filesystem::remove(log_path_);
    // What the C library flushes at exit (the teardown's cursor move) comes
    // after the last count: a few bytes at most.
    if (fed_total_ + inbox_.size() > expected_total_ + 64)
        result_.error = "the terminal delivered " + std::to_string(fed_total_ + inbox_.size()) +
                        " bytes, the frame log counts " + std::to_string(expected_total_);
    fed_total_ += inbox_.size();
    terminal_->feed(inbox_.data(), inbox_.size());
    inbox_.consume(inbox_.size());
}

void Session::reap()
{
    if (!reaped_) {
        // Every descriptor of the child is closed; it is exiting or gone.
        const auto deadline = std::chrono::steady_clock::now() + setup_.timeout;
        // Polls once a millisecond with WNOHANG, so that a program that never exits runs into the
        // deadline instead of blocking the test. wait4() is used because it also gives the child's
        // processor times.
        for (;;) {
            rusage usage{};
            const pid_t w = ::wait4(pid_, &status_, WNOHANG, &usage);
            if (w == pid_) {
                result_.figures.user_s = static_cast<double>(usage.ru_utime.tv_sec) +
                                         static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
                result_.figures.sys_s = static_cast<double>(usage.ru_stime.tv_sec) +
                                        static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
            }
            // Any error but an interruption also ends the wait, since there is then no child left
            // to wait for.
            if (w == pid_ || (w < 0 && errno != EINTR)) {
                reaped_ = true;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                fail("the program closed its terminal but did not exit");
                break;
            }
            const timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (WIFEXITED(status_)) {
        result_.exited = true;
        result_.exit_code = WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        result_.term_signal = WTERMSIG(status_);
    }
}

// The terminal as the run left it, and whether the run was followed whole.
void Session::collect()
{
    ::tcgetattr(master_.get(), &result_.tty);
    // The modes had to be stored in result_.tty first, because unread_input() switches the
    // terminal out of canonical mode.
    if (slave_.get() >= 0)
        result_.unread_input = unread_input(slave_.get());
    const Terminal& t = *terminal_;
    result_.final_screen = t.screen();
    result_.end = t.end();

    // An earlier error is kept, as it is nearer the cause than a missing message or missing bytes,
    // which often just follow from it. completed is set only here, when the end was recorded and
    // no expected byte is missing.
    if (result_.error.empty()) {
        if (setup_.free_run ? !log_read_ : !exit_seen_)
            result_.error = setup_.free_run ? "the program left no frame log"
                                            : "the program ended without the test library's exit message";
        else if (fed_total_ < expected_total_)
            result_.error = "the terminal delivered " + std::to_string(fed_total_) + " bytes, the program wrote " +
                            std::to_string(expected_total_);
        else
            result_.completed = true;
    }
}

void Session::fail(std::string why)
{
    // Needs a started program: pid_ must be a real process number, as kill() gives -1 a much wider
    // meaning. Setting reaped_ keeps reap() and the destructor from waiting for or killing a
    // number that may since belong to another process.
    result_.error = std::move(why);
    kill_and_reap(pid_, status_);
    reaped_ = true;
}

} // namespace

RunResult run_show(const RunSpec& setup, const FrameCallback& on_frame)
{
    return Session(setup, on_frame).run();
}

// ---------------------------------------------------------------- given back

const termios& fresh_tty_modes()
{
    // Measured once, on the first call, from a terminal no program has touched, and reused after
    // that; the expected modes are thus the system's own defaults and not a fixed list.
    static const termios modes = [] {
        termios t{};
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            ::tcgetattr(slave, &t);
            ::close(master);
            ::close(slave);
        }
        return t;
    }();
    return modes;
}

bool same_modes(const termios& a, const termios& b)
{
    // Only the four flag words are compared; control characters and line speeds do not count as a
    // difference.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

std::string describe_modes(const termios& t)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "iflag %#o oflag %#o lflag %#o cflag %#o (echo %s, icanon %s, onlcr %s)",
                  static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_lflag),
                  static_cast<unsigned>(t.c_cflag), t.c_lflag & ECHO ? "on" : "off", t.c_lflag & ICANON ? "on" : "off",
                  t.c_oflag & ONLCR ? "on" : "off");
    return buf;
}

// Returns one line for each thing left undone, and an empty string when the terminal was given
// back properly. rows_at_end is the height after the last resize, not the height at the start.
std::string not_given_back(const termios& modes, const TerminalEnd& end, int rows_at_end)
{
    std::string out;
    if (!same_modes(modes, fresh_tty_modes()))
        out += "terminal modes not restored: " + describe_modes(modes) + ", a new terminal has " +
               describe_modes(fresh_tty_modes()) + "\n";
    if (end.alt_screen)
        out += "left on the alternate screen\n";
    if (!end.cursor_visible)
        out += "cursor left hidden\n";
    if (end.alt_entries > 0) {
        // Positions count from 0, so on 24 rows the cursor must be at row 23, column 0 when the
        // alternate screen is left. A program that never entered that screen is not held to this.
        const Pos parked{rows_at_end - 1, 0};
        if (end.cursor_leaving_alt != parked)
            out += "cursor not parked at the bottom left\n";
        // Leaving the alternate screen puts the cursor back where the shell
        // had it, at the top left of a new terminal; nothing sent after that
        // may move it, or the prompt would not come back below the command.
        if (end.cursor != Pos{0, 0})
            out += "the cursor moved after the show's screen was left\n";
    }
    return out;
}

std::string not_given_back(const RunResult& r, int rows_at_end)
{
    return not_given_back(r.tty, r.end, rows_at_end);
}

} // namespace harness

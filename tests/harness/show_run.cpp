#include "show_run.hpp"

#include "testlib_protocol.h"

#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace show {

// ---------------------------------------------------------------- Screen

char Screen::cell(int row, int col) const
{
    if (row < 0 || row >= height() || col < 0 || col >= width_)
        return ' ';
    return lines_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

std::string Screen::rows(int first, int count, int col, int width) const
{
    if (width < 0)
        width = std::max(0, width_ - col);
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(0, count) * (width + 1)));
    for (int r = first; r < first + count; ++r) {
        if (r != first)
            out += '\n';
        for (int c = col; c < col + width; ++c)
            out += cell(r, c);
    }
    return out;
}

bool Screen::blank() const
{
    return first_nonblank_row() < 0;
}

int Screen::first_nonblank_row() const
{
    for (int r = 0; r < height(); ++r)
        if (line(r).find_first_not_of(' ') != std::string::npos)
            return r;
    return -1;
}

int Screen::last_nonblank_row() const
{
    for (int r = height() - 1; r >= 0; --r)
        if (line(r).find_first_not_of(' ') != std::string::npos)
            return r;
    return -1;
}

void Screen::resize(int height, int width)
{
    width_ = width;
    lines_.resize(static_cast<std::size_t>(height));
    for (auto& l : lines_)
        l.resize(static_cast<std::size_t>(width), ' ');
}

// ---------------------------------------------------------------- RunResult

std::string sanitizer_report(const std::string& stderr_text)
{
    static constexpr const char* markers[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
        "WARNING: AddressSanitizer", "UndefinedBehaviorSanitizer",
    };
    std::size_t first = std::string::npos;
    for (const char* m : markers)
        first = std::min(first, stderr_text.find(m));
    if (first == std::string::npos)
        return {};
    const std::size_t line_start = stderr_text.rfind('\n', first);
    return stderr_text.substr(line_start == std::string::npos ? 0 : line_start + 1);
}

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

std::string format_draws(const std::vector<double>& draws)
{
    std::string out;
    char buf[40];
    for (std::size_t i = 0; i < draws.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.17g", i ? "," : "", draws[i]);
        out += buf;
    }
    return out;
}

bool starts_with_name(const char* entry, std::string_view name)
{
    return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// The program's environment: ours, less whatever would make the run depend on
// the machine, plus the test library's settings.
std::vector<std::string> child_environment(const RunSpec& setup, int control_fd)
{
    static constexpr std::string_view dropped[] = {
        "LINES", "COLUMNS", "TERM", "TERMCAP", "LANG", "LANGUAGE", "LD_PRELOAD",
    };
    std::vector<std::string> env;
    std::string asan = "verify_asan_link_order=0";
    std::string ubsan = "print_stacktrace=1";
    for (char** e = environ; *e; ++e) {
        const char* entry = *e;
        if (std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "RAILSHOW_TEST_", 14) == 0)
            continue;
        if (std::any_of(std::begin(dropped), std::end(dropped), [&](std::string_view n) { return starts_with_name(entry, n); }))
            continue;
        // Keep the caller's sanitizer options; ours go last, so they win.
        if (starts_with_name(entry, "ASAN_OPTIONS")) {
            asan = std::string(entry + 13) + ":" + asan;
            continue;
        }
        if (starts_with_name(entry, "UBSAN_OPTIONS")) {
            ubsan = std::string(entry + 14) + ":" + ubsan;
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back("TERM=" + setup.term);
    env.push_back("LC_ALL=C");
    // ASan insists on being the first library loaded; the test library is
    // not instrumented, so preloading it ahead of ASan is safe.
    env.push_back("ASAN_OPTIONS=" + asan);
    env.push_back("UBSAN_OPTIONS=" + ubsan);
    env.push_back(std::string("LD_PRELOAD=") + testlib_path());
    env.push_back("RAILSHOW_TEST_FD=" + std::to_string(control_fd));
    env.push_back("RAILSHOW_TEST_TIME=" + std::to_string(setup.time));
    env.push_back("RAILSHOW_TEST_DRAWS=" + format_draws(setup.draws));
    if (setup.fail_alloc)
        env.push_back("RAILSHOW_TEST_FAIL_ALLOC=" + std::to_string(*setup.fail_alloc));
    for (const auto& [name, value] : setup.env) {
        std::erase_if(env, [&](const std::string& e) { return starts_with_name(e.c_str(), name); });
        if (value)
            env.push_back(name + "=" + *value);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Expands "repeat the last character" (CSI n b) before the emulator sees it.
// libvterm 0.1.4 mishandles a repeat that ends one column short of the right
// margin: it leaves a wrap pending, so the next character lands on the row
// below, where a real terminal puts it in the last column. curses sends such
// repeats for xterm-256color, the terminal type most users have.
class RepeatExpander {
public:
    // Appends the bytes to out with every repeat written out in full.
    void filter(const char* bytes, std::size_t size, std::string& out)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            switch (state_) {
            case State::ground:
                if (c == '\x1b') {
                    state_ = State::escape;
                    continue;
                }
                if (c >= 0x20 && c < 0x7f)
                    last_ = c;
                out += c;
                break;
            case State::escape:
                if (c == '[') {
                    state_ = State::csi;
                    csi_.clear();
                    continue;
                }
                out += '\x1b';
                out += c;
                // ESC, intermediates, a final byte: nothing here is printed.
                state_ = (c >= 0x20 && c <= 0x2f) ? State::escape_intermediate : State::ground;
                break;
            case State::escape_intermediate:
                out += c;
                if (!(c >= 0x20 && c <= 0x2f))
                    state_ = State::ground;
                break;
            case State::csi:
                csi_ += c;
                if (c >= 0x40 && c <= 0x7e) {
                    state_ = State::ground;
                    if (c == 'b' && csi_.find_first_not_of("0123456789") == csi_.size() - 1) {
                        const int n = csi_.size() > 1 ? std::atoi(csi_.c_str()) : 1;
                        out.append(static_cast<std::size_t>(std::max(n, 1)), last_);
                    } else {
                        out += "\x1b[";
                        out += csi_;
                    }
                }
                break;
            }
        }
    }

private:
    enum class State { ground, escape, escape_intermediate, csi };
    State state_ = State::ground;
    char last_ = ' ';
    std::string csi_;
};

// libvterm behind a grid that follows the emulator's damage reports cell by
// cell: a pass frame changes a few hundred cells, not the whole screen.
class Emulator {
public:
    Emulator(int rows, int cols, int master) : master_(master), screen_(rows, cols)
    {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &Emulator::on_output, this);
        vscreen_ = vterm_obtain_screen(vt_);
        state_ = vterm_obtain_state(vt_);
        static const VTermScreenCallbacks callbacks = {
            &Emulator::on_damage, nullptr, nullptr, &Emulator::on_termprop, nullptr, &Emulator::on_resize, nullptr, nullptr,
        };
        vterm_screen_set_callbacks(vscreen_, &callbacks, this);
        // Damage is reported at once, cell by cell, with the cells already changed.
        vterm_screen_set_damage_merge(vscreen_, VTERM_DAMAGE_CELL);
        vterm_screen_enable_altscreen(vscreen_, 1);
        vterm_screen_reset(vscreen_, 1);
        full_refresh_ = true;
        refresh();
    }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
    ~Emulator() { vterm_free(vt_); }

    void feed(const char* bytes, std::size_t size)
    {
        if (size == 0)
            return;
        expanded_.clear();
        repeats_.filter(bytes, size, expanded_);
        vterm_input_write(vt_, expanded_.data(), expanded_.size());
        refresh();
    }

    void resize(int rows, int cols)
    {
        vterm_set_size(vt_, rows, cols);
        refresh();
    }

    const Screen& screen() const { return screen_; }
    bool entered_alt() const { return entered_alt_; }
    bool left_alt() const { return left_alt_; }
    std::optional<Pos> cursor_leaving_alt() const { return cursor_leaving_alt_; }

private:
    static int on_damage(VTermRect rect, void* user)
    {
        auto* self = static_cast<Emulator*>(user);
        if (!self->full_refresh_)
            self->copy(rect);
        return 1;
    }

    static int on_termprop(VTermProp prop, VTermValue* value, void* user)
    {
        auto* self = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            if (value->boolean) {
                self->entered_alt_ = true;
            } else if (self->entered_alt_) {
                // Called before the saved cursor is restored: this is where
                // the program left it.
                VTermPos pos;
                vterm_state_get_cursorpos(self->state_, &pos);
                self->cursor_leaving_alt_ = Pos{pos.row, pos.col};
                self->left_alt_ = true;
            }
            self->full_refresh_ = true;
        }
        return 1;
    }

    static int on_resize(int rows, int cols, void* user)
    {
        auto* self = static_cast<Emulator*>(user);
        self->screen_.resize(rows, cols);
        self->full_refresh_ = true;
        return 1;
    }

    // Answers to the program's queries go back to it, as from a real terminal.
    static void on_output(const char* s, std::size_t len, void* user)
    {
        auto* self = static_cast<Emulator*>(user);
        while (len > 0) {
            const ssize_t n = ::write(self->master_, s, len);
            if (n <= 0)
                return;
            s += n;
            len -= static_cast<std::size_t>(n);
        }
    }

    void copy(VTermRect rect)
    {
        VTermScreenCell cell;
        const int rows = std::min(rect.end_row, screen_.height());
        const int cols = std::min(rect.end_col, screen_.width());
        for (int r = std::max(0, rect.start_row); r < rows; ++r) {
            for (int c = std::max(0, rect.start_col); c < cols; ++c) {
                char shown = ' ';
                if (vterm_screen_get_cell(vscreen_, VTermPos{r, c}, &cell)) {
                    const std::uint32_t ch = cell.chars[0];
                    shown = ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
                }
                screen_.set_cell(r, c, shown);
            }
        }
    }

    void refresh()
    {
        if (full_refresh_) {
            full_refresh_ = false;
            copy(VTermRect{0, screen_.height(), 0, screen_.width()});
        }
        VTermPos pos;
        vterm_state_get_cursorpos(state_, &pos);
        screen_.set_cursor(Pos{pos.row, pos.col});
    }

    int master_;
    VTerm* vt_ = nullptr;
    RepeatExpander repeats_;
    std::string expanded_;
    VTermScreen* vscreen_ = nullptr;
    VTermState* state_ = nullptr;
    Screen screen_;
    bool full_refresh_ = false;
    bool entered_alt_ = false;
    bool left_alt_ = false;
    std::optional<Pos> cursor_leaving_alt_;
};

// Bytes read from the pty master, not yet handed to the emulator.
class Inbox {
public:
    Inbox() : data_(1 << 18) {}
    std::size_t size() const { return end_ - begin_; }
    const char* data() const { return data_.data() + begin_; }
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
            if (n < 0 && errno == EAGAIN)
                return true;
            return false;  // 0 or EIO: every slave descriptor is closed
        }
    }

private:
    std::vector<char> data_;
    std::size_t begin_ = 0, end_ = 0;
};

void set_nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes the terminal delivers for what the program wrote.
std::uint64_t delivered_bytes(int master, std::uint64_t bytes, std::uint64_t newlines)
{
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

void kill_and_reap(pid_t pid, int& status)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

RunResult run_show(const RunSpec& setup, const FrameCallback& on_frame)
{
    RunResult result;
    const std::string program = setup.program.empty() ? railshow_binary() : setup.program;

    int control[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
        result.error = std::string("socketpair: ") + std::strerror(errno);
        return result;
    }
    Fd control_ours(control[0]), control_theirs(control[1]);
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    Fd err_ours(err_pipe[0]), err_theirs(err_pipe[1]);

    // Everything the child needs is made before the fork.
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), setup.args.begin(), setup.args.end());
    std::vector<std::string> env_strings = child_environment(setup, control_theirs.get());
    std::vector<char*> argv = pointers(argv_strings);
    std::vector<char*> envp = pointers(env_strings);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(setup.rows);
    ws.ws_col = static_cast<unsigned short>(setup.cols);
    int master_fd = -1, slave_fd = -1;
    if (::openpty(&master_fd, &slave_fd, nullptr, nullptr, &ws) != 0) {
        result.error = std::string("openpty: ") + std::strerror(errno);
        return result;
    }
    Fd master(master_fd), slave(slave_fd);
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.error = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        // A session leader with the pty as controlling terminal on fds 0-2;
        // errors go to the pipe instead, away from the screen.
        ::close(master_fd);
        ::login_tty(slave_fd);
        ::dup2(err_theirs.get(), 2);
        ::fcntl(control_theirs.get(), F_SETFD, 0);
        ::execve(program.c_str(), argv.data(), envp.data());
        const char msg[] = "run_show: cannot execute the program\n";
        [[maybe_unused]] auto n = ::write(2, msg, sizeof msg - 1);
        ::_exit(127);
    }
    if (!setup.keep_terminal)
        slave.reset();
    control_theirs.reset();
    err_theirs.reset();
    set_nonblocking(master.get());
    set_nonblocking(err_ours.get());

    Emulator emulator(setup.rows, setup.cols, master.get());
    Inbox inbox;
    railshow_test_msg msg{};
    std::size_t msg_filled = 0;
    bool msg_ready = false;
    bool exit_seen = false;
    bool pty_open = true, err_open = true, control_open = true;
    std::uint64_t expected_total = 0;  // bytes the pty should deliver, by the messages
    std::uint64_t fed_total = 0;
    int status = 0;
    bool reaped = false;

    auto fail = [&](std::string why) {
        result.error = std::move(why);
        kill_and_reap(pid, status);
        reaped = true;
    };
    // A callback that throws must not leave the program waiting for ever.
    struct Reaper {
        pid_t pid;
        const bool& reaped;
        ~Reaper()
        {
            int ignored = 0;
            if (!reaped)
                kill_and_reap(pid, ignored);
        }
    } reaper{pid, reaped};

    for (;;) {
        if (msg_ready && msg.kind == RAILSHOW_MSG_FRAME) {
            const std::uint64_t expected = delivered_bytes(master.get(), msg.out_bytes, msg.out_newlines);
            if (inbox.size() >= expected || !pty_open) {
                const std::size_t n = std::min<std::size_t>(inbox.size(), expected);
                emulator.feed(inbox.data(), n);
                inbox.consume(n);
                fed_total += n;
                expected_total += expected;
                const std::int64_t delay = msg.usleep_us;
                if (std::find(result.delays.begin(), result.delays.end(), delay) == result.delays.end())
                    result.delays.push_back(delay);
                const std::uint64_t index = result.frames++;
                if (msg.frame != result.frames) {
                    fail("frame messages out of step");
                    break;
                }
                if (on_frame)
                    on_frame(Frame{index, delay, msg.out_bytes, msg.out_writes, msg.polls, emulator.screen()});
                for (const Action& a : setup.actions) {
                    if (a.frame != index)
                        continue;
                    switch (a.kind) {
                    case Action::Kind::resize: {
                        winsize nws{};
                        nws.ws_row = static_cast<unsigned short>(a.rows);
                        nws.ws_col = static_cast<unsigned short>(a.cols);
                        ::ioctl(master.get(), TIOCSWINSZ, &nws);
                        emulator.resize(a.rows, a.cols);
                        break;
                    }
                    case Action::Kind::signal:
                        ::kill(pid, a.signal);
                        break;
                    case Action::Kind::keys:
                        [[maybe_unused]] auto w = ::write(master.get(), a.keys.data(), a.keys.size());
                        break;
                    }
                }
                msg_ready = false;
                msg_filled = 0;
                const char go = 1;
                ::send(control_ours.get(), &go, 1, MSG_NOSIGNAL);
                continue;
            }
        } else if (msg_ready && msg.kind == RAILSHOW_MSG_EXIT) {
            exit_seen = true;
            msg_ready = false;
            result.seeded = msg.seeded != 0;
            std::copy(std::begin(msg.seed), std::end(msg.seed), result.seed.begin());
            result.drand48_calls = msg.drand48_calls;
            result.writes = msg.total_out_writes;
            result.bytes = msg.total_out_bytes;
            result.polls = msg.total_polls;
            result.bytes_after_last_frame = msg.out_bytes;
            expected_total += delivered_bytes(master.get(), msg.out_bytes, msg.out_newlines);
            if (msg.frame != result.frames) {
                fail("exit message counts " + std::to_string(msg.frame) + " frames, seen " + std::to_string(result.frames));
                break;
            }
        } else if (msg_ready) {
            fail("unknown message from the test library");
            break;
        }

        // A terminal held open never reports its end.
        if ((!pty_open || slave.get() >= 0) && !err_open && !control_open)
            break;

        pollfd fds[3] = {
            {pty_open ? master.get() : -1, POLLIN, 0},
            {err_open ? err_ours.get() : -1, POLLIN, 0},
            {control_open && !msg_ready ? control_ours.get() : -1, POLLIN, 0},
        };
        const int ready = ::poll(fds, 3, static_cast<int>(setup.timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            fail("no progress for " + std::to_string(setup.timeout.count()) + " ms after frame " + std::to_string(result.frames));
            break;
        }
        if (fds[0].revents)
            pty_open = inbox.read_from(master.get());
        if (fds[1].revents) {
            char buf[4096];
            for (;;) {
                const ssize_t n = ::read(err_ours.get(), buf, sizeof buf);
                if (n > 0) {
                    result.stderr_text.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n == 0 || errno != EAGAIN)
                    err_open = false;
                break;
            }
        }
        if (fds[2].revents) {
            const ssize_t n = ::read(control_ours.get(), reinterpret_cast<char*>(&msg) + msg_filled, sizeof msg - msg_filled);
            if (n > 0) {
                msg_filled += static_cast<std::size_t>(n);
                if (msg_filled == sizeof msg) {
                    msg_ready = true;
                    msg_filled = 0;
                }
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                control_open = false;
            }
        }
    }

    // What came after the last frame: the teardown, and whatever the C
    // library flushes at exit, after the test library's last count. Through
    // a terminal held open, it may still be on its way.
    if (slave.get() >= 0 && result.error.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + setup.timeout;
        while (fed_total + inbox.size() < expected_total && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master.get(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                inbox.read_from(master.get());
        }
    }
    if (inbox.size() > 0) {
        fed_total += inbox.size();
        emulator.feed(inbox.data(), inbox.size());
        inbox.consume(inbox.size());
    }

    if (!reaped) {
        // Every descriptor of the child is closed; it is exiting or gone.
        const auto deadline = std::chrono::steady_clock::now() + setup.timeout;
        for (;;) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid || (w < 0 && errno != EINTR)) {
                reaped = true;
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
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.term_signal = WTERMSIG(status);
    }

    ::tcgetattr(master.get(), &result.tty);
    if (slave.get() >= 0)
        result.unread_input = unread_input(slave.get());
    result.final_screen = emulator.screen();
    result.cursor_at_end = emulator.screen().cursor();
    result.entered_alt_screen = emulator.entered_alt();
    result.left_alt_screen = emulator.left_alt();
    result.cursor_leaving_alt_screen = emulator.cursor_leaving_alt();

    if (result.error.empty()) {
        if (!exit_seen)
            result.error = "the program ended without the test library's exit message";
        else if (fed_total < expected_total)
            result.error = "the terminal delivered " + std::to_string(fed_total) + " bytes, the program wrote " +
                           std::to_string(expected_total);
        else
            result.completed = true;
    }
    return result;
}

} // namespace show

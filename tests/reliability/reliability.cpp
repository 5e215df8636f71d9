#include "reliability.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <pty.h>
#include <unistd.h>

namespace reliability {

namespace {

struct Resize {
    std::uint64_t offset;  // bytes of the recording before it
    int rows, cols;
};

// Plays a recording into a fresh terminal, resizing where the pty was resized.
class Replay {
public:
    Replay(int rows, int cols) : terminal_(rows, cols) {}

    void feed(const std::string& bytes, std::size_t from, std::size_t to)
    {
        // In pieces of the size a terminal reads at once.
        for (std::size_t at = from; at < to; at += 4096)
            terminal_.feed(bytes.data() + at, std::min<std::size_t>(4096, to - at));
    }
    void resize(int rows, int cols) { terminal_.resize(rows, cols); }

    TerminalEnd end() const
    {
        TerminalEnd out;
        out.alt_screen = terminal_.on_alt_screen();
        out.cursor_visible = terminal_.cursor_visible();
        out.alt_entries = terminal_.alt_screen_entries();
        out.cursor_leaving_alt = terminal_.cursor_leaving_alt_screen();
        out.screen = terminal_.screen();
        return out;
    }

private:
    harness::Terminal terminal_;
};

std::filesystem::path fresh_record_path()
{
    static std::atomic<unsigned> serial{0};
    return std::filesystem::temp_directory_path() /
           ("railshow-record-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

} // namespace

const char* recorder_path()
{
    return RAILSHOW_RECORDER;
}

const char* launch_path()
{
    return RAILSHOW_LAUNCH;
}

Recorded run_recorded(harness::RunSpec setup, const harness::FrameCallback& on_frame)
{
    const std::filesystem::path path = fresh_record_path();
    std::filesystem::remove(path);

    setup.env.emplace_back("LD_PRELOAD", std::string(recorder_path()) + ":" + harness::testlib_path());
    setup.env.emplace_back("RAILSHOW_RECORD_PATH", path.string());

    std::vector<Resize> resizes;
    std::uint64_t written = 0;
    Recorded out;
    out.run = harness::run_show(setup, [&](const harness::Frame& f) {
        written += f.bytes;
        if (on_frame)
            on_frame(f);
        for (const harness::Action& a : setup.actions)
            if (a.frame == f.index && a.kind == harness::Action::Kind::resize)
                resizes.push_back({written, a.rows, a.cols});
    });

    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    out.recorded_bytes = bytes.size();

    Replay replay(setup.rows, setup.cols);
    std::size_t done = 0;
    for (const Resize& r : resizes) {
        const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(r.offset, bytes.size()));
        replay.feed(bytes, done, at);
        done = std::max(done, at);
        replay.resize(r.rows, r.cols);
    }
    replay.feed(bytes, done, bytes.size());
    out.end = replay.end();
    return out;
}

TerminalEnd replay(const std::string& bytes, int rows, int cols)
{
    Replay replay(rows, cols);
    replay.feed(bytes, 0, bytes.size());
    return replay.end();
}

const termios& fresh_tty_modes()
{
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

void expect_terminal_given_back(const Recorded& r, int rows_at_end)
{
    EXPECT_TRUE(same_modes(r.run.tty, fresh_tty_modes()))
        << "terminal modes not restored: " << describe_modes(r.run.tty) << ", a new terminal has "
        << describe_modes(fresh_tty_modes());
    EXPECT_FALSE(r.end.alt_screen) << "left on the alternate screen";
    EXPECT_TRUE(r.end.cursor_visible) << "cursor left hidden";
    if (r.end.alt_entries > 0) {
        EXPECT_EQ(r.end.cursor_leaving_alt, (harness::Pos{rows_at_end - 1, 0})) << "cursor not parked at the bottom left";
        // Leaving the alternate screen puts the cursor back where the shell
        // had it, at the top left of a new terminal; nothing sent after that
        // may move it, or the prompt would not come back below the command.
        EXPECT_EQ(r.run.cursor_at_end, (harness::Pos{0, 0})) << "the cursor moved after the show's screen was left";
    }
}

} // namespace reliability

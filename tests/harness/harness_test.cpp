// The harness on a stand-in program: lock-step, actions, the test library's
// replacements, and the failures it must report instead of hanging.

#include "show_run.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using harness::Action;
using harness::Frame;
using harness::RunSpec;

// Fields not set here keep RunSpec's defaults, so a test states what it varies and nothing else.
RunSpec probe(std::vector<std::string> args)
{
    RunSpec setup;
    setup.program = PROBE_SHOW;
    setup.args = std::move(args);
    return setup;
}

TEST(Harness, SeesFramesAndRestoredTty)
{
    RunSpec setup = probe({"frames=7"});
    // The probe sleeps 50000.0 * drand48() microseconds, so a draw of 0.5 gives the 25000 expected
    // below.
    setup.draws = {0.5};
    // The probe seeds with the low 16 bits of the time: 0x12345678 & 0xFFFF is the 0x5678 checked
    // below.
    setup.time = 0x12345678;
    std::vector<std::string> shown;
    const auto r = harness::run_show(setup, [&](const Frame& f) {
        // The index counts from 0 and shown grows by one a frame, so a skipped or repeated frame
        // would break the match.
        EXPECT_EQ(f.index, shown.size());
        EXPECT_GT(f.bytes, 0u);
        shown.push_back(f.screen.rows(0, 1, 0, 8));
    });
    ASSERT_TRUE(r.ok()) << r.summary();
    EXPECT_EQ(shown, (std::vector<std::string>{"frame 1 ", "frame 2 ", "frame 3 ", "frame 4 ", "frame 5 ",
                                               "frame 6 ", "frame 7 "}));
    EXPECT_EQ(r.frames, 7u);
    // Distinct delays are kept once, so seven equal pauses leave one entry.
    EXPECT_EQ(r.delays, std::vector<std::int64_t>{25000});
    EXPECT_EQ(r.drand48_calls, 1u);
    ASSERT_TRUE(r.seeded);
    EXPECT_EQ(r.seed[0], 0x5678);
    EXPECT_EQ(r.end.alt_entries, 1);
    EXPECT_FALSE(r.end.alt_screen);
    // The probe ends with mvcur to LINES - 1, which is row 23 on the default 24 rows.
    EXPECT_EQ(r.end.cursor_leaving_alt, (harness::Pos{23, 0}));
    EXPECT_TRUE(harness::same_modes(r.tty, harness::fresh_tty_modes())) << harness::describe_modes(r.tty);
    EXPECT_TRUE(r.final_screen.blank()) << r.final_screen.text();
    EXPECT_GT(r.writes, 0u);
    EXPECT_GT(r.bytes_after_last_frame, 0u);
}

TEST(Harness, ActsBetweenFrames)
{
    RunSpec setup = probe({"frames=4", "size", "keys"});
    // Actions run while the program waits after the frame with that index, so their effect shows
    // one frame later: the resize from index 2 on, the keys at index 3.
    setup.actions = {Action::resize_to(1, 30, 100), Action::type(2, "xy")};
    std::vector<std::string> sizes, typed;
    const auto r = harness::run_show(setup, [&](const Frame& f) {
        sizes.push_back(f.screen.rows(1, 1, 0, 6));
        typed.push_back(f.screen.rows(2, 1, 0, 2));
        if (f.index >= 2) {
            EXPECT_EQ(f.screen.height(), 30);
            EXPECT_EQ(f.screen.width(), 100);
        }
    });
    ASSERT_TRUE(r.ok()) << r.summary();
    EXPECT_EQ(sizes, (std::vector<std::string>{"24x80 ", "24x80 ", "30x100", "30x100"}));
    EXPECT_EQ(typed, (std::vector<std::string>{"  ", "  ", "  ", "xy"}));
}

// Two runs held frame by frame: the first frame that differs is drawn both
// ways, and a run that goes on longer is told apart too.
TEST(Harness, ShowsTheFirstDifference)
{
    // Runs a probe and keeps every screen as text, so that two runs can be compared afterwards.
    auto screens = [](RunSpec setup) {
        harness::ScreenLog log;
        const auto r = harness::run_show(setup, log.recorder());
        EXPECT_TRUE(r.ok()) << r.summary();
        return log;
    };
    const harness::ScreenLog plain = screens(probe({"frames=3", "keys"}));
    RunSpec typing = probe({"frames=3", "keys"});
    // Typed after index 0, the keys first show at index 1, which the probe itself labels "frame
    // 2".
    typing.actions = {Action::type(0, "xy")};
    const std::string typed = harness::first_difference(plain, screens(typing));
    const std::size_t shown = typed.find("\nshown:\nframe 2 ");
    // 35 characters cover the heading line (27 with its newline) and the eight of "frame 2 ".
    EXPECT_EQ(typed.substr(0, 35), "frame 1 differs; expected:\nframe 2 ") << typed;
    ASSERT_NE(shown, std::string::npos) << typed;
    // find gives the first match, so this also proves that the expected half holds no typed keys.
    EXPECT_GT(typed.find("\nxy "), shown) << typed;

    EXPECT_EQ(harness::first_difference(plain, screens(probe({"frames=4", "keys"}))),
              "every frame both runs have is alike, but 3 frames were expected and 4 shown");
    EXPECT_EQ(harness::first_difference(plain, plain), "");
}

TEST(Harness, ReportsAKillingSignal)
{
    RunSpec setup = probe({"frames=5"});
    // The probe does not handle SIGUSR1, so it dies in its second pause, before endwin can restore
    // anything.
    setup.actions = {Action::send_signal(1, SIGUSR1)};
    const auto r = harness::run_show(setup);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.term_signal, SIGUSR1);
    EXPECT_EQ(r.frames, 2u);
    EXPECT_FALSE(harness::same_modes(r.tty, harness::fresh_tty_modes())) << "curses had no chance to restore echo";
    EXPECT_TRUE(r.end.alt_screen);
}

// Run free, with nothing holding the frames, the program's output is cut at
// the same frame boundaries afterwards: every frame whole, as in lock-step.
TEST(Harness, CutsAFreeRunIntoFrames)
{
    std::vector<std::string> held, free;
    // The lock-step run comes first and fills held; the free run must then give the same screens.
    for (const bool free_run : {false, true}) {
        RunSpec setup = probe({"frames=7"});
        setup.draws = {0.5};
        setup.free_run = free_run;
        auto& shown = free_run ? free : held;
        const auto r = harness::run_show(setup, [&](const Frame& f) { shown.push_back(f.screen.text()); });
        ASSERT_TRUE(r.ok()) << r.summary();
        EXPECT_EQ(r.delays, std::vector<std::int64_t>{25000});
        EXPECT_EQ(r.end.cursor_leaving_alt, (harness::Pos{23, 0}));
    }
    EXPECT_EQ(held.size(), 7u);
    EXPECT_EQ(free, held);
}

TEST(Harness, KillsAStalledProgram)
{
    // The probe draws frame 2 but never reaches its pause, so only frame 1 is counted.
    RunSpec setup = probe({"frames=5", "hang=2"});
    setup.timeout = std::chrono::milliseconds(1500);
    const auto r = harness::run_show(setup);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("no progress"), std::string::npos) << r.error;
    EXPECT_EQ(r.term_signal, SIGKILL);
    EXPECT_EQ(r.frames, 1u);
}

TEST(Harness, FailsLargeAllocations)
{
    struct Case {
        std::optional<std::size_t> fail_alloc;
        int exit_code;
    };
    // The request is 524288 bytes, which is 1 << 19. A limit of 1 << 20 lets it through and one of
    // exactly 1 << 19 refuses it: the limit itself already fails.
    for (const Case c : {Case{std::nullopt, 0}, Case{1 << 20, 0}, Case{1 << 19, 3}}) {
        RunSpec setup = probe({"alloc=524288"});
        setup.fail_alloc = c.fail_alloc;
        const auto r = harness::run_show(setup);
        EXPECT_TRUE(r.completed) << r.summary();
        EXPECT_EQ(r.exit_code, c.exit_code) << r.summary();
        EXPECT_TRUE(harness::sanitizer_report(r.stderr_text).empty()) << r.stderr_text;
        if (c.exit_code != 0) {
            EXPECT_EQ(r.stderr_text, "probe_show: no memory\n");
            // The probe gives up before its drawing loop but after initscr, so the terminal must
            // still be given back.
            EXPECT_EQ(r.frames, 0u);
            EXPECT_EQ(harness::not_given_back(r, 24), "");
        }
    }
}

TEST(Harness, CatchesSanitizerReports)
{
#ifndef RAILSHOW_SANITIZED
    GTEST_SKIP() << "only the sanitizer build can see the overflow";
#else
    // The probe writes index 8 of an 8-byte block, the first byte past its end.
    const auto r = harness::run_show(probe({"overflow"}));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(harness::sanitizer_report(r.stderr_text).find("heap-buffer-overflow"), std::string::npos) << r.stderr_text;
#endif
}

} // namespace

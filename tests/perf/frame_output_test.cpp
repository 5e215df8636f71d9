// The terminal gets each frame whole: one write for a frame that changes the
// screen, none for one that does not, and no polling for typed keys. The
// bytes of a fixed run, played on the pinned terminal descriptions, are held
// to a committed figure exactly: they depend on nothing but the program and
// curses' optimiser, so any change of either shows up here.

#include "run_model.hpp"
#include "show_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Last: its macros are short names. For the version only.
#include <curses.h>

namespace {

using harness::Action;
using harness::Frame;
using harness::RunResult;
using harness::RunSpec;

// The first frame also carries the start-up: curses goes out through endwin
// and back once before the show begins, and the way back in, the only one
// the terminal gets, leaves in a write of its own.
constexpr std::uint64_t START_UP_WRITES = 1;

// Per frame: what the terminal got; the screens it showed are in a log beside.
struct FrameRecord {
    std::uint64_t bytes = 0, writes = 0, polls = 0;
};

RunResult record(const RunSpec& run, std::vector<FrameRecord>& frames, harness::ScreenLog& screens)
{
    return harness::run_show(run, [&](const Frame& f) {
        frames.push_back({f.bytes, f.writes, f.polls});
        screens.add(f.screen);
    });
}

// A long train of 20 cars with a return pass, no pause: every scene and pass.
RunSpec reference_run(const std::string& term)
{
    RunSpec run = run_model::setup_for(run_model::Plan{.car_count = 20, .return_pass = true}, 24, 80);
    run.term = term;
    run.terminfo = harness::pinned_terminfo();
    return run;
}

void expect_one_write_per_changed_frame(const std::vector<FrameRecord>& frames, const harness::ScreenLog& screens)
{
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames[0].writes, 1 + START_UP_WRITES);
    int reported = 0;
    for (std::size_t i = 1; i < frames.size() && reported < 5; ++i) {
        const FrameRecord& f = frames[i];
        const bool changed = screens.at(i) != screens.at(i - 1);
        if (f.writes > 1 || f.polls > 0 || (!changed && f.bytes > 0)) {
            ADD_FAILURE() << "frame " << i << ": " << f.writes << " writes, " << f.polls << " polls, " << f.bytes
                          << " bytes, screen " << (changed ? "changed" : "unchanged");
            ++reported;
        }
    }
}

struct Reference {
    const char* term;
    std::uint64_t bytes;  // the whole reference run, as committed
    bool full_screen;     // the description has one (smcup): entered once

    friend void PrintTo(const Reference& r, std::ostream* os) { *os << r.term; }
};

class ReferenceRun : public testing::TestWithParam<Reference> {};

TEST_P(ReferenceRun, Writes)
{
    const Reference ref = GetParam();
    std::vector<FrameRecord> frames;
    harness::ScreenLog screens;
    const RunResult r = record(reference_run(ref.term), frames, screens);
    ASSERT_TRUE(r.ok()) << r.summary();
    EXPECT_EQ(r.polls, 0u);
    EXPECT_EQ(r.end.alt_entries, ref.full_screen ? 1 : 0) << "how often the full-screen mode was entered";
    expect_one_write_per_changed_frame(frames, screens);

    // A program change must leave every byte as it was; a cheaper one writes
    // its new figure here, so that the guard keeps the gain. Another curses
    // whose optimiser sends other bytes fails here too, on purpose: its
    // figure is looked at and explained, not let through by a margin.
    EXPECT_EQ(r.bytes, ref.bytes) << ref.term << ": " << r.bytes << " bytes, committed " << ref.bytes
                                  << " (ncurses " << NCURSES_VERSION << "." << NCURSES_VERSION_PATCH << ")";
    RecordProperty("bytes", std::to_string(r.bytes));
}

INSTANTIATE_TEST_SUITE_P(, ReferenceRun,
                         testing::Values(Reference{"xterm-256color", 1777981, true},
                                         Reference{"screen-256color", 1775488, true},
                                         Reference{"tmux-256color", 1775488, true},
                                         Reference{"linux", 1778320, false},
                                         Reference{"vt100", 1929931, false}),
                         [](const testing::TestParamInfo<Reference>& info) {
                             std::string name = info.param.term;
                             std::erase(name, '-');
                             return name;
                         });

// Keys typed while the show runs are never read, and must neither hold a
// frame back nor cut one short: the run shows the very same frames.
TEST(TypedKeys, LeaveEveryFrameAsItWas)
{
    std::vector<FrameRecord> quiet;
    harness::ScreenLog quiet_screens;
    const RunSpec plain = reference_run("xterm-256color");
    ASSERT_TRUE(record(plain, quiet, quiet_screens).ok());

    RunSpec typing = plain;
    for (std::uint64_t f = 0; f < quiet.size(); f += 97)
        typing.actions.push_back(Action::type(f, "q \x1b[A\r"));
    std::vector<FrameRecord> typed;
    harness::ScreenLog typed_screens;
    const RunResult r = record(typing, typed, typed_screens);
    ASSERT_TRUE(r.ok()) << r.summary();
    ASSERT_EQ(typed.size(), quiet.size());
    EXPECT_EQ(harness::first_difference(quiet_screens, typed_screens), "") << "once keys are typed";
    int reported = 0;
    for (std::size_t i = 0; i < typed.size() && reported < 5; ++i) {
        if (typed[i].writes != quiet[i].writes) {
            ADD_FAILURE() << "frame " << i << ": " << typed[i].writes << " writes once keys are typed, "
                          << quiet[i].writes << " without";
            ++reported;
        }
    }
    EXPECT_EQ(r.polls, 0u);
    EXPECT_EQ(harness::not_given_back(r, 24), "");
}

} // namespace

#include "curses_screen.hpp"

#include "crossing/crossing.hpp"
#include "crossing/crossing_pictures.hpp"
#include "crossing/scenes.hpp"
#include "run/run_state.hpp"
#include "screen/ending.hpp"
#include "screen/frame.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr int CROSSING_ROWS = 10;
constexpr int CROSSING_WIDTH = 25;

// A crossing region as one string; rows are written without their trailing
// blanks and padded here, so that a picture reads as it looks.
std::string picture(std::initializer_list<std::string_view> rows)
{
    std::string text;
    for (std::string_view row : rows) {
        if (!text.empty())
            text += '\n';
        text += std::string(row) + std::string(CROSSING_WIDTH - row.size(), ' ');
    }
    return text;
}

// Drawn over a screen of '.', which stays where nothing was ever placed.
const std::string RAISED_FIRST_HALF = picture({
    "..... |",
    "..... |",
    "-_||_-|",
    "._><_ |",
    "-O||X-|",
    ". ||  |",
    "..||. |",
    "..||. |",
    "..||._|_",
    "\\&||~|||",
});

const std::string RAISED_SECOND_HALF = picture({
    "..... |",
    "..... |",
    "-_||_-|",
    "._><_ |",
    "-X||O-|",
    ".<--  |",
    "..||. |",
    "..||. |",
    "..||._|_",
    "\\&||~|||",
});

const std::string RAISED_AT_REST = picture({
    "..... |",
    "..... |",
    "-_||_-|",
    "._><_ |",
    "-X||X-|",
    ". ||  |",
    "..||. |",
    "..||. |",
    "..||._|_",
    "\\&||~|||",
});

const std::string HALF_FIRST_HALF = picture({
    ".....          /",
    ".....         /",
    "-_||_-       /",
    "._><_       /",
    "-O||X-     /",
    ". ||      /",
    "..||.    /",
    "..||.   /",
    "..||.__/",
    "\\&||~|/|",
});

const std::string LOWERED_FIRST_HALF = picture({
    ".....",
    ".....",
    "-_||_-",
    "._><_",
    "-O||X-",
    ". ||",
    "..||.",
    "..||.",
    "..||.___",
    "\\&||~|-+-----------------",
});

std::string region(const CursesScreen& screen, int top, int col)
{
    return screen.rows(top, CROSSING_ROWS, col, CROSSING_WIDTH);
}

// One frame as two letters: the gate (R raised, H half, L lowered) and the
// lamps (a: "O" left, "X" right, no arrow; b and c: "X" left, "O" right and
// the arrow "<-- " or " -->"; d: both dark, no arrow). '?' for anything else.
std::string classify(const CursesScreen& screen, int top, int col)
{
    std::string code = "?";
    const std::pair<char, const CrossingPicture*> gates[] = {
        {'R', &GATE_RAISED}, {'H', &GATE_HALF}, {'L', &GATE_LOWERED}};
    for (const auto& [letter, gate] : gates) {
        bool same = true;
        // From the gate's second column: the post covers its first on two rows.
        for (int r = 0; r < CROSSING_ROWS; ++r) {
            const std::string_view want = (*gate)[static_cast<std::size_t>(r)].substr(1);
            same = same && screen.rows(top + r, 1, col + 6, static_cast<int>(want.size())) == want;
        }
        if (same)
            code[0] = letter;
    }
    const std::string lamps = {screen.cell(top + 4, col + 1), screen.cell(top + 4, col + 4)};
    const std::string arrow = screen.rows(top + 5, 1, col + 1, 4);
    const std::map<std::string, char> states = {
        {"OX || ", 'a'}, {"XO<-- ", 'b'}, {"XO -->", 'c'}, {"XX || ", 'd'}};
    const auto found = states.find(lamps + arrow);
    return code + (found == states.end() ? '?' : found->second);
}

// "Ra10 Rb10 ..." for a list of frame codes.
std::string runs(const std::string& codes)
{
    std::string text;
    for (std::size_t i = 0; i < codes.size();) {
        std::size_t j = i;
        while (j < codes.size() && codes.compare(j, 2, codes, i, 2) == 0)
            j += 2;
        // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
        text.append(text.empty() ? "" : " ").append(codes, i, 2).append(std::to_string((j - i) / 2));
        i = j;
    }
    return text;
}

using Scene = Show (*)(int);

TEST(CrossingScenes, PhasesFrameByFrame)
{
    struct Case {
        const char* name;
        Scene scene;
        int arrow_before;
        int arrow_after;
        int frames;
        std::string_view timeline;
    };
    const Case cases[] = {
        {"close", crossing_close, 0, 0, 117,
         "Ra10 Rb10 Ra10 Rb10 Ra10 Rb10 Ra10 Rb10 Ha10 Hb6 La10 Lb10 La1"},
        {"interlude", crossing_interlude, 0, 1, 64,
         "La10 Lb10 La1 Ha10 Hb1 Ha10 Hc1 La10 Lc10 La1"},
        {"interlude", crossing_interlude, 1, 0, 64,
         "La10 Lc10 La1 Ha10 Hc1 Ha10 Hb1 La10 Lb10 La1"},
        {"open", crossing_open, 0, 0, 117, "La10 Lb10 La1 Ha10 Hb6 Rd80"},
        {"open", crossing_open, 1, 1, 117, "La10 Lc10 La1 Ha10 Hc6 Rd80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " with arrow_dir " << c.arrow_before);
        CursesScreen screen{24, 80};
        run.arrow_dir = c.arrow_before;
        // The scenes keep their own frame count; the overlay's is not theirs.
        overlay_counter = 10;
        std::string codes;
        on_frame_end([&](int) { codes += classify(screen, 7, 24); });

        EXPECT_EQ(c.scene(24), Show::goes_on);

        EXPECT_EQ(frames_ended(), c.frames);
        EXPECT_EQ(runs(codes), c.timeline);
        EXPECT_EQ(run.arrow_dir, c.arrow_after);
        EXPECT_EQ(overlay_counter, 10);
    }
}

// A signal that comes during a frame's pause, or a frame that cannot be
// written, stops a scene with that frame; the interlude does not turn the
// arrow when stopped in its first half.
TEST(CrossingScenes, StopWithTheShow)
{
    struct Case {
        const char* name;
        Scene scene;
        int stop_at;
        bool by_signal;
        int arrow_after;
    };
    const Case cases[] = {
        {"close", crossing_close, 1, true, 0},
        {"close", crossing_close, 117, false, 0},
        {"interlude", crossing_interlude, 32, true, 0},
        {"interlude", crossing_interlude, 33, false, 1},
        {"open", crossing_open, 50, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " stopped at frame " << c.stop_at);
        CursesScreen screen{24, 80};
        on_frame_end([&](int frame) {
            if (frame == c.stop_at && c.by_signal)
                ending_signal = SIGTERM;
            else if (frame == c.stop_at)
                write_error = ENOSPC;
        });
        EXPECT_EQ(c.scene(24), Show::stopped);
        EXPECT_EQ(frames_ended(), c.stop_at);
        EXPECT_EQ(run.arrow_dir, c.arrow_after);
    }
}

TEST(CrossingScenes, CloseLowersGate)
{
    CursesScreen screen{24, 80};
    screen.fill('.');
    std::map<int, std::string> shown;
    on_frame_end([&](int frame) {
        if (frame == 1 || frame == 11 || frame == 81 || frame == 117)
            shown[frame] = region(screen, 7, 24);
    });

    crossing_close(24);

    EXPECT_EQ(shown[1], RAISED_FIRST_HALF);
    EXPECT_EQ(shown[11], RAISED_SECOND_HALF);
    EXPECT_EQ(shown[81], HALF_FIRST_HALF);
    // The lowered arm's short row 8 leaves the blanks of the half arm behind it.
    EXPECT_EQ(shown[117], LOWERED_FIRST_HALF);
}

TEST(CrossingScenes, OnlyTheCrossing)
{
    struct Case {
        const char* name;
        Scene scene;
        const std::string& last;
    };
    const Case cases[] = {
        {"close", crossing_close, LOWERED_FIRST_HALF},
        {"interlude", crossing_interlude, LOWERED_FIRST_HALF},
        {"open", crossing_open, RAISED_AT_REST},
    };
    for (const Case& c : cases) {
        for (bool short_train : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (short_train ? " short" : " long"));
            CursesScreen screen{24, 80};
            run.opt_short_train = short_train;
            const int top = short_train ? 5 : 7;
            screen.fill('.');

            c.scene(24);

            EXPECT_EQ(region(screen, top, 24), c.last);
            EXPECT_EQ(screen.inked_outside(top, 24, CROSSING_ROWS, CROSSING_WIDTH), 0);
        }
    }
}

TEST(CrossingScenes, NarrowCutsGateRows)
{
    // 30 columns: crossing_col 9, the gate from column 14, so 16 of its 20
    // characters fit and none may wrap onto the next row.
    CursesScreen screen{24, 30};
    for (const CrossingPicture* gate : {&GATE_RAISED, &GATE_HALF, &GATE_LOWERED}) {
        screen.fill('.');
        scene_frame(9, *gate, 0, Lamps::blinking);
        for (int r = 0; r < CROSSING_ROWS; ++r) {
            SCOPED_TRACE(::testing::Message() << "gate row " << r);
            std::string want((*gate)[static_cast<std::size_t>(r)].substr(1, 15));
            want.resize(15, '.');
            EXPECT_EQ(screen.rows(7 + r, 1, 15, 15), want);
        }
        EXPECT_EQ(screen.inked_outside(7, 9, CROSSING_ROWS, CROSSING_WIDTH), 0);
    }
    EXPECT_EQ(screen.rows(16, 1, 14, 16), "|-+-------------");
}

} // namespace

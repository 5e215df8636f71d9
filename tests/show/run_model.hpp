#pragma once

// The shape of a whole run as the tests and the benchmark expect it: what the
// option letters and the three draws choose, the stages a run is made of and
// how many frames each lasts, where the crossing stands, and the long train's
// line. Worked out here from the rules, not taken from the program's code;
// only the pictures come from its tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {
struct RunSpec;
} // namespace harness

namespace run_model {

// How long the long train's passes run, by which its wheel position is
// counted too (its width and a run-on of 269 columns), and the columns it
// covers: three engines with tenders, the cars and the tail car.
constexpr int pass_length(int car_count)
{
    return 88 * car_count + 516;
}
constexpr int train_width(int car_count)
{
    return 88 * car_count + 247;
}
inline constexpr int SHORT_TRAIN_LENGTH = 84;

// The bytes of the long train's image: 66 rows (6 wheel positions x 11) of
// the screen's width and the train's, each ended by NUL.
constexpr std::size_t train_image_size(int cols, int car_count)
{
    return 66u * static_cast<std::size_t>(cols + train_width(car_count) + 1);
}

// A scene is phases, each a gate picture shown for some frames.
enum class Gate { raised, half, lowered };
struct Phase {
    Gate gate;
    int frames;
};
inline constexpr std::array<Phase, 3> CLOSING_PHASES{{{Gate::raised, 80}, {Gate::half, 16}, {Gate::lowered, 21}}};
inline constexpr std::array<Phase, 4> INTERLUDE_PHASES{
    {{Gate::lowered, 21}, {Gate::half, 11}, {Gate::half, 11}, {Gate::lowered, 21}}};
inline constexpr std::array<Phase, 3> OPENING_PHASES{{{Gate::lowered, 21}, {Gate::half, 16}, {Gate::raised, 80}}};

template <std::size_t N>
constexpr int scene_frames(const std::array<Phase, N>& phases)
{
    int n = 0;
    for (const Phase& p : phases)
        n += p.frames;
    return n;
}
inline constexpr int CLOSING_FRAMES = scene_frames(CLOSING_PHASES);
inline constexpr int INTERLUDE_FRAMES = scene_frames(INTERLUDE_PHASES);
inline constexpr int OPENING_FRAMES = scene_frames(OPENING_PHASES);

// What a run is asked to be: the option letters' flags and what the draws
// choose.
struct Plan {
    bool passengers = false, short_train = false, flight = false;
    int car_count = 10;
    bool return_pass = false;  // asked for: return_draw > 0.5
    int frame_delay = 0;

    static Plan from_letters(std::string_view letters, int car_count = 10, bool return_pass = false);
    std::string letters() const;   // "", "a", "lF", ...
    std::string argument() const;  // "-" + letters, or "" for none
    std::string name() const;      // e.g. "alF_29_return"

    // Only the long train on the ground comes back.
    constexpr bool returns() const { return return_pass && !short_train && !flight; }
};

// A smoke puff's width at each of its 16 steps: it swells, then shrinks to one
// character; at step 15 it is a single blank for good. The columns it moves
// at each step, with the train's direction negated (forward: added), and the
// rows it rises. A trail holds 1000 puffs at most.
inline constexpr std::array<int, 16> PUFF_WIDTH{5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1};
inline constexpr std::array<int, 16> PUFF_DX{-2, -1, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3};
inline constexpr std::array<int, 16> PUFF_DY{2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::size_t TRAIL_SIZE = 1000;

// A flight ends as soon as nothing more can change on the screen: on the
// first frame at which every row of the train lies above the top and its
// smoke can show no more, because its chimneys are beyond the trail's reach
// (no puff moves again) or because no puff stands on the screen with a
// picture that is not blank, now or at a later step. size_at(k) is the size
// frame k of the pass is drawn for.
struct Size {
    int rows, cols;
};
int flight_pass_frames(const Plan& r, const std::function<Size(int k)>& size_at);
inline int flight_pass_frames(const Plan& r, int rows, int cols)
{
    return flight_pass_frames(r, [&](int) { return Size{rows, cols}; });
}

// The first pass: the train's front from column cols - 1 to where the train
// has left the screen, or in flight to where nothing more can change. The
// return pass: its front from column 0 to cols + pass_length.
constexpr int first_pass_frames(const Plan& r, int rows, int cols)
{
    if (r.flight)
        return flight_pass_frames(r, rows, cols);
    return r.short_train ? cols + SHORT_TRAIN_LENGTH : cols + pass_length(r.car_count) - 4;
}
constexpr int return_pass_frames(const Plan& r, int cols)
{
    return cols + pass_length(r.car_count) + 1;
}

// The frame at which each stage begins; an absent stage takes no frames.
struct Stages {
    std::uint64_t closing, first_pass, interlude, return_pass, opening, end;
};

constexpr Stages stages_of(const Plan& r, int rows, int cols)
{
    Stages s{};
    s.closing = 0;
    s.first_pass = r.flight ? 0 : CLOSING_FRAMES;
    s.interlude = s.first_pass + static_cast<std::uint64_t>(first_pass_frames(r, rows, cols));
    s.return_pass = s.interlude + (r.returns() ? INTERLUDE_FRAMES : 0);
    s.opening = s.return_pass + (r.returns() ? static_cast<std::uint64_t>(return_pass_frames(r, cols)) : 0);
    s.end = s.opening + (r.flight ? 0 : OPENING_FRAMES);
    return s;
}

// Every frame of a run on a rows x cols screen that keeps its size.
constexpr std::uint64_t frames_of(const Plan& r, int rows, int cols)
{
    return stages_of(r, rows, cols).end;
}

// The stages of a 24 x 80 run with ten cars and a return pass, for actions
// aimed at one stage.
namespace stages_24x80 {
inline constexpr Stages STAGES = stages_of(Plan{.return_pass = true}, 24, 80);
inline constexpr std::uint64_t CLOSING = STAGES.closing;
inline constexpr std::uint64_t FIRST_PASS = STAGES.first_pass;
inline constexpr std::uint64_t INTERLUDE = STAGES.interlude;
inline constexpr std::uint64_t RETURN_PASS = STAGES.return_pass;
inline constexpr std::uint64_t OPENING = STAGES.opening;
inline constexpr std::uint64_t LAST = STAGES.end - 1;  // the run's last frame
} // namespace stages_24x80

enum class Stage { closing, pass, interlude, return_pass, opening };

// Which frame of the run a frame is.
struct Step {
    Stage stage = Stage::closing;
    int phase = 0;  // scenes: 1, 2, ...; passes: 0
    int f = 0;      // scenes: the frame within the phase
    int x = 0;      // passes: the train's reference column
    int k = 0;      // the frame within its scene or pass, from 0
};

// The run's frames, in order.
std::vector<Step> steps_of(const Plan& r, int rows, int cols);
std::string describe(const Step& s);

// The crossing's box: 10 rows from its top, 25 columns from its column.
struct CrossingBox {
    int top, col;
    bool holds(int row, int c) const { return row >= top && row < top + 10 && c >= col && c < col + 25; }
};
CrossingBox crossing_box(const Plan& r, int rows, int cols);

// The top row of the long train in a flight, at front column x.
constexpr int flight_top(int rows, int cols, int x)
{
    return rows + x / 7 - cols / 7 - 10;
}
// The short train's engine top row in a flight, at front column x: it climbs
// one row every 6 columns.
constexpr int short_flight_top(int rows, int cols, int x)
{
    return rows + x / 6 - cols / 6 - 6;
}

// Row i of the long train line drawn with engine picture (wheel position) p,
// read from its front; with the car numbers written in when numbered.
std::string long_train_row(int car_count, int p, int i, bool numbered);

// The option rule, as the user reads it: every argument that starts with "-"
// is read from its second character; "a", "l" and "F" set their flags, all
// else is passed over.
Plan options_in(const std::vector<std::string>& args);

// drand48's three results for a run: car_count, return_draw, frame_delay,
// each midway in its range, so that truncation gives exactly the one wanted.
std::vector<double> draws_for(const Plan& r);

// The harness's settings for a run on a rows x cols terminal.
harness::RunSpec setup_for(const Plan& r, int rows = 24, int cols = 80);

// The run that settings ask for: car_count = 10 + trunc(20 d1), a return
// when d2 > 0.5, frame_delay = trunc(50000 d3).
Plan plan_of(const harness::RunSpec& setup);

} // namespace run_model

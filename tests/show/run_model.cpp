/*
 * Turns a run's options and random draws into the frames the show should consist of, for tests to
 * hold the real program against. A Plan carries the options; it is converted into a run setup
 * through an argument and three draws, and read back from a setup by the reverse arithmetic. From
 * a Plan and a screen size come the list of steps, one per frame, and the length of a flight,
 * found by playing its smoke ahead. Nothing is kept between calls.
 */
#include "run_model.hpp"

#include "show_run.hpp"

#include "trains/long_train_pictures.hpp"

#include <algorithm>
#include <sstream>

namespace run_model {

Plan Plan::from_letters(std::string_view letters, int car_count, bool return_pass)
{
    Plan r;
    r.passengers = letters.find('a') != std::string_view::npos;
    r.short_train = letters.find('l') != std::string_view::npos;
    r.flight = letters.find('F') != std::string_view::npos;
    r.car_count = car_count;
    r.return_pass = return_pass;
    return r;
}

std::string Plan::letters() const
{
    return std::string(passengers ? "a" : "") + (short_train ? "l" : "") + (flight ? "F" : "");
}

// Empty when no letter is set, so that setup_for can leave the argument out instead of passing a
// bare "-".
std::string Plan::argument() const
{
    const std::string l = letters();
    return l.empty() ? "" : "-" + l;
}

std::string Plan::name() const
{
    const std::string l = letters();
    return (l.empty() ? "none" : l) + "_" + std::to_string(car_count) + (return_pass ? "_return" : "");
}

namespace {

struct Puff {
    int row, col, step;
};

// Plays each puff's remaining steps on a copy, leaving the caller's trail as it was. A puff left
// of the screen still counts if its width reaches column 0: at column -2, one three wide does.
// Step 15 is the end, with nothing more to show.
bool any_can_show(const std::vector<Puff>& puffs, int rows, int cols)
{
    for (Puff p : puffs) {
        for (; p.step < 15; ++p.step) {
            const auto s = static_cast<std::size_t>(p.step);
            if (p.row >= 0 && p.row < rows && p.col < cols && p.col + PUFF_WIDTH[s] > 0)
                return true;
            p.row -= PUFF_DY[s];
            p.col += PUFF_DX[s];
        }
    }
    return false;
}

} // namespace

// Frame k has the train at x = first_x - k, so stopping at x gives first_x - x frames: from 79,
// stopping at -40 gives 119. The size is asked for again at each frame and may change during the
// pass; only the starting column is fixed by frame 0.
int flight_pass_frames(const Plan& r, const std::function<Size(int k)>& size_at)
{
    // The chimneys, and the rows of the train: the short train's cars ride
    // two rows below each other, its last car's bottom row 12 below the
    // engine's top.
    const std::vector<int> chimneys = r.short_train ? std::vector<int>{4} : std::vector<int>{7, 88, 169};
    const int last_x = r.short_train ? -SHORT_TRAIN_LENGTH : 4 - pass_length(r.car_count);
    const int first_x = size_at(0).cols - 1;
    std::vector<Puff> puffs;
    for (int x = first_x; x >= last_x; --x) {
        const auto [rows, cols] = size_at(first_x - x);
        const int top = r.short_train ? short_flight_top(rows, cols, x) : flight_top(rows, cols, x);
        const int bottom = top + (r.short_train ? 12 : 10);
        // Being above the screen is not enough, as smoke may still be moving in view. The pass
        // ends when the rearmost chimney is beyond -cols, where the trail stops moving, or when no
        // puff can show again.
        if (bottom < 0 && (x + chimneys.back() < -cols || !any_can_show(puffs, rows, cols)))
            return first_x - x;
        // One puffing chimney moves the whole trail. The long train's offsets leave remainders 3,
        // 0 and 1 by 4, so they puff at different x: the trail moves in three of four frames.
        // Older puffs move before the new one joins at step 0; a full trail moves on but takes no
        // more.
        for (const int c : chimneys) {
            if ((x + c) % 4 != 0 || x + c < -cols)
                continue;
            for (Puff& p : puffs) {
                const auto s = static_cast<std::size_t>(p.step);
                p.row -= PUFF_DY[s];
                p.col += PUFF_DX[s];
                p.step = std::min(p.step + 1, 15);
            }
            if (puffs.size() < TRAIL_SIZE)
                puffs.push_back(Puff{top - 1, x + c, 0});
        }
    }
    return first_x - last_x + 1;
}

std::vector<Step> steps_of(const Plan& r, int rows, int cols)
{
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(frames_of(r, rows, cols)));
    // Phases count from 1 and f restarts with each, while k runs on through the scene.
    auto scene = [&](Stage stage, const auto& phases) {
        int k = 0;
        for (std::size_t ph = 0; ph < phases.size(); ++ph)
            for (int f = 0; f < phases[ph].frames; ++f)
                steps.push_back(Step{stage, static_cast<int>(ph + 1), f, 0, k++});
    };
    if (!r.flight)
        scene(Stage::closing, CLOSING_PHASES);
    for (int k = 0; k < first_pass_frames(r, rows, cols); ++k)
        steps.push_back(Step{Stage::pass, 0, 0, cols - 1 - k, k});
    if (r.returns()) {
        scene(Stage::interlude, INTERLUDE_PHASES);
        for (int x = 0; x < return_pass_frames(r, cols); ++x)
            steps.push_back(Step{Stage::return_pass, 0, 0, x, x});
    }
    if (!r.flight)
        scene(Stage::opening, OPENING_PHASES);
    return steps;
}

std::string describe(const Step& s)
{
    std::ostringstream out;
    switch (s.stage) {
    case Stage::closing: out << "closing scene"; break;
    case Stage::pass: out << "pass"; break;
    case Stage::interlude: out << "interlude"; break;
    case Stage::return_pass: out << "return pass"; break;
    case Stage::opening: out << "opening scene"; break;
    }
    if (s.stage == Stage::pass || s.stage == Stage::return_pass)
        out << " frame " << s.k << " (x = " << s.x << ")";
    else
        out << " phase " << s.phase << " f = " << s.f;
    return out.str();
}

// The top is negative on low screens: 9 rows with the short train give 4 - 7 = -3. Callers must
// clip.
CrossingBox crossing_box(const Plan& r, int rows, int cols)
{
    return {rows / 2 - (r.short_train ? 7 : 5), 3 * cols / 10};
}

std::string long_train_row(int car_count, int p, int i, bool numbered)
{
    const auto row = static_cast<std::size_t>(i);
    std::string line;
    for (int e = 0; e < 3; ++e)
        line += std::string(ENGINE_PICTURES[static_cast<std::size_t>(p)][row].substr(0, 53)) +
                std::string(TENDER_PICTURE[row]);
    for (int k = 1; k < car_count; ++k)
        line += CAR_PICTURE[row];
    line += TAIL_CAR_PICTURE[row];
    // Each car's number stands in its column 8 on row 3.
    if (numbered && i == 3) {
        // The three engines with tenders fill columns 0 to 245 and each car takes 88, so car 10
        // has its number at 246 + 792 + 8 = 1046. Overwriting as many characters as there are
        // digits keeps the row's length.
        for (int k = 1; k <= car_count; ++k) {
            const std::string digits = std::to_string(k);
            line.replace(static_cast<std::size_t>(246 + 88 * (k - 1) + 8), digits.size(), digits);
        }
    }
    return line;
}

// Letters add up across arguments, so "-al" equals "-a" "-l"; unknown letters are passed over.
Plan options_in(const std::vector<std::string>& args)
{
    Plan r;
    for (const std::string& a : args) {
        if (a.empty() || a[0] != '-')
            continue;
        for (std::size_t i = 1; i < a.size(); ++i) {
            r.passengers |= a[i] == 'a';
            r.short_train |= a[i] == 'l';
            r.flight |= a[i] == 'F';
        }
    }
    return r;
}

// The inverse of plan_of. The added half aims at the middle of each value's interval, so rounding
// cannot tip the truncation to a neighbour: 29 cars give 19.5 / 20 = 0.975, read back as 10 + 19.
// Draws stay within 0 to 1 for 10 to 29 cars and delays of 0 to 49999.
std::vector<double> draws_for(const Plan& r)
{
    return {(r.car_count - 10 + 0.5) / 20.0, r.return_pass ? 0.75 : 0.25, (r.frame_delay + 0.5) / 50000.0};
}

harness::RunSpec setup_for(const Plan& r, int rows, int cols)
{
    harness::RunSpec setup;
    setup.rows = rows;
    setup.cols = cols;
    if (!r.argument().empty())
        setup.args = {r.argument()};
    setup.draws = draws_for(r);
    return setup;
}

Plan plan_of(const harness::RunSpec& setup)
{
    Plan r = options_in(setup.args);
    // A missing draw counts as 0: ten cars, no return, no delay.
    auto draw = [&](std::size_t i) { return i < setup.draws.size() ? setup.draws[i] : 0.0; };
    r.car_count = 10 + static_cast<int>(20 * draw(0));
    r.return_pass = draw(1) > 0.5;
    r.frame_delay = static_cast<int>(50000 * draw(2));
    return r;
}

} // namespace run_model

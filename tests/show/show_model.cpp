/*
 * Replays a run's frames on a character grid, remembering for each cell who wrote it last, and
 * holds a real run against that grid. Model::next() takes one Step, and its stage picks a crossing
 * scene or a train pass; those place pictures through clipped() and mirrored(), which both end in
 * put(), the one place that writes cells and owners. Cells persist between frames, so the frames
 * must be drawn in order and, within a frame, later drawing covers earlier. run_checked() advances
 * the model once per frame of the real run and compares the cells whose owner is in the mask.
 */
#include "show_model.hpp"

#include "crossing/crossing_pictures.hpp"
#include "trains/long_train_pictures.hpp"
#include "trains/short_train_pictures.hpp"

#include <algorithm>
#include <array>
#include <sstream>

namespace show_model {

namespace {

using run_model::PUFF_DX;
using run_model::PUFF_DY;
using run_model::PUFF_WIDTH;

// Kind 0 is a hollow ring, kind 1 is filled with "@"; the two smallest sizes
// lose their brackets.
std::string puff_picture(int step, int kind)
{
    const int w = PUFF_WIDTH[static_cast<std::size_t>(step)];
    // Step 15 also has width 1, so this test must come before the one for w == 1, or the spent
    // puff would show as a character.
    if (step == 15)
        return " ";
    if (w == 1)
        return kind ? "@" : "O";
    if (w == 2)
        return kind ? "@@" : "()";
    // Brackets set in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
    std::string picture(static_cast<std::size_t>(w), kind ? '@' : ' ');
    // The brackets replace the two end characters: at width 5, kind 0 gives "(   )" and kind 1
    // gives "(@@@)".
    picture.front() = '(';
    picture.back() = ')';
    return picture;
}

// The return train shows engine picture ORDER[(x + pass_length) mod 6].
constexpr std::array<int, 6> RETURN_ORDER{0, 5, 4, 3, 2, 1};

// Column offset of each post row from the crossing's column; entries 0 and 1 go unread, as the
// post is drawn from row 2.
constexpr std::array<int, 10> POST_AT{0, 0, 0, 1, 0, 2, 2, 2, 2, 0};

using run_model::Gate;

const CrossingPicture& gate_picture(Gate g)
{
    return g == Gate::raised ? GATE_RAISED : g == Gate::half ? GATE_HALF : GATE_LOWERED;
}

template <std::size_t N>
const run_model::Phase& phase_of(const std::array<run_model::Phase, N>& scene, int phase)
{
    // Phases count from 1, so phase 1 reads element 0; at() throws for a phase outside the scene.
    return scene.at(static_cast<std::size_t>(phase - 1));
}

const char* owner_name(Owner o)
{
    switch (o) {
    case untouched: return "untouched";
    case train: return "train";
    case smoke: return "smoke";
    case crossing: return "crossing";
    }
    return "?";
}

} // namespace

char mirror(char c)
{
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '/': return '\\';
    case '\\': return '/';
    default: return c;
    }
}

Model::Model(int lines, int cols, const run_model::Plan& run, std::vector<Step> steps)
    : lines_(lines), cols_(cols), run_(run), crossing_(run_model::crossing_box(run, lines, cols)),
      steps_(steps.empty() ? run_model::steps_of(run, lines, cols) : std::move(steps)), cells_(static_cast<std::size_t>(lines * cols), ' '),
      owners_(static_cast<std::size_t>(lines * cols), untouched)
{
    // Fills line_ so that picture p, row i stands at p * 11 + i, the index long_train() reads.
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 11; ++i)
            line_.push_back(run_model::long_train_row(run.car_count, p, i, true));
}

// Once it returns false nothing has moved: cells, index() and step() still describe the last
// frame.
bool Model::next()
{
    if (next_ >= steps_.size())
        return false;
    const Step s = steps_[next_++];
    // Cleared per frame, then set by the first write that alters a cell, even if a later write in
    // the same frame puts the old character back.
    changed_ = false;
    switch (s.stage) {
    case Stage::closing:
        scene(phase_of(run_model::CLOSING_PHASES, s.phase).gate, s.f, true);
        break;
    case Stage::interlude:
        // Flips the arrow once per interlude, before the scene is drawn, so this frame already
        // shows the new direction and the return pass keeps it.
        if (s.phase == 3 && s.f == 0)
            arrow_dir_ = 1 - arrow_dir_;
        scene(phase_of(run_model::INTERLUDE_PHASES, s.phase).gate, s.f, true);
        break;
    case Stage::opening:
        scene(phase_of(run_model::OPENING_PHASES, s.phase).gate, s.f, s.phase != 3);
        break;
    case Stage::pass:
        if (run_.short_train)
            short_train(s.x);
        else
            long_train(s.x);
        // The crossing goes on after the train, so it stands in front of it; a flight has no
        // crossing.
        if (!run_.flight)
            overlay();
        break;
    case Stage::return_pass:
        return_train(s.x);
        overlay();
        break;
    }
    return true;
}

void Model::put(int row, int col, char c, Owner who)
{
    // Callers may pass positions off the grid; such writes are dropped and leave changed_ alone.
    if (row < 0 || row >= lines_ || col < 0 || col >= cols_)
        return;
    changed_ = changed_ || cells_[at(row, col)] != c;
    cells_[at(row, col)] = c;
    // Ownership passes on even when the character stays the same, so a blank drawn over a blank
    // still counts for its drawer.
    owners_[at(row, col)] = who;
}

void Model::clipped(int row, int col, std::string_view text, Owner who)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int c = col + static_cast<int>(k);
        if (c >= cols_)
            break;
        put(row, c, text[k], who);
    }
}

// col is where the first character lands and the rest runs leftwards: "(ab" at column 10 puts ")"
// at 10, "a" at 9 and "b" at 8.
void Model::mirrored(int row, int col, std::string_view text, Owner who)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int c = col - static_cast<int>(k);
        if (c < 0)
            break;
        put(row, c, mirror(text[k]), who);
    }
}

void Model::figure(int row, int col)
{
    if (col < 0)
        return;
    // The pose changes every 12 columns: columns 0 to 11 give 7, odd, so calling; 12 to 23 give 8,
    // so not.
    const bool calling = (col + 84) / 12 % 2 == 1;
    clipped(row, col, calling ? "Help!" : "", train);
    clipped(row + 1, col, calling ? "\\O/" : "(O)", train);
}

// Each call that passes the column test moves the whole list one step, then adds a puff at the
// chimney. The long train's chimneys share one list, so how fast its smoke moves depends on how
// many of them pass the test in a frame.
void Model::trail(std::vector<Puff>& puffs, int row, int col, bool reverse)
{
    if (col % 4 != 0 || (reverse ? col > 2 * cols_ : col < -cols_))
        return;
    auto draw = [&](int r, int c, std::string_view text) {
        if (reverse)
            mirrored(r, c, text, smoke);
        else
            clipped(r, c, text, smoke);
    };
    // Each puff is erased with its old width, moved by its old step's offsets and redrawn before
    // the next is touched. A younger puff's blanks can therefore cut into an older one; erasing
    // them in a separate loop first would leave different cells.
    for (Puff& p : puffs) {
        const auto s = static_cast<std::size_t>(p.step);
        draw(p.row, p.col, std::string(static_cast<std::size_t>(PUFF_WIDTH[s]), ' '));
        p.row -= PUFF_DY[s];
        p.col += reverse ? -PUFF_DX[s] : PUFF_DX[s];
        p.step = std::min(p.step + 1, 15);
        draw(p.row, p.col, puff_picture(p.step, p.kind));
    }
    // A full trail still moves, but takes no new puff.
    if (puffs.size() == run_model::TRAIL_SIZE)
        return;
    const int kind = static_cast<int>(puffs.size() % 2);
    draw(row, col, puff_picture(0, kind));
    puffs.push_back(Puff{row, col, 0, kind});
}

void Model::long_train(int x)
{
    const int top = run_.flight ? run_model::flight_top(lines_, cols_, x) : lines_ / 2 - 5;
    // x + pass_length() must not be negative. With ten cars the length is 1396, so x = 79 gives
    // 1475 mod 6 = 5 and x = 78 gives 4: the picture steps down by one each column.
    const auto p = static_cast<std::size_t>((x + pass_length()) % 6);
    for (int i = 0; i < 11; ++i) {
        const std::string& text = line_[p * 11 + static_cast<std::size_t>(i)];
        // Blanks up to the front, then the train as far as it reaches.
        for (int c = 0; c < cols_; ++c) {
            // Column within the train's line, negative left of the front. At x = 79 on 80 columns,
            // cells 0 to 78 become blanks owned by the train and only cell 79 shows it.
            const int j = c - x;
            if (j >= static_cast<int>(text.size()))
                break;
            put(top + i, c, j < 0 ? ' ' : text[static_cast<std::size_t>(j)], train);
        }
    }
    if (run_.passengers)
        for (int at : {43, 47, 125, 129, 207, 211})
            figure(top + 2, x + at);
    // The offsets leave remainders 3, 0 and 1 by 4, so at most one chimney puffs in a frame.
    for (int at : {7, 88, 169})
        trail(forward_, top - 1, x + at, false);
}

void Model::short_train(int x)
{
    int e = lines_ / 2 - 3, coal = 0, car1 = 0, car2 = 0;
    if (run_.flight) {
        e = run_model::short_flight_top(lines_, cols_, x);
        // In flight each piece hangs two rows below the one in front, and its passengers take the
        // same offset.
        coal = 2, car1 = 4, car2 = 6;
    }
    // The wheels change every third column: x = 79 and 78 give picture 0, x = 77 gives 5. x must
    // not fall below -84.
    const auto& engine = SHORT_ENGINE_PICTURES[static_cast<std::size_t>((x + 84) / 3 % 6)];
    for (std::size_t i = 0; i < 7; ++i) {
        const int r = e + static_cast<int>(i);
        clipped(r, x, engine[i], train);
        clipped(r + coal, x + 21, COAL_CAR_PICTURE[i], train);
        clipped(r + car1, x + 42, SHORT_CAR_PICTURE[i], train);
        clipped(r + car2, x + 63, SHORT_CAR_PICTURE[i], train);
    }
    if (run_.passengers) {
        figure(e + 1, x + 14);
        figure(e + car1 + 1, x + 45);
        figure(e + car1 + 1, x + 53);
        figure(e + car2 + 1, x + 66);
        figure(e + car2 + 1, x + 74);
    }
    trail(forward_, e - 1, x + 4, false);
}

void Model::return_train(int x)
{
    const int top = lines_ / 2 - 5;
    const auto& engine = ENGINE_PICTURES[static_cast<std::size_t>(RETURN_ORDER[static_cast<std::size_t>((x + pass_length()) % 6)])];
    for (std::size_t i = 0; i < 11; ++i) {
        const int r = top + static_cast<int>(i);
        for (int e = 0; e < 3; ++e) {
            mirrored(r, x - 82 * e, engine[i], train);
            mirrored(r, x - 82 * e - 53, TENDER_PICTURE[i], train);
        }
        // The last car is the tail, hence car_count - 1 plain cars; the tail's offset is 246 + 88
        // * (car_count - 1), that is 88 * car_count + 158.
        for (int j = 0; j < run_.car_count - 1; ++j) {
            mirrored(r, x - 246 - 88 * j, CAR_PICTURE[i], train);
            // Numbers are written unmirrored so that their digits read left to right, and after
            // the car's row, which would otherwise cover them.
            if (i == 3)
                clipped(r, x - 88 * j - 255, std::to_string(j + 1), train);
        }
        mirrored(r, x - 88 * run_.car_count - 158, TAIL_CAR_PICTURE[i], train);
        if (i == 3)
            clipped(r, x - 88 * run_.car_count - 167, std::to_string(run_.car_count), train);
    }
    if (run_.passengers)
        for (int at : {45, 49, 127, 131, 209, 213})
            figure(lines_ / 2 - 3, x - at);
    // Offsets 10 and 174 differ by a multiple of 4, so those two chimneys puff in the same frame
    // and the trail then moves twice.
    for (int at : {10, 91, 174})
        trail(reverse_, lines_ / 2 - 6, x - at, true);
}

void Model::lamps(int f)
{
    const int top = crossing_top(), col = crossing_col();
    // The lamps swap every 10 frames; the arrow shows only in the second half, frames 10 to 19 of
    // each 20.
    const bool second_half = f % 20 >= 10;
    clipped(top + 4, col + 1, second_half ? "X" : "O", crossing);
    clipped(top + 4, col + 4, second_half ? "O" : "X", crossing);
    clipped(top + 5, col + 1, !second_half ? " || " : arrow_dir_ == 0 ? "<-- " : " -->", crossing);
}

void Model::overlay()
{
    const int top = crossing_top(), col = crossing_col();
    for (std::size_t r = 2; r < 10; ++r)
        clipped(top + static_cast<int>(r), col + POST_AT[r], POST_PICTURE[r], crossing);
    // Only the lowered gate's bottom two rows are redrawn, so the train stays visible above them.
    for (std::size_t r = 8; r < 10; ++r)
        clipped(top + static_cast<int>(r), col + 5, GATE_LOWERED[r], crossing);
    // This counter runs on from the first pass into the return pass. At 24 x 80 with ten cars the
    // first pass takes 1472 frames, so the return starts at 1472 mod 20 = 12, in the second half.
    lamps(overlay_counter_++);
}

void Model::scene(run_model::Gate gate, int f, bool blinking)
{
    const int top = crossing_top(), col = crossing_col();
    const CrossingPicture& g = gate_picture(gate);
    for (std::size_t r = 0; r < 10; ++r)
        clipped(top + static_cast<int>(r), col + 5, g[r], crossing);
    // The post follows the gate and the lamps follow the post, since they overwrite parts of its
    // rows 4 and 5.
    for (std::size_t r = 2; r < 10; ++r)
        clipped(top + static_cast<int>(r), col + POST_AT[r], POST_PICTURE[r], crossing);
    if (blinking) {
        lamps(f);
    } else {
        clipped(top + 4, col + 1, "X", crossing);
        clipped(top + 4, col + 4, "X", crossing);
        clipped(top + 5, col + 1, " || ", crossing);
    }
}

harness::RunSpec small_run(int rows, int cols, std::vector<std::string> args, double return_draw)
{
    harness::RunSpec setup;
    setup.rows = rows;
    setup.cols = cols;
    setup.args = std::move(args);
    setup.draws = {0.0, return_draw, 0.0};
    return setup;
}

Checked run_checked(const harness::RunSpec& setup, std::uint8_t mask, const Watch& watch)
{
    Checked out;
    Model model(setup.rows, setup.cols, run_model::plan_of(setup));
    out.model_frames = model.steps().size();
    bool overrun = false;
    out.run = harness::run_show(setup, [&](const harness::Frame& frame) {
        if (!model.next()) {
            // Frames past the model's end are neither compared, counted in bad_frames nor passed
            // to watch; callers compare run.frames with model_frames to notice a difference in
            // length.
            if (!overrun && out.first_fault.empty())
                out.first_fault = "frame " + std::to_string(frame.index) + ": the run goes on after the model's last frame";
            overrun = true;
            return;
        }
        const harness::Screen& screen = frame.screen;
        bool bad = false;
        for (int r = 0; r < model.lines(); ++r) {
            for (int c = 0; c < model.cols(); ++c) {
                const Owner who = model.owner(r, c);
                if (!(who & mask))
                    continue;
                // After the first mismatch the frame's other cells are passed over, so a frame
                // adds at most one to bad_frames.
                if (screen.cell(r, c) == model.cell(r, c) || bad)
                    continue;
                bad = true;
                if (out.first_fault.empty()) {
                    std::ostringstream msg;
                    msg << "frame " << frame.index << ", " << describe(model.step()) << ": cell (" << r << ", " << c
                        << ") shows '" << screen.cell(r, c) << "', the model has '" << model.cell(r, c) << "' ("
                        << owner_name(who) << ")\n  row " << r << " shown: |" << screen.line(r) << "|\n  row " << r
                        << " model: |" << model.row_text(r) << "|\nshown:\n" << screen.text();
                    out.first_fault = msg.str();
                }
            }
        }
        out.bad_frames += bad;
        if (watch)
            watch(frame, model);
    });
    return out;
}

} // namespace show_model

#pragma once

// A model of what a whole run shows, frame by frame: every train, puff and
// crossing piece placed by the drawing rules onto a grid of the screen's
// size, kept in step with the real run so that a test can hold each frame
// against what the rules put in its cells. It takes the pictures from the
// program's tables but none of its drawing code: the trail, the placement
// and the run order are worked out here afresh.

#include "run_model.hpp"
#include "show_run.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace show_model {

// Who drew a cell last: tests check the cells of the part they are about.
enum Owner : std::uint8_t {
    untouched = 1,  // nothing has drawn there yet
    train = 2,      // a train row, a car number or a passenger
    smoke = 4,      // a puff or its eraser
    crossing = 8,   // the post, a gate, a lamp or the arrow row
};
inline constexpr std::uint8_t everything = untouched | train | smoke | crossing;

// A character as the mirrored trains show it: ( ) [ ] / \ swapped.
char mirror(char c);

using run_model::describe;
using run_model::Stage;
using run_model::Step;

class Model {
public:
    // steps: the frames to draw, when not the run's own.
    Model(int lines, int cols, const run_model::Plan& run, std::vector<Step> steps = {});

    int lines() const { return lines_; }
    int cols() const { return cols_; }
    int pass_length() const { return run_model::pass_length(run_.car_count); }
    int crossing_col() const { return crossing_.col; }
    int crossing_top() const { return crossing_.top; }

    // The run's frames, in order.
    const std::vector<Step>& steps() const { return steps_; }
    // Draws the next frame; false when the run has no frame left.
    bool next();
    // The frame drawn last, from 0, and whether it changed any cell.
    std::size_t index() const { return next_ - 1; }
    bool changed() const { return changed_; }
    const Step& step() const { return steps_.at(index()); }

    char cell(int row, int col) const { return cells_[at(row, col)]; }
    Owner owner(int row, int col) const { return owners_[at(row, col)]; }
    std::string row_text(int row) const { return std::string(cells_.data() + at(row, 0), static_cast<std::size_t>(cols_)); }
    int overlay_count() const { return overlay_counter_; }
    int arrow_dir() const { return arrow_dir_; }

private:
    struct Puff {
        int row, col, step, kind;
    };

    std::size_t at(int row, int col) const { return static_cast<std::size_t>(row * cols_ + col); }
    void put(int row, int col, char c, Owner who);
    void clipped(int row, int col, std::string_view text, Owner who);
    void mirrored(int row, int col, std::string_view text, Owner who);
    void figure(int row, int col);
    void trail(std::vector<Puff>& puffs, int row, int col, bool reverse);

    void long_train(int x);
    void short_train(int x);
    void return_train(int x);
    void overlay();
    void lamps(int f);
    void scene(run_model::Gate gate, int f, bool blinking);

    int lines_, cols_;
    run_model::Plan run_;
    run_model::CrossingBox crossing_;
    std::vector<std::string> line_;  // the long train line, by wheel position and row
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool changed_ = false;
    std::vector<char> cells_;
    std::vector<Owner> owners_;
    std::vector<Puff> forward_, reverse_;
    int overlay_counter_ = 0;
    int arrow_dir_ = 0;
};

// A run of car_count 10 (d1 = 0) with no pause, on a terminal of the given
// size.
harness::RunSpec small_run(int rows, int cols, std::vector<std::string> args, double return_draw = 0.0);

// The result of running the real program beside the model.
struct Checked {
    harness::RunResult run;
    std::size_t model_frames = 0;
    std::size_t bad_frames = 0;  // frames with a checked cell unlike the model's
    std::string first_fault;     // the first of them, told in full
};

// Runs setup beside a model of the same run and compares, after every frame,
// the cells whose owner is in mask. The callback, when given, sees each frame
// with the model drawn to the same point.
using Watch = std::function<void(const harness::Frame&, const Model&)>;
Checked run_checked(const harness::RunSpec& setup, std::uint8_t mask, const Watch& watch = {});

} // namespace show_model

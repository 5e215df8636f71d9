/*
 * Plays the gate's movement from tables of phases. Each scene hands its table to play, which draws
 * frame after frame through scene_frame, where end_frame shows and paces it. A stop at one frame
 * travels back through play to the scene's caller, skipping the phases left.
 */
#include "crossing/scenes.hpp"

#include "crossing/crossing.hpp"
#include "run/run_state.hpp"
#include "screen/frame.hpp"

#include <span>

namespace {

struct Phase {
    const CrossingPicture* gate;
    int frames;
    Lamps lamps;
};

constexpr std::array<Phase, 3> CLOSE_PHASES{{
    {&GATE_RAISED, 80, Lamps::blinking},
    {&GATE_HALF, 16, Lamps::blinking},
    {&GATE_LOWERED, 21, Lamps::blinking},
}};

// The arrow turns around between the two halves.
constexpr std::array<Phase, 2> INTERLUDE_UP_PHASES{{
    {&GATE_LOWERED, 21, Lamps::blinking},
    {&GATE_HALF, 11, Lamps::blinking},
}};
constexpr std::array<Phase, 2> INTERLUDE_DOWN_PHASES{{
    {&GATE_HALF, 11, Lamps::blinking},
    {&GATE_LOWERED, 21, Lamps::blinking},
}};

constexpr std::array<Phase, 3> OPEN_PHASES{{
    {&GATE_LOWERED, 21, Lamps::blinking},
    {&GATE_HALF, 16, Lamps::blinking},
    {&GATE_RAISED, 80, Lamps::at_rest},
}};

Show play(int column, std::span<const Phase> phases)
{
    for (const Phase& phase : phases) {
        // f restarts with each phase: the 16 half-raised frames light the left lamp for 10 and the
        // right for 6, then the next phase begins at the left again.
        for (int f = 0; f < phase.frames; ++f) {
            if (scene_frame(column, *phase.gate, f, phase.lamps) == Show::stopped)
                return Show::stopped;
        }
    }
    return Show::goes_on;
}

} // namespace

Show scene_frame(int column, const CrossingPicture& gate, int f, Lamps lamps)
{
    const int top = crossing_top();
    crossing_gate(top, column, gate, 0);
    // The post goes over the gate: its widest rows reach the gate's first column.
    crossing_post(top, column);
    crossing_lamps(top, column, lamps, f);
    return end_frame(run.frame_delay);
}

Show crossing_close(int column)
{
    return play(column, CLOSE_PHASES);
}

Show crossing_interlude(int column)
{
    if (play(column, INTERLUDE_UP_PHASES) == Show::stopped)
        return Show::stopped;
    // 0 becomes 1 and 1 becomes 0, but only after the whole lift: a stop before that leaves the
    // arrow as it was.
    run.arrow_dir = (run.arrow_dir + 1) % 2;
    return play(column, INTERLUDE_DOWN_PHASES);
}

Show crossing_open(int column)
{
    return play(column, OPEN_PHASES);
}

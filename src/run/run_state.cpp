/*
 * Defines the one shared run state and resets it with the modules' own.
 */
#include "run/run_state.hpp"

#include "crossing/crossing.hpp"
#include "screen/frame.hpp"
#include "screen/smoke.hpp"

RunState run;

void reset_run()
{
    run = RunState{};
    reset_smoke_trails();
    reset_overlay();
    reset_stop_state();
}

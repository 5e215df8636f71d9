#pragma once

// Whole runs for the reliability tests: the harness's runs of the run model's
// shows, and the launcher that changes the program's streams first.

#include "run_model.hpp"
#include "show_run.hpp"

namespace reliability {

// The launcher of this build (launch.cpp).
const char* launch_path();

// Why this build cannot hold the program to a memory limit (launch.cpp's
// --address-space), or nullptr when it can.
const char* memory_limit_unheld();

} // namespace reliability

/*
 * Takes the launcher's path and the sanitizer's presence from build macros, and emulation from the
 * harness.
 */
#include "reliability.hpp"

#include "emulator.hpp"

namespace reliability {

const char* launch_path()
{
    return RAILSHOW_LAUNCH;
}

const char* memory_limit_unheld()
{
#ifdef RAILSHOW_SANITIZED
    return "AddressSanitizer needs more address space than any such limit";
#else
    // Compiled only without the sanitizer, whose reason wins when both apply.
    if (harness::emulated)
        return "qemu-user does not hold the program to a memory limit (RLIMIT_AS)";
    return nullptr;
#endif
}

} // namespace reliability

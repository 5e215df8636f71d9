#pragma once

// In a cross build the programs under test are foreign: they run under the
// build's emulator (qemu-user), which a test names in front of the program
// instead of relying on the kernel to find it.

#include <string>
#include <vector>

namespace harness {

#ifdef RAILSHOW_EMULATOR
inline constexpr bool emulated = true;
#else
inline constexpr bool emulated = false;
#endif

// The command that runs argv: with the emulator in front when argv[0] is a
// program built for the tests' own architecture. A host program (a shell)
// is left to run as it is.
std::vector<std::string> emulated_command(std::vector<std::string> argv);

// emulated_command, and the preload moves out of env into the emulator's
// arguments: the emulator's own loader would read it otherwise, and it is
// meant for the foreign program's.
void emulate(std::vector<std::string>& argv, std::vector<std::string>& env);

} // namespace harness

#include "emulator.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace harness {

namespace {

// An ELF file's class, byte order and machine (e_machine, in the file's own
// byte order), which tell one architecture from another; empty for anything
// else, such as a script.
[[maybe_unused]] std::string elf_target(const char* path)
{
    char header[20] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(header, sizeof header) || std::memcmp(header, "\177ELF", 4) != 0)
        return {};
    return {header[4], header[5], header[18], header[19]};
}

// Under qemu-user, /proc/self/exe is the test itself, not the emulator.
[[maybe_unused]] bool foreign(const std::string& program)
{
    static const std::string own = elf_target("/proc/self/exe");
    return !own.empty() && elf_target(program.c_str()) == own;
}

} // namespace

std::vector<std::string> emulated_command(std::vector<std::string> argv)
{
#ifdef RAILSHOW_EMULATOR
    if (!argv.empty() && foreign(argv[0])) {
        std::vector<std::string> command = {RAILSHOW_EMULATOR};
        command.insert(command.end(), std::make_move_iterator(argv.begin()), std::make_move_iterator(argv.end()));
        return command;
    }
#endif
    return argv;
}

void emulate(std::vector<std::string>& argv, std::vector<std::string>& env)
{
    std::vector<std::string> command = emulated_command(argv);
    if (command.size() == argv.size())
        return;
    const auto preload = std::find_if(env.begin(), env.end(),
                                      [](const std::string& e) { return e.rfind("LD_PRELOAD=", 0) == 0; });
    if (preload != env.end()) {
        // Before the program: the emulator's options end there.
        command.insert(command.end() - static_cast<std::ptrdiff_t>(argv.size()), {"-E", *preload});
        env.erase(preload);
    }
    argv = std::move(command);
}

} // namespace harness

#include "emulator.hpp"

#include <algorithm>
#include <iterator>

namespace harness {

void emulate([[maybe_unused]] std::vector<std::string>& argv, [[maybe_unused]] std::vector<std::string>& env)
{
#ifdef RAILSHOW_EMULATOR
    std::vector<std::string> command = {RAILSHOW_EMULATOR};
    const auto preload = std::find_if(env.begin(), env.end(),
                                      [](const std::string& e) { return e.rfind("LD_PRELOAD=", 0) == 0; });
    if (preload != env.end()) {
        command.push_back("-E");
        command.push_back(*preload);
        env.erase(preload);
    }
    command.insert(command.end(), std::make_move_iterator(argv.begin()), std::make_move_iterator(argv.end()));
    argv = std::move(command);
#endif
}

} // namespace harness

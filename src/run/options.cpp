/*
 * Turns the arguments into flags that start false and are only ever set, so order and repeats do
 * not matter: "-la" equals "-a -l -a".
 */
#include "run/options.hpp"

Options read_options(int argc, const char* const* argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            continue;
        // A lone "-" holds no letters and sets nothing.
        for (const char* c = arg + 1; *c != '\0'; ++c) {
            switch (*c) {
            case 'a': options.passengers = true; break;
            case 'l': options.short_train = true; break;
            case 'F': options.flight = true; break;
            default: break;
            }
        }
    }
    return options;
}

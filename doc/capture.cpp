// Prints chosen frames of a real run as text, for the README's pictures:
//   railshow_capture ROWS COLS D1 D2 D3 FRAME... [-- OPTION...]
// The draws fix the run (car_count = 10 + 20·D1, return when D2 > 0.5,
// frame_delay = 50000·D3); each FRAME is printed between lines of "=".
// FRAME "all" prints every frame.

#include "show_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fputs("usage: railshow_capture ROWS COLS D1 D2 D3 FRAME... [-- OPTION...]\n", stderr);
        return 2;
    }
    harness::RunSpec setup;
    setup.rows = std::atoi(argv[1]);
    setup.cols = std::atoi(argv[2]);
    setup.draws = {std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5])};
    std::set<std::uint64_t> wanted;
    bool all = false;
    int i = 6;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        if (std::string(argv[i]) == "all")
            all = true;
        else
            wanted.insert(std::strtoull(argv[i], nullptr, 10));
    }
    for (++i; i < argc; ++i)
        setup.args.emplace_back(argv[i]);

    const harness::RunResult result = harness::run_show(setup, [&](const harness::Frame& frame) {
        if (!all && wanted.count(frame.index) == 0)
            return;
        std::printf("=== frame %llu\n%s\n", static_cast<unsigned long long>(frame.index), frame.screen.text().c_str());
    });
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.summary().c_str());
        return 1;
    }
    return 0;
}

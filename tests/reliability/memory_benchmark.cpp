// Peak memory of whole runs, measured (never asserted): the program's largest
// resident set, the heap it holds at its teardown, when everything the show
// needs is allocated and nothing has been freed, and, for scale, the train's
// image alone.
//
//   memory_benchmark [ROWSxCOLS:CARS[:LETTERS] ...]
//
// Without arguments: 24x1000:29 300x1000:29 24x1000:10 24x80:10 24x80:29.
// Each run is the whole show, with a return pass unless the letters say
// otherwise, under the whole-run harness, in a process of its own so that
// its resident set is its own. Use the optimised build: the sanitizer's
// allocator keeps no such count.

#include "reliability.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measure {
    int rows = 24, cols = 80, cars = 10;
    std::string letters;
};

bool parse(const std::string& text, Measure& m)
{
    char letters[16] = "";
    const int n = std::sscanf(text.c_str(), "%dx%d:%d:%15s", &m.rows, &m.cols, &m.cars, letters);
    m.letters = letters;
    return n >= 3 && m.rows > 0 && m.cols > 0 && m.cars >= 10 && m.cars <= 29;
}

// Runs one show and prints its line; meant to run in a child process.
int measure(const Measure& m)
{
    const auto heap_file = std::filesystem::temp_directory_path() / ("railshow-heap-" + std::to_string(::getpid()));
    const run_model::Plan s = run_model::Plan::from_letters(m.letters, m.cars, true);
    harness::RunSpec setup = run_model::setup_for(s, m.rows, m.cols);
    setup.env.emplace_back("RAILSHOW_TEST_HEAP", heap_file.string());
    setup.timeout = std::chrono::milliseconds(60000);
    const auto r = harness::run_show(setup);
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    long heap = -1;
    std::ifstream(heap_file) >> heap;
    std::filesystem::remove(heap_file);
    const auto image = static_cast<long>(run_model::train_image_size(m.cols, m.cars));
    std::printf("%4dx%-5d %2d cars %-4s %6llu frames  max RSS %7ld KiB  heap at teardown %7ld KiB  image %6ld KiB  heap/image %5.2f%s\n",
                m.rows, m.cols, m.cars, m.letters.empty() ? "-" : m.letters.c_str(),
                static_cast<unsigned long long>(r.frames), children.ru_maxrss, heap / 1024, image / 1024,
                static_cast<double>(heap) / static_cast<double>(image), r.ok() ? "" : "  (run failed)");
    std::fflush(stdout);
    return r.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> wanted(argv + 1, argv + argc);
    if (wanted.empty())
        wanted = {"24x1000:29", "300x1000:29", "24x1000:10", "24x80:10", "24x80:29"};
    int status = 0;
    for (const std::string& w : wanted) {
        Measure m;
        if (!parse(w, m)) {
            std::fprintf(stderr, "memory_benchmark: not ROWSxCOLS:CARS[:LETTERS] with 10..29 cars: %s\n", w.c_str());
            return 2;
        }
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(measure(m));
        int st = 0;
        ::waitpid(child, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
            status = 1;
    }
    return status;
}

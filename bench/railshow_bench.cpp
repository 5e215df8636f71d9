// Plays complete fixed shows in a pseudo-terminal and reports what each one
// costs: bytes and writes per frame, cells changed on an emulated screen,
// CPU per frame, peak memory and the time to the first frame.
//
// The show runs at full speed, a free run of the harness: the test library
// removes its pauses, fixes its random draws and logs each frame's output to
// a file, and the terminal is drained as the show goes; nothing waits for a
// frame to be looked at. Afterwards the harness cuts the bytes at the frame
// boundaries and feeds them to its terminal, frame by frame.
//
//   railshow_bench [--program PATH] [--preload PATHS] [--sizes 80x24,...]
//                  [--shows long,short,flight,passengers] [--cars 20,...]
//                  [--repeat N] [--terms xterm-256color,...] [--steady]
//                  [--callgrind] [--title TEXT] [--held SECONDS]
//
// --preload is put in front of the test library (for the plain-curses
// comparison); --steady also times each frame of the long train's first
// pass; --callgrind runs each show once under valgrind and
// reports instructions per frame and per call of the main routines instead.
// --held instead plays the long train at the first size and, once the show
// is under way, holds the terminal's output (as Ctrl-S does) and reports the
// program's CPU seconds per wall second over that many seconds, with
// standard output blocking and non-blocking.

#include "pseudo_terminal.hpp"
#include "run_model.hpp"
#include "show_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A show by the name the options give it; every one is asked for a return
// pass, which only the long train on the ground makes.
struct NamedShow {
    std::string name;
    run_model::Plan run;
};

const std::vector<NamedShow> ALL_SHOWS{
    {"long", run_model::Plan::from_letters("", 10, true)},
    {"short", run_model::Plan::from_letters("l", 10, true)},
    {"flight", run_model::Plan::from_letters("F", 10, true)},
    {"passengers", run_model::Plan::from_letters("a", 10, true)},
};

struct Options {
    std::string program = harness::railshow_binary();
    std::string preload;
    std::vector<std::pair<int, int>> sizes{{24, 80}, {60, 200}, {120, 400}};
    std::vector<NamedShow> shows = ALL_SHOWS;
    std::vector<int> cars{20};
    int repeat = 3;
    std::vector<std::string> terms{"xterm-256color"};
    bool callgrind = false;
    bool steady = false;
    std::string title;
    double held_s = 0;  // --held
};

struct FrameLog {
    std::uint64_t bytes = 0, writes = 0, polls = 0;  // bytes as the terminal got them
    std::uint64_t cells = 0;  // changed on the emulated screen
    long long cpu_ns = 0;     // at the frame's pause, with --steady only
};

struct Cost {
    std::uint64_t calls = 0, instructions = 0;
};

// The routines whose cost per call the callgrind table shows.
const std::vector<std::pair<std::string, std::string>> ROUTINES{
    {"wrefresh", "wrefresh"},
    {"long_train_frame(", "long_train_frame"},
    {"short_train_frame(", "short_train_frame"},
    {"return_train_frame(", "return_train_frame"},
    {"smoke_forward(", "smoke_forward"},
    {"smoke_reverse(", "smoke_reverse"},
    {"(anonymous namespace)::advance(", "smoke update"},
    {"crossing_overlay(", "crossing_overlay"},
};

// Inclusive cost and calls of the routines above, from callgrind's output:
// each call site is a "cfn=" line, then "calls=N ...", then a line whose
// last number is the inclusive cost of those calls.
std::map<std::string, Cost> read_callgrind(const std::string& path, std::uint64_t& total)
{
    std::map<std::string, Cost> out;
    std::map<std::string, std::string> names;  // "(id)" -> name
    std::ifstream in(path);
    std::string callee;
    bool cost_next = false;
    std::uint64_t calls = 0;
    for (std::string line; std::getline(in, line);) {
        if (cost_next) {
            cost_next = false;
            const auto last = line.find_last_of(' ');
            const std::uint64_t cost = std::strtoull(line.c_str() + (last == std::string::npos ? 0 : last + 1), nullptr, 10);
            for (const auto& [prefix, label] : ROUTINES) {
                if (callee.rfind(prefix, 0) == 0) {
                    out[label].calls += calls;
                    out[label].instructions += cost;
                }
            }
            continue;
        }
        if (line.rfind("cfn=", 0) == 0 || line.rfind("fn=", 0) == 0) {
            std::string rest = line.substr(line.find('=') + 1);
            std::string name = rest;
            if (!rest.empty() && rest[0] == '(') {
                const auto close = rest.find(')');
                const std::string id = rest.substr(0, close + 1);
                if (close + 1 < rest.size())
                    names[id] = rest.substr(close + 2);
                name = names[id];
            }
            if (line[0] == 'c')
                callee = name;
        } else if (line.rfind("calls=", 0) == 0) {
            calls = std::strtoull(line.c_str() + 6, nullptr, 10);
            cost_next = true;
        } else if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
            total = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        }
    }
    return out;
}

struct Run {
    bool ok = false;
    std::string error;
    std::vector<FrameLog> frames;
    harness::Figures figures;
    std::uint64_t instructions = 0;  // callgrind only
    std::map<std::string, Cost> routines;  // callgrind only: inclusive, by routine
};

std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, sep);)
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string temp_path(const char* what)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/railshow_bench_" + std::to_string(getpid()) + "_" + what;
}

// One complete show in a fresh pseudo-terminal, run free, its frames cut
// afterwards from the test library's log and fed to the harness's terminal.
Run play(const Options& opt, const std::string& term, const NamedShow& show, int rows, int cols, int cars)
{
    Run run;
    run_model::Plan asked = show.run;
    asked.car_count = cars;
    const std::string callgrind_path = temp_path("callgrind.out");

    harness::RunSpec setup = run_model::setup_for(asked, rows, cols);
    setup.term = term;
    setup.free_run = true;
    setup.frame_cpu = opt.steady;
    setup.timeout = std::chrono::minutes(10);
    setup.program = opt.program;
    if (opt.callgrind) {
        setup.args.insert(setup.args.begin(), {"--tool=callgrind", "--quiet", "--callgrind-out-file=" + callgrind_path,
                                               opt.program});
        setup.program = "valgrind";
    }
    if (!opt.preload.empty())
        setup.env.emplace_back("LD_PRELOAD", opt.preload + ":" + harness::testlib_path());

    const harness::RunResult r = harness::run_show(setup, [&](const harness::Frame& f) {
        run.frames.push_back({f.delivered, f.writes, f.polls, f.changed_cells, f.cpu_ns});
    });
    if (!r.ok()) {
        run.error = r.error.empty() ? "the show did not exit with status 0" : r.error;
        return run;
    }
    run.figures = r.figures;
    if (opt.callgrind) {
        run.routines = read_callgrind(callgrind_path, run.instructions);
        std::remove(callgrind_path.c_str());
    }
    run.ok = true;
    return run;
}

template <typename T>
T percentile(std::vector<T> values, double p)
{
    if (values.empty())
        return T{};
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 50);
}

// The median CPU time of the long train's first-pass frames in which it
// covers the whole width: the same drawing in every one of them, so the
// figure shows what a frame costs whatever the mix of frames in the run.
double steady_frame_us(const NamedShow& show, int rows, int cols, int cars, const std::vector<FrameLog>& frames)
{
    if (show.run.short_train || show.run.flight)
        return 0;
    const int drawn_width = run_model::train_width(cars);
    const int first_pass = static_cast<int>(run_model::stages_of(show.run, rows, cols).first_pass);
    // Pass frame k shows the front at x = cols - 1 - k; the train spans the
    // width while x <= 0 and x + drawn_width >= cols.
    const std::size_t begin = static_cast<std::size_t>(first_pass + cols - 1);
    const std::size_t end = static_cast<std::size_t>(first_pass + drawn_width - 1);
    std::vector<double> us;
    for (std::size_t k = std::max<std::size_t>(begin, 1); k < end && k < frames.size(); ++k)
        us.push_back(static_cast<double>(frames[k].cpu_ns - frames[k - 1].cpu_ns) * 1e-3);
    return median(std::move(us));
}

struct Row {
    std::string label;
    std::string group;  // the same size, show and terminal: rows that differ only in cars
    int cars = 0;
    std::uint64_t frames = 0;
    std::uint64_t bytes_median = 0, bytes_p95 = 0, bytes_total = 0;
    std::uint64_t writes = 0, first_writes = 0, max_writes = 0, polls = 0;
    std::uint64_t cells_median = 0, cells_total = 0;
    std::uint64_t repaint = 0;
    double user_us = 0, sys_us = 0, cpu_us = 0;
    double steady_us = 0;  // median over the first pass's frames with the train across the whole width
    long rss_kib = 0;
    double first_ms = 0;
    double instructions = 0;
    std::map<std::string, Cost> routines;
};

bool measure(const Options& opt, const std::string& term, const NamedShow& show, int rows, int cols, int cars, Row& row)
{
    // getrusage counts in clock ticks: the user and system shares are summed
    // over the runs, the precise CPU time is the median run's.
    double user_s = 0, sys_s = 0;
    std::vector<double> cpu, first, steady;
    Run run;
    const int times = opt.callgrind ? 1 : std::max(1, opt.repeat);
    for (int k = 0; k < times; ++k) {
        run = play(opt, term, show, rows, cols, cars);
        if (!run.ok) {
            std::fprintf(stderr, "railshow_bench: %s %dx%d: %s\n", show.name.c_str(), cols, rows, run.error.c_str());
            return false;
        }
        user_s += run.figures.user_s;
        sys_s += run.figures.sys_s;
        cpu.push_back(static_cast<double>(run.figures.cpu_ns));
        first.push_back(run.figures.first_frame_ms);
        if (opt.steady)
            steady.push_back(steady_frame_us(show, rows, cols, cars, run.frames));
        row.rss_kib = std::max(row.rss_kib, run.figures.max_rss_kib);
    }

    std::vector<std::uint64_t> bytes, cells;
    for (const FrameLog& f : run.frames) {
        cells.push_back(f.cells);
        bytes.push_back(f.bytes);
        row.writes += f.writes;
        if (&f == &run.frames.front())
            row.first_writes = f.writes;
        else
            row.max_writes = std::max(row.max_writes, f.writes);
        row.polls += f.polls;
        row.bytes_total += f.bytes;
        row.cells_total += cells.back();
    }
    row.frames = run.frames.size();
    row.bytes_median = percentile(bytes, 50);
    row.bytes_p95 = percentile(bytes, 95);
    row.cells_median = percentile(cells, 50);
    row.repaint = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
    const double n = static_cast<double>(std::max<std::uint64_t>(1, row.frames));
    row.user_us = user_s / times / n * 1e6;
    row.sys_us = sys_s / times / n * 1e6;
    row.cpu_us = median(cpu) / std::max(1.0, n - 1) * 1e-3;
    row.first_ms = median(first);
    row.steady_us = median(steady);
    row.instructions = static_cast<double>(run.instructions) / n;
    row.routines = run.routines;
    return true;
}

void print_table(const Options& opt, const std::vector<Row>& rows)
{
    if (!opt.title.empty())
        std::printf("### %s\n\n", opt.title.c_str());
    if (opt.callgrind) {
        std::printf("TERM=%s; one run under callgrind; instructions per frame, and per call of each routine "
                    "(inclusive).\n\n| show | frames | per frame |",
                    opt.terms.size() == 1 ? opt.terms[0].c_str() : "as named");
        for (const auto& r : ROUTINES)
            std::printf(" %s |", r.second.c_str());
        std::printf(" smoke updates |");
        std::printf("\n|---|---:|---:|");
        for (std::size_t i = 0; i <= ROUTINES.size(); ++i)
            std::printf("---:|");
        std::printf("\n");
        for (const Row& r : rows) {
            std::printf("| %s | %llu | %.0f |", r.label.c_str(), static_cast<unsigned long long>(r.frames), r.instructions);
            for (const auto& routine : ROUTINES) {
                const auto it = r.routines.find(routine.second);
                if (it == r.routines.end() || it->second.calls == 0)
                    std::printf(" |");
                else
                    std::printf(" %.0f |", static_cast<double>(it->second.instructions) / static_cast<double>(it->second.calls));
            }
            const auto updates = r.routines.find("smoke update");
            std::printf(" %llu |\n", static_cast<unsigned long long>(updates == r.routines.end() ? 0 : updates->second.calls));
        }
        std::printf("\n");
        // More cars only make the passes longer; each frame they add costs
        // the same, whatever the train's length, when no frame's work grows
        // with it.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const Row& a = rows[i - 1];
            const Row& b = rows[i];
            if (a.group != b.group || b.frames == a.frames)
                continue;
            const double added = (b.instructions * static_cast<double>(b.frames) - a.instructions * static_cast<double>(a.frames)) /
                                 (static_cast<double>(b.frames) - static_cast<double>(a.frames));
            std::printf("%s, %d to %d cars: each added frame costs %.0f instructions.\n", b.group.c_str(), a.cars, b.cars, added);
        }
        std::printf("\n");
        return;
    }
    std::printf("TERM=%s; per frame unless said. Times over %d runs: user and system from getrusage, for the "
                "whole run with its start-up; CPU from the process clock, from the end of the first frame to exit."
                "\n\n",
                opt.terms.size() == 1 ? opt.terms[0].c_str() : "as named", opt.repeat);
    std::printf("| show | frames | bytes median | bytes p95 | bytes total | writes | writes in frame 1 "
                "| most writes in a later frame | polls | changed cells median | bytes per changed cell "
                "| full repaint | user us | system us | CPU us | peak RSS KiB | first frame ms |%s\n",
                opt.steady ? " CPU us, train across the width |" : "");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s\n",
                opt.steady ? "---:|" : "");
    for (const Row& r : rows) {
        const double per_cell = r.cells_total ? static_cast<double>(r.bytes_total) / static_cast<double>(r.cells_total) : 0.0;
        std::printf("| %s | %llu | %llu | %llu | %llu | %llu | %llu | %llu | %llu | %llu | %.2f | %llu | %.1f | %.1f "
                    "| %.1f | %ld | %.1f |",
                    r.label.c_str(), static_cast<unsigned long long>(r.frames),
                    static_cast<unsigned long long>(r.bytes_median), static_cast<unsigned long long>(r.bytes_p95),
                    static_cast<unsigned long long>(r.bytes_total), static_cast<unsigned long long>(r.writes),
                    static_cast<unsigned long long>(r.first_writes), static_cast<unsigned long long>(r.max_writes),
                    static_cast<unsigned long long>(r.polls), static_cast<unsigned long long>(r.cells_median), per_cell,
                    static_cast<unsigned long long>(r.repaint), r.user_us, r.sys_us, r.cpu_us, r.rss_kib, r.first_ms);
        if (opt.steady)
            std::printf(" %.1f |", r.steady_us);
        std::printf("\n");
    }
    std::printf("\n");
}

// The program's CPU time so far, user and system, from /proc.
double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, sys = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            sys = std::stoull(field);
    }
    return static_cast<double>(user + sys) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// CPU seconds per wall second of the show while its terminal holds output;
// negative when the show could not be brought there.
double held_cpu(const Options& opt, bool nonblocking)
{
    const auto [lines, cols] = opt.sizes.front();
    harness::Environment env(opt.terms.front(), opt.preload.empty() ? harness::testlib_path()
                                                                    : opt.preload + ":" + harness::testlib_path());
    env.set("RAILSHOW_TEST_DRAWS", harness::format_draws(run_model::draws_for(ALL_SHOWS.front().run)));
    const harness::Started run =
        harness::start_in_pty({opt.program}, env.entries(), {.rows = lines, .cols = cols, .nonblocking = nonblocking});
    if (run.pid < 0)
        return -1;
    // Under way: some of the show read; then the output held, and the
    // queue let fill before the clock starts.
    std::size_t got = 0;
    char buf[65536];
    while (got < 20000) {
        const ssize_t n = ::read(run.master, buf, sizeof buf);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    const int side = ::open(::ptsname(run.master), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    const bool held = got >= 20000 && side >= 0 && ::tcflow(side, TCOOFF) == 0;
    double rate = -1;
    if (held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double cpu_before = cpu_seconds(run.pid);
        const auto wall_before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(opt.held_s));
        const double cpu = cpu_seconds(run.pid) - cpu_before;
        rate = cpu / std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    }
    ::kill(run.pid, SIGKILL);
    ::waitpid(run.pid, nullptr, 0);
    if (side >= 0)
        ::close(side);
    ::close(run.master);
    return rate;
}

int print_held(const Options& opt)
{
    if (!opt.title.empty())
        std::printf("### %s\n\n", opt.title.c_str());
    std::printf("| standard output | CPU s per wall s while held (%.1f s) |\n|---|---|\n", opt.held_s);
    for (const bool nonblocking : {false, true}) {
        const double rate = held_cpu(opt, nonblocking);
        if (rate < 0) {
            std::fprintf(stderr, "railshow_bench: the show could not be held\n");
            return 1;
        }
        std::printf("| %s | %.3f |\n", nonblocking ? "non-blocking" : "blocking", rate);
    }
    std::printf("\n");
    return 0;
}

bool parse(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--program") {
            opt.program = value();
        } else if (a == "--preload") {
            opt.preload = value();
        } else if (a == "--sizes") {
            opt.sizes.clear();
            for (const auto& s : split(value(), ',')) {
                int cols = 0, rows = 0;
                if (std::sscanf(s.c_str(), "%dx%d", &cols, &rows) != 2 || cols <= 0 || rows <= 0)
                    return false;
                opt.sizes.emplace_back(rows, cols);
            }
        } else if (a == "--shows") {
            opt.shows.clear();
            for (const auto& name : split(value(), ',')) {
                auto it = std::find_if(ALL_SHOWS.begin(), ALL_SHOWS.end(), [&](const NamedShow& s) { return s.name == name; });
                if (it == ALL_SHOWS.end())
                    return false;
                opt.shows.push_back(*it);
            }
        } else if (a == "--cars") {
            opt.cars.clear();
            for (const auto& c : split(value(), ','))
                opt.cars.push_back(std::clamp(std::atoi(c.c_str()), 10, 29));
        } else if (a == "--repeat") {
            opt.repeat = std::atoi(value().c_str());
        } else if (a == "--terms") {
            opt.terms = split(value(), ',');
        } else if (a == "--steady") {
            opt.steady = true;
        } else if (a == "--callgrind") {
            opt.callgrind = true;
        } else if (a == "--title") {
            opt.title = value();
        } else if (a == "--held") {
            opt.held_s = std::atof(value().c_str());
            if (opt.held_s <= 0)
                return false;
        } else {
            return false;
        }
    }
    return !opt.sizes.empty() && !opt.shows.empty() && !opt.cars.empty() && !opt.terms.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fputs("usage: railshow_bench [--program PATH] [--preload PATHS] [--sizes 80x24,...] "
                   "[--shows long,short,flight,passengers] [--cars 20,...] [--repeat N] "
                   "[--terms xterm-256color,...] [--steady] [--callgrind] [--title TEXT] [--held SECONDS]\n",
                   stderr);
        return 2;
    }
    if (opt.held_s > 0)
        return print_held(opt);
    std::vector<Row> rows;
    for (const std::string& term : opt.terms) {
        for (const auto& [lines, cols] : opt.sizes) {
            for (const NamedShow& show : opt.shows) {
                for (int cars : opt.cars) {
                    Row row;
                    row.cars = cars;
                    row.group = term + " " + show.name + " " + std::to_string(cols) + "x" + std::to_string(lines);
                    row.label = show.name + " " + std::to_string(cols) + "x" + std::to_string(lines);
                    if (opt.cars.size() > 1)
                        row.label += ", " + std::to_string(cars) + " cars";
                    if (opt.terms.size() > 1)
                        row.label += ", " + term;
                    if (!measure(opt, term, show, lines, cols, cars, row))
                        return 1;
                    rows.push_back(row);
                }
            }
        }
    }
    print_table(opt, rows);
    return 0;
}

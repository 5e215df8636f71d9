// Plays complete fixed shows in a pseudo-terminal and reports what each one
// costs: bytes and writes per frame, cells changed on an emulated screen,
// CPU per frame, peak memory and the time to the first frame.
//
// The show runs at full speed: the test library removes its pauses, fixes
// its random draws and logs each frame's output to a file. The terminal is drained as the show goes; nothing waits for a
// frame to be looked at. Afterwards the captured bytes are cut at the frame
// boundaries and replayed into libvterm, frame by frame.
//
//   railshow_bench [--program PATH] [--preload PATHS] [--sizes 80x24,...]
//                  [--shows long,short,flight,passengers] [--cars 20,...]
//                  [--repeat N] [--terms xterm-256color,...] [--steady]
//                  [--callgrind] [--title TEXT]
//
// --preload is put in front of the test library (for the plain-curses
// comparison); --steady also times each frame of the long
// train's first pass; --callgrind runs each show once under valgrind and
// reports instructions per frame and per call of the main routines instead.

#include "pseudo_terminal.hpp"
#include "run_model.hpp"
#include "show_run.hpp"
#include "terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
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
};

struct FrameLog {
    std::uint64_t bytes = 0, writes = 0, newlines = 0, polls = 0;
    long long cpu_ns = 0;  // at the frame's pause, with --steady only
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
    FrameLog after;                 // the teardown, after the last pause
    std::string output;             // everything the terminal received
    double user_s = 0, sys_s = 0;
    long max_rss_kib = 0;
    double first_frame_ms = 0;
    double cpu_ns = 0;               // from the first pause to exit, precise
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

double now_seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string temp_path(const char* what)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/railshow_bench_" + std::to_string(getpid()) + "_" + what;
}

// One complete show in a fresh pseudo-terminal.
Run play(const Options& opt, const std::string& term, const NamedShow& show, int rows, int cols, int cars)
{
    Run run;
    run_model::Plan asked = show.run;
    asked.car_count = cars;
    const std::string log_path = temp_path("frames.log");
    const std::string callgrind_path = temp_path("callgrind.out");

    std::vector<std::string> argv;
    if (opt.callgrind)
        argv = {"valgrind", "--tool=callgrind", "--quiet", "--callgrind-out-file=" + callgrind_path};
    argv.push_back(opt.program);
    if (!asked.argument().empty())
        argv.push_back(asked.argument());

    std::string preload = harness::testlib_path();
    if (!opt.preload.empty())
        preload = opt.preload + ":" + preload;
    harness::Environment env(term, preload);
    env.set("RAILSHOW_TEST_DRAWS", harness::format_draws(run_model::draws_for(asked)));
    env.set("RAILSHOW_TEST_LOG", log_path);
    if (opt.steady)
        env.set("RAILSHOW_TEST_FRAME_CPU", "1");

    const double started = now_seconds(CLOCK_MONOTONIC);
    const harness::Started program = harness::start_in_pty(argv, env.entries(), {rows, cols});
    if (program.pid < 0) {
        run.error = program.error;
        return run;
    }
    const pid_t pid = program.pid;
    const int master = program.master;

    // Drain the terminal as fast as the show writes.
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = read(master, buf.data(), buf.size());
        if (n > 0) {
            run.output.append(buf.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EIO: the show and everything it started have closed the terminal
    }
    close(master);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.user_s = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
    run.sys_s = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the show did not exit with status 0";
        return run;
    }

    // The terminal turns each newline into two bytes while the show runs
    // with ONLCR on; the frame log says whether it was.
    int onlcr = 0;
    std::ifstream log(log_path);
    for (std::string line; std::getline(log, line);) {
        std::istringstream in(line);
        char kind = 0;
        in >> kind;
        if (kind == 'C') {
            long long first_ns = 0, last_ns = 0;
            in >> first_ns >> last_ns;
            run.cpu_ns = static_cast<double>(last_ns - first_ns);
            continue;
        }
        if (kind == 'M') {
            in >> run.max_rss_kib;
            continue;
        }
        if (kind == 'O') {
            in >> onlcr;
            continue;
        }
        if (kind == 'S') {
            long long sec = 0, nsec = 0;
            in >> sec >> nsec;
            run.first_frame_ms = (static_cast<double>(sec) + static_cast<double>(nsec) * 1e-9 - started) * 1e3;
            continue;
        }
        FrameLog f;
        in >> f.bytes >> f.writes >> f.newlines >> f.polls >> f.cpu_ns;
        if (kind == 'F')
            run.frames.push_back(f);
        else if (kind == 'T')
            run.after = f;
    }
    std::remove(log_path.c_str());
    if (onlcr) {
        for (auto& f : run.frames)
            f.bytes += f.newlines;
        run.after.bytes += run.after.newlines;
    }

    if (opt.callgrind) {
        run.routines = read_callgrind(callgrind_path, run.instructions);
        std::remove(callgrind_path.c_str());
    }

    std::uint64_t expected = run.after.bytes;
    for (const auto& f : run.frames)
        expected += f.bytes;
    // What the C library flushes at exit (the teardown's cursor move) comes
    // after the last count; a few bytes at most.
    if (run.output.size() < expected || run.output.size() - expected > 64) {
        run.error = "the terminal delivered " + std::to_string(run.output.size()) + " bytes, the log counts " +
                    std::to_string(expected);
        return run;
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
        user_s += run.user_s;
        sys_s += run.sys_s;
        cpu.push_back(run.cpu_ns);
        first.push_back(run.first_frame_ms);
        if (opt.steady)
            steady.push_back(steady_frame_us(show, rows, cols, cars, run.frames));
        row.rss_kib = std::max(row.rss_kib, run.max_rss_kib);
    }

    harness::Terminal terminal(rows, cols);
    std::vector<std::uint64_t> bytes, cells;
    std::size_t at = 0;
    for (const FrameLog& f : run.frames) {
        terminal.feed(run.output.data() + at, f.bytes);
        cells.push_back(terminal.take_changed_cells());
        at += f.bytes;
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
                   "[--terms xterm-256color,...] [--steady] [--callgrind] [--title TEXT]\n",
                   stderr);
        return 2;
    }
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

// Argument vectors on a small screen, whole runs: every letter combination,
// and the vectors at the edges of what a program can be given (none at all,
// an argument of 128 KiB, bytes that are not ASCII, thousands of arguments).
// Every run must end with status 0 and nothing on standard error, and be,
// frame for frame, the run of the option letters that the rule finds in the
// vector. Random vectors go through read_options in the unit tests.

#include "reliability.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

using run_model::Plan;

// Small, and yet each letter changes what a run draws on it: even the
// passengers of a flying long train pass through its top rows.
constexpr int ROWS = 15, COLS = 20;

struct Outcome {
    harness::RunResult run;
    harness::ScreenLog screens;
};

Outcome run(const std::vector<std::string>& args)
{
    harness::RunSpec setup;
    setup.rows = ROWS;
    setup.cols = COLS;
    setup.args = args;
    setup.draws = run_model::draws_for(Plan{});
    // Leaks are the business of the other runs; skipping the check at exit
    // makes a sanitized run much cheaper.
    setup.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0");
    Outcome out;
    out.run = harness::run_show(setup, out.screens.recorder());
    return out;
}

// The run of each letter combination ("", "a", ...), made when first needed.
const harness::ScreenLog& reference(const std::string& letters)
{
    static std::map<std::string, harness::ScreenLog> prints;
    auto it = prints.find(letters);
    if (it == prints.end()) {
        const Plan s = Plan::from_letters(letters);
        const Outcome o = run(s.argument().empty() ? std::vector<std::string>{} : std::vector<std::string>{s.argument()});
        EXPECT_TRUE(o.run.ok()) << o.run.summary().substr(0, 1500);
        it = prints.emplace(letters, o.screens).first;
    }
    return it->second;
}

const std::array<const char*, 8> ALL_LETTERS{"", "a", "l", "F", "al", "aF", "lF", "alF"};

TEST(ArgumentFuzz, CombinationsDiffer)
{
    for (std::size_t i = 0; i < ALL_LETTERS.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(harness::first_difference(reference(ALL_LETTERS[j]), reference(ALL_LETTERS[i])), "")
                << "\"" << ALL_LETTERS[i] << "\" and \"" << ALL_LETTERS[j] << "\" run alike";
}

// The kernel takes at most 128 KiB per argument, its NUL included.
constexpr std::size_t LONGEST = 131071;

std::string longest(char fill, std::string_view at_end)
{
    std::string s(LONGEST - at_end.size(), fill);
    s[0] = '-';
    return s + std::string(at_end);
}

std::vector<std::string> thousands(std::size_t n, const std::string& each, const std::string& last)
{
    std::vector<std::string> v(n, each);
    v.back() = last;
    return v;
}

struct Extreme {
    const char* name;
    std::vector<std::string> args;
};

class ExtremeVectors : public testing::TestWithParam<Extreme> {};

TEST_P(ExtremeVectors, Run)
{
    const Extreme& c = GetParam();
    const Plan expected = run_model::options_in(c.args);
    const Outcome o = run(c.args);
    ASSERT_TRUE(o.run.ok()) << o.run.summary().substr(0, 1500);
    EXPECT_EQ(o.run.stderr_text, "");
    EXPECT_EQ(harness::first_difference(reference(expected.letters()), o.screens), "")
        << "not the run of \"" << expected.letters() << "\"";
}

INSTANTIATE_TEST_SUITE_P(, ExtremeVectors,
    testing::Values(
        Extreme{"None", {}},
        Extreme{"OnlyEmptyArgs", {"", "", ""}},
        Extreme{"LongestLetterLast", {longest('x', "lF")}},
        Extreme{"LongestOfLetters", {longest('a', "l"), longest('-', "F")}},
        Extreme{"LongestNoHyphen", {std::string(LONGEST, 'l'), "-F"}},
        // UTF-8 letters and stray high bytes are passed over, byte by byte.
        Extreme{"NotAscii", {"-\xc3\xa9\xc3\xa0l", "-\xff\xfe\x80" "F", "\xe2\x80\x94" "a"}},
        Extreme{"ManyLetterLast", thousands(5000, "-x", "-lF")},
        Extreme{"ManyHyphens", thousands(4000, "-", "-aF")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

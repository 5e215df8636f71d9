// Random argument vectors on a small screen: random bytes, empty strings,
// arguments of up to 128 KiB, thousands of arguments. Every run must end with
// status 0 and nothing on standard error, and be, frame for frame, the run of
// the option letters that the rule finds in the vector: every argument that
// starts with "-" is read from its second character, "a", "l" and "F" set
// their flags, everything else is passed over.
//
// A long-train run is some 1600 frames, a short flying one some 130, so most
// vectors get "-lF" added at a random place, which leaves "a" to find; one in
// eight runs exactly as drawn and shows all three letters. The seed and the
// number of vectors can be changed through RAILSHOW_FUZZ_SEED and
// RAILSHOW_FUZZ_VECTORS (per shard, of which there are eight).

#include "reliability.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

namespace {

using run_model::Plan;

// Small, and yet each letter changes what a run draws on it: even the
// passengers of a flying long train pass through its top rows.
constexpr int ROWS = 15, COLS = 20;
constexpr int SHARDS = 8;

#ifdef RAILSHOW_SANITIZED
// Each sanitized run costs several times as much.
constexpr int DEFAULT_VECTORS_PER_SHARD = 50;
constexpr std::uint64_t DEFAULT_SEED = 0x5A17;
#else
constexpr int DEFAULT_VECTORS_PER_SHARD = 200;
constexpr std::uint64_t DEFAULT_SEED = 0x0F1A;
#endif

std::uint64_t env_number(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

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

// ---------------------------------------------------------------- vectors

class Vectors {
public:
    explicit Vectors(std::uint64_t seed) : random_(seed) {}

    std::vector<std::string> next(std::string& kind)
    {
        switch (pick(10)) {
        case 0: case 1: kind = "bytes"; return bytes();
        case 2: case 3: case 4: kind = "letters"; return letters();
        case 5: kind = "empty"; return empty();
        case 6: case 7: kind = "long"; return long_ones();
        default: kind = "many"; return many();
        }
    }

    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

private:
    // Any byte an argument can hold: all but NUL.
    char any_byte() { return static_cast<char>(1 + pick(255)); }
    // Mostly what an option letter might be mistaken for.
    char letter_like()
    {
        static constexpr std::string_view NEAR = "-alFALf-lFa ";
        return pick(4) == 0 ? any_byte() : NEAR[pick(NEAR.size())];
    }
    std::string text(std::size_t size, bool near_letters)
    {
        std::string s;
        s.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            s += near_letters ? letter_like() : any_byte();
        if (!s.empty() && pick(2) == 0)
            s[0] = '-';
        return s;
    }

    std::vector<std::string> bytes()
    {
        std::vector<std::string> v(pick(7));
        for (auto& a : v)
            a = text(pick(31), false);
        return v;
    }
    std::vector<std::string> letters()
    {
        std::vector<std::string> v(1 + pick(8));
        for (auto& a : v)
            a = text(pick(12), true);
        return v;
    }
    std::vector<std::string> empty()
    {
        static constexpr std::array<const char*, 9> BITS{"", "", "", "-", "--", "---", "a", "l", "F"};
        std::vector<std::string> v(1 + pick(60));
        for (auto& a : v)
            a = BITS[pick(BITS.size())];
        return v;
    }
    // The kernel takes at most 128 KiB per argument, its NUL included.
    std::vector<std::string> long_ones()
    {
        std::vector<std::string> v(1 + pick(3));
        for (auto& a : v)
            a = text(1 + pick(131071), pick(2) == 0);
        return v;
    }
    std::vector<std::string> many()
    {
        std::vector<std::string> v(1000 + pick(5001));
        for (auto& a : v)
            a = text(pick(7), pick(4) != 0);
        return v;
    }

    std::mt19937_64 random_;
};

std::string show_vector(const std::vector<std::string>& v)
{
    std::ostringstream out;
    out << v.size() << " arguments:";
    for (std::size_t i = 0; i < v.size() && i < 8; ++i) {
        out << " \"";
        for (char c : v[i].substr(0, 40))
            out << (c >= 32 && c < 127 ? std::string(1, c) : "\\x" + std::to_string(static_cast<unsigned char>(c)));
        out << (v[i].size() > 40 ? "...\"(" + std::to_string(v[i].size()) + ")" : "\"");
    }
    return out.str();
}

// ---------------------------------------------------------------- the test

TEST(ArgumentFuzz, EveryLetterCombinationLooksDifferentOnTheScreen)
{
    for (std::size_t i = 0; i < ALL_LETTERS.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(harness::first_difference(reference(ALL_LETTERS[j]), reference(ALL_LETTERS[i])), "")
                << "\"" << ALL_LETTERS[i] << "\" and \"" << ALL_LETTERS[j] << "\" run alike";
}

class ArgumentFuzz : public testing::TestWithParam<int> {};

TEST_P(ArgumentFuzz, SetsExactlyTheFlagsOfTheRule)
{
    const int shard = GetParam();
    const std::uint64_t seed = env_number("RAILSHOW_FUZZ_SEED", DEFAULT_SEED) * SHARDS + static_cast<std::uint64_t>(shard);
    const auto count = env_number("RAILSHOW_FUZZ_VECTORS", DEFAULT_VECTORS_PER_SHARD);
    Vectors vectors(seed);
    std::map<std::string, int> kinds, shows;
    for (std::uint64_t n = 0; n < count; ++n) {
        std::string kind;
        std::vector<std::string> args = vectors.next(kind);
        if (vectors.pick(8) != 0) {
            args.insert(args.begin() + static_cast<long>(vectors.pick(args.size() + 1)), "-lF");
            kind += "+lF";
        }
        ++kinds[kind];
        const Plan expected = run_model::options_in(args);
        ++shows[expected.letters()];
        const Outcome o = run(args);
        ASSERT_TRUE(o.run.ok()) << "seed " << seed << ", vector " << n << ", " << show_vector(args) << "\n"
                                << o.run.summary().substr(0, 1500);
        ASSERT_EQ(o.run.stderr_text, "") << "vector " << n;
        ASSERT_EQ(harness::first_difference(reference(expected.letters()), o.screens), "")
            << "seed " << seed << ", vector " << n << " (" << kind << "), " << show_vector(args)
            << ": not the run of \"" << expected.letters() << "\"";
    }
    std::ostringstream tally;
    for (const auto& [k, n] : kinds)
        tally << k << "=" << n << " ";
    for (const auto& [k, n] : shows)
        tally << "[" << k << "]=" << n << " ";
    RecordProperty("vectors", tally.str());
    std::printf("shard %d, seed %llu: %llu vectors: %s\n", shard, static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(count), tally.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Shards, ArgumentFuzz, testing::Range(0, SHARDS));

} // namespace

#include "run/options.hpp"
#include "run_model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Case {
    std::initializer_list<const char*> args;  // after the program name
    Options expected;
};

std::string shown(std::initializer_list<const char*> args)
{
    std::string text;
    for (const char* arg : args)
        text += std::string(" \"") + arg + '"';
    return text.empty() ? " (none)" : text;
}

TEST(ReadOptions, LettersAfterAHyphen)
{
    const Case cases[] = {
        {{}, {0, 0, 0}},
        {{"-"}, {0, 0, 0}},
        {{"--"}, {0, 0, 0}},
        {{"-xaz"}, {1, 0, 0}},   // other letters are passed over
        {{"--al"}, {1, 1, 0}},   // so is a second hyphen
        {{"-a-l"}, {1, 1, 0}},
        {{"a"}, {0, 0, 0}},      // no hyphen: ignored whole
        {{"laF"}, {0, 0, 0}},
        {{"-A"}, {0, 0, 0}},     // letters are case-sensitive
        {{"-L"}, {0, 0, 0}},
        {{"-f"}, {0, 0, 0}},
        {{""}, {0, 0, 0}},
        {{"-F"}, {0, 0, 1}},
        {{"-a", "-l"}, {1, 1, 0}},
        {{"-la"}, {1, 1, 0}},
        {{"-aaa", "-a"}, {1, 0, 0}},  // flags are only ever set
        {{"-lFa"}, {1, 1, 1}},
        {{"--", "-a"}, {1, 0, 0}},    // no end-of-options marker
        {{"a", "", "-F"}, {0, 0, 1}}, // ignored arguments do not stop the scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "arguments" << shown(c.args));
        std::vector<const char*> argv{"railshow"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Options options = read_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.passengers, c.expected.passengers);
        EXPECT_EQ(options.short_train, c.expected.short_train);
        EXPECT_EQ(options.flight, c.expected.flight);
    }
}

} // namespace

// ---------------------------------------------------------------- random vectors

namespace {

// Random argument vectors: random bytes, near-letters, empty strings,
// arguments of up to 128 KiB, thousands of arguments. The seed and the count
// can be changed through RAILSHOW_FUZZ_SEED and RAILSHOW_FUZZ_VECTORS.
class Vectors {
public:
    explicit Vectors(std::uint64_t seed) : random_(seed) {}

    std::vector<std::string> next()
    {
        switch (pick(10)) {
        case 0: case 1: return bytes();
        case 2: case 3: case 4: return letters();
        case 5: return empty();
        case 6: return long_ones();
        default: return many();
        }
    }

private:
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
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
    // The kernel takes at most 128 KiB per argument, its NUL included; a
    // letter may come anywhere in it, so it is read to its end.
    std::vector<std::string> long_ones()
    {
        std::vector<std::string> v(1 + pick(3));
        for (auto& a : v)
            a = pick(8) == 0 ? text(1 + pick(131071), pick(2) == 0) : text(1 + pick(2000), pick(2) == 0);
        return v;
    }
    std::vector<std::string> many()
    {
        std::vector<std::string> v(pick(10) == 0 ? 1000 + pick(5001) : 1 + pick(200));
        for (auto& a : v)
            a = text(pick(7), pick(4) != 0);
        return v;
    }

    std::mt19937_64 random_;
};

#ifdef RAILSHOW_SANITIZED
// Each vector's thousands of allocations cost many times as much.
constexpr std::uint64_t DEFAULT_VECTORS = 4000;
#else
constexpr std::uint64_t DEFAULT_VECTORS = 20000;
#endif

std::uint64_t env_number(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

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

TEST(ReadOptions, RandomVectorsFollowRule)
{
    const std::uint64_t seed = env_number("RAILSHOW_FUZZ_SEED", 0x0F1A);
    const std::uint64_t count = env_number("RAILSHOW_FUZZ_VECTORS", DEFAULT_VECTORS);
    Vectors vectors(seed);
    std::map<std::string, int> seen;
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::vector<std::string> args = vectors.next();
        std::vector<const char*> argv{"railshow"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        const Options o = read_options(static_cast<int>(argv.size()), argv.data());
        const run_model::Plan expected = run_model::options_in(args);
        ++seen[expected.letters()];
        ASSERT_EQ((std::array{o.passengers, o.short_train, o.flight}),
                  (std::array<bool, 3>{expected.passengers, expected.short_train, expected.flight}))
            << "seed " << seed << ", vector " << n << ", " << show_vector(args);
    }
    // Every combination of the three letters comes up, or the vectors test
    // less than they seem to.
    EXPECT_EQ(seen.size(), 8u);
}

} // namespace

#include "run/options.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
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

TEST(ReadOptions, LettersAfterAHyphenSetTheirFlags)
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

// Keys typed during the show: echo is off, and the program reads nothing, so
// the keys wait unread for the whole run. None may show on the screen, and
// none may change a frame: curses would look for waiting input before each
// refresh and cut the refresh short, so every frame of a run with keys must
// be the very frame of the same run without them. And none may be left
// waiting when the show ends, for the shell to read as if typed at its prompt.

#include "reliability.hpp"

#include <gtest/gtest.h>

namespace {

using harness::Action;
using run_model::Plan;

using namespace run_model::stages_24x80;

struct Played {
    harness::RunResult result;
    harness::ScreenLog frames;
};

Played play(const Plan& s, std::vector<Action> actions)
{
    harness::RunSpec setup = run_model::setup_for(s);
    setup.actions = std::move(actions);
    // The shell that started the show keeps the terminal open after it: keys
    // the show left unread would reach the shell's prompt.
    setup.keep_terminal = true;
    Played out;
    out.result = harness::run_show(setup, out.frames.recorder());
    return out;
}

std::string pasted_text(std::size_t size)
{
    std::string out;
    const std::string line = "The quick brown fox jumps over the lazy dog; 0123456789 -alF ~!@#$%^&*()\r";
    while (out.size() < size)
        out += line;
    out.resize(size);
    return out;
}

std::vector<Action> a_key_every_frame(std::uint64_t from, std::uint64_t count)
{
    std::vector<Action> out;
    for (std::uint64_t f = from; f < from + count; ++f)
        out.push_back(Action::type(f, std::string(1, static_cast<char>('a' + f % 26))));
    return out;
}

struct Case {
    const char* name;
    const char* letters;
    std::vector<Action> keys;
};

class TypedKeys : public testing::TestWithParam<Case> {};

TEST_P(TypedKeys, Ignored)
{
    const Case& c = GetParam();
    const Plan s = Plan::from_letters(c.letters, 10, true);
    const Played quiet = play(s, {});
    ASSERT_TRUE(quiet.result.ok()) << quiet.result.summary().substr(0, 2000);
    ASSERT_EQ(quiet.frames.size(), run_model::frames_of(s, 24, 80));

    const Played typed = play(s, c.keys);
    ASSERT_TRUE(typed.result.ok()) << typed.result.summary().substr(0, 2000);
    ASSERT_EQ(typed.frames.size(), quiet.frames.size());
    EXPECT_EQ(harness::first_difference(quiet.frames, typed.frames), "");
    EXPECT_EQ(typed.result.unread_input, "") << "typed keys left for the shell";
    EXPECT_EQ(harness::not_given_back(typed.result, 24), "");
}

INSTANTIATE_TEST_SUITE_P(, TypedKeys,
    testing::Values(
        Case{"LettersEnterArrows", "",
             {Action::type(2, "hello"), Action::type(FIRST_PASS + 5, "world\r"), Action::type(INTERLUDE + 3, "\r\r\r"),
              Action::type(RETURN_PASS + 40, "\x1b[A\x1b[B\x1b[C\x1b[D"), Action::type(OPENING + 10, "q\x1bOA\r")}},
        Case{"PastedText", "a", {Action::type(FIRST_PASS + 300, pasted_text(3000))}},
        Case{"AKeyEveryFrame", "l", a_key_every_frame(0, 300)},
        Case{"FlightFromTheStart", "aF", a_key_every_frame(0, 40)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

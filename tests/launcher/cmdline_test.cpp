// How the extractor program splits its command line, case by case.
#include "launcher/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// The table pins the splitting rules: the first token is the program and is dropped, whether or
// not it is quoted and even with text glued after its closing quote. Tabs and \x01 separate
// arguments like blanks, and empty quoted arguments vanish. A quote inside a word, or one left
// unclosed, stays literal, while a wrapped argument loses only its outer pair, so "a"b" gives a"b.
TEST(LauncherCommandLine, SplitsAsTheProgramReadsIt) {
    const struct {
        const char* line;
        Args arguments;
    } cases[] = {
        {R"(x.exe "D:\My Music\album.mp3")", {R"(D:\My Music\album.mp3)"}},
        {R"(x.exe D:\My Music\album.mp3)", {R"(D:\My)", "Music\\album.mp3"}},
        {"x.exe", {}},
        {"x.exe   \t ", {}},
        {R"(x.exe "")", {}},
        {R"(x.exe "" x.mp3)", {"x.mp3"}},
        {R"(x.exe """"x.mp3)", {"x.mp3"}},
        {R"(x.exe a"b c"d)", {R"(a"b c"d)"}},
        {R"(x.exe "abc)", {R"("abc)"}},
        {R"(x.exe ")", {R"(")"}},
        {R"(x.exe "a"b")", {R"(a"b)"}},
        {R"(x.exe one.mp3 two.mp3)", {"one.mp3", "two.mp3"}},
        {"x.exe\tone.mp3\x01two.mp3", {"one.mp3", "two.mp3"}},
        {R"("C:\Program Files\X\songcrateextractor.exe" "C:\My Albums\a b.mp3")", {R"(C:\My Albums\a b.mp3)"}},
        {R"(  "C:\Program Files\X\songcrateextractor.exe"x y.mp3)", {"y.mp3"}},
        {R"(C:\Prog\songcrateextractor.exe x.mp3)", {"x.mp3"}},
        {"", {}},
    };
    // Each failing row prints its own command line so the case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(launcher::CommandLineArguments(c.line), c.arguments) << c.line;
}

}  // namespace

// The file-name and string routines on real files.
#include "platform/SBUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/fs.h"
#include "tests/support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

using platform::TSBStringParser;

// Drains the parser, calling HasToken before every NextToken.
std::vector<std::string> AllTokens(const std::string& text, const std::string& delimiters, bool allowEmpty) {
    TSBStringParser parser(text, delimiters, allowEmpty);
    std::vector<std::string> tokens;
    while (parser.HasToken()) tokens.push_back(parser.NextToken());
    return tokens;
}

// Without empty tokens, runs of delimiters count as one; with them, "a\\b\" gives a, an empty
// token and b, and a lone "\" gives one empty token.
TEST(StringParser, SplitsAtDelimitersWithAndWithoutEmptyTokens) {
    struct Case {
        std::string text;
        bool allowEmpty;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a\\\\b\\", false, {"a", "b"}},
        {"a\\\\b\\", true, {"a", "", "b"}},
        {"\\\\a", true, {"", "", "a"}},
        {"\\\\a", false, {"a"}},
        {"", true, {}},
        {"\\", true, {""}},
        {"one two;three", false, {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        // Text containing ';' is split at blanks and semicolons; all other cases split at
        // backslashes.
        const std::string delimiters = c.text.find(';') != std::string::npos ? " ;" : "\\";
        EXPECT_EQ(AllTokens(c.text, delimiters, c.allowEmpty), c.tokens) << c.text << " allowEmpty=" << c.allowEmpty;
    }
}

TEST(StringParser, LooksAheadOnceAndNextTokenWorksWithoutHasToken) {
    TSBStringParser parser("a\\b", "\\", false);
    EXPECT_TRUE(parser.HasToken());
    EXPECT_TRUE(parser.HasToken());  // asking again does not skip a token
    EXPECT_EQ(parser.NextToken(), "a");
    EXPECT_EQ(parser.NextToken(), "b");
    EXPECT_FALSE(parser.HasToken());
    // A NextToken call past the last token gives an empty string.
    EXPECT_EQ(parser.NextToken(), "");
}

// Positions are 1-based and 0 means not found; for example, searching "\\server\share\song.mp3"
// from 3 skips the two leading backslashes and finds the one at 9, after "server".
TEST(PosFrom, FindsFromTheStartIndexAndReportsWholeStringPositions) {
    struct Case {
        std::string sub, s;
        std::int32_t from, expected;
    };
    const Case cases[] = {
        {"\\", "\\\\server\\share\\song.mp3", 3, 9},  // the backslash after the server name
        {"\\", "\\\\server\\share\\song.mp3", 1, 1},
        {"\\", "\\\\server\\share\\song.mp3", 10, 15},
        {"ab", "abxab", 2, 4},
        {"ab", "abxab", 4, 4},
        {"ab", "abxab", 5, 0},
        {"ab", "abxab", 9, 0},
        {"q", "abxab", 1, 0},
        {"", "abxab", 1, 0},
        {"ab", "abxab", 0, 1},  // a start before the first character counts as 1
        {"ab", "abxab", -3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::PosFrom(c.sub, c.s, c.from), c.expected) << c.sub << " in " << c.s << " from " << c.from;
}

// A backslash is added only when the text does not already end in one.
TEST(AddTrailingBackslash, AppendsOnlyWhenMissingAndNeverToEmpty) {
    EXPECT_EQ(platform::AddTrailingBackslash(""), "");
    EXPECT_EQ(platform::AddTrailingBackslash("C:\\Music"), "C:\\Music\\");
    EXPECT_EQ(platform::AddTrailingBackslash("C:\\Music\\"), "C:\\Music\\");
    EXPECT_EQ(platform::AddTrailingBackslash("\\"), "\\");
}

class FileSizeOfTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
};

TEST_F(FileSizeOfTest, GivesTheEntrySizeOrMinusOne) {
    // Each size is checked through both the 32-bit and the 64-bit query.
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{40000}}) {
        const std::string path = dir / ("song" + std::to_string(size) + ".mp3");
        fixtures::WriteFile(path, fixtures::SongBytes(size, 1));
        EXPECT_EQ(platform::FileSizeOf(path), static_cast<std::int32_t>(size));
        EXPECT_EQ(platform::FileSizeOf64(path), static_cast<std::int64_t>(size));
    }
    EXPECT_EQ(platform::FileSizeOf(dir / "missing.mp3"), -1);
    EXPECT_EQ(platform::FileSizeOf(""), -1);
    // A pattern names no file of its own, even where files would match it.
    EXPECT_EQ(platform::FileSizeOf(dir / "song*.mp3"), -1);
    EXPECT_EQ(platform::FileSizeOf(dir / "song?.mp3"), -1);
}

TEST_F(FileSizeOfTest, AFolderGivesItsEntrySize) {
    const std::string folder = dir / "Album";
    std::filesystem::create_directory(folder);
#ifdef _WIN32
    EXPECT_EQ(platform::FileSizeOf(folder), 0);  // folder entries carry no size
#else
    // Off Windows, the expected folder size is whatever stat reports for the folder.
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(platform::FileSizeOf(folder), static_cast<std::int32_t>(st.st_size));
#endif
}

TEST_F(FileSizeOfTest, HiddenFilesCount) {
    const std::string path = dir / "hidden.mp3";
    fixtures::WriteFile(path, "12345678");
#ifdef _WIN32
    // Hidden and system attributes do not keep the file from the size lookup.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
#endif
    EXPECT_EQ(platform::FileSizeOf(path), 8);
}

// A 32-bit size that wrapped would make a 4 GiB + 5 file look 5 bytes long and
// slip past every size check; it saturates instead.
TEST_F(FileSizeOfTest, SizesBeyond32BitsSaturate) {
    const std::string path = dir / "huge.bin";
    fixtures::WriteFile(path, "");
    // 2^32 + 5 is 4294967301 bytes; a wrapped 32-bit size would read as 5.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 5;
    std::filesystem::resize_file(path, size);  // sparse: takes no disk space
    EXPECT_EQ(platform::FileSizeOf64(path), static_cast<std::int64_t>(size));
    EXPECT_EQ(platform::FileSizeOf(path), std::numeric_limits<std::int32_t>::max());
}

// Compares the prefix letter by letter without case; the cast to unsigned char keeps tolower
// defined for bytes above 127.
bool StartsWithNoCase(const std::string& s, const std::string& start) {
    if (s.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(start[i])))
            return false;
    return true;
}

// Text after the last slash or backslash; with neither, npos + 1 wraps to 0 and the whole path
// comes back.
std::string NamePart(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Two calls with number 0 must give different names, each an empty file that exists; both are
// removed afterwards.
TEST(TempFileName, NumberZeroCreatesANewEmptyFileInTheTemporaryFolder) {
    const std::string folder = platform::TempFolder();
    const std::string first = platform::TempFileName("SGC", 0);
    const std::string second = platform::TempFileName("SGC", 0);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.substr(0, folder.size()), folder);
        EXPECT_TRUE(StartsWithNoCase(NamePart(name), "SGC")) << name;
        EXPECT_TRUE(platform::PathExists(name)) << name;
        EXPECT_EQ(platform::FileSizeOf(name), 0);
        EXPECT_TRUE(platform::RemoveFile(name));
    }
}

// Only "SGC" of the prefix is used, and the low 16 bits of 0x1234ABCD (0xABCD) become four hex
// digits; the length check rules out any extra characters.
TEST(TempFileName, UsesThreePrefixCharactersAndTheNumbersLow16Bits) {
    const std::string name = platform::TempFileName("SGCLONGPREFIX", 0x1234ABCD);
    EXPECT_EQ(name.substr(0, platform::TempFolder().size()), platform::TempFolder());
    EXPECT_TRUE(StartsWithNoCase(NamePart(name), "SGCabcd.tmp")) << name;
    EXPECT_EQ(NamePart(name).size(), std::string("SGCabcd.tmp").size()) << name;
    // A nonzero number only builds a name and creates no file.
    EXPECT_FALSE(platform::PathExists(name));  // a given number makes a name only
}

}  // namespace

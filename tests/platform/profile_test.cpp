// Profile files on disk: the system's functions on Windows, our own elsewhere;
// both must read and write alike.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/file.h"
#include "platform/fs.h"
#include "tests/support/fixtures.h"

namespace {

using platform::ReadProfileInt;
using platform::ReadProfileString;
using platform::WriteProfileString;

// Each test gets its own temporary folder with the ini path inside it; no file exists there until
// a test writes one.
class ProfileTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    // The path is built from dir, so dir must stay declared above it: members are initialised in
    // declaration order.
    const std::string ini = dir / "TOTALCMD.Ini";

    // The default "<default>" matches no value any test writes, so a missing key shows up plainly.
    std::string Read(const std::string& section, const std::string& key, const std::string& def = "<default>") {
        return ReadProfileString(ini, section, key, def);
    }
    // Counts every entry in the folder, to show nothing extra is left beside the ini.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                                      std::filesystem::directory_iterator()));
    }
};

TEST_F(ProfileTest, AMissingFileOrKeyGivesTheDefault) {
    EXPECT_EQ(Read("Songcrate", "Wrapper", "You"), "You");
    EXPECT_EQ(ReadProfileInt(ini, "Songcrate", "WrapperID", 77), 77);
    EXPECT_FALSE(platform::PathExists(ini));  // reading creates nothing

    fixtures::WriteFile(ini, "[Songcrate]\r\nOther=1\r\n");
    EXPECT_EQ(Read("Songcrate", "Wrapper", "You"), "You");
    EXPECT_EQ(Read("Elsewhere", "Other", "none"), "none");
    // Trailing blanks of the default are dropped but leading ones kept: " none  " comes back as "
    // none".
    EXPECT_EQ(Read("Elsewhere", "Other", " none  "), " none");
}

TEST_F(ProfileTest, NamesMatchWithoutLetterCaseAndBlanksAndQuotesAreDropped) {
    fixtures::WriteFile(ini,
                        "Wrapper=before any section\r\n"
                        "[Other]\r\nWrapper=other section\r\n"
                        "  [SONGCRATE]  \r\n"
                        "  wrapper  =   Mara Quell   \r\n"
                        "Wrapper=second line of the key\r\n"
                        "Quoted=\"  in quotes  \"\r\n"
                        "Single='x'\r\n"
                        "Half=\"x\r\n"
                        "Empty=\r\n"
                        "NoEquals\r\n"
                        "[songcrate]\r\nLater=second section of the name\r\n");
    // Of the two Wrapper lines in the section, the first wins, and blanks around both the name and
    // the value are dropped.
    EXPECT_EQ(Read("Songcrate", "Wrapper"), "Mara Quell");
    EXPECT_EQ(Read("songCrate", "WRAPPER"), "Mara Quell");
    // Matching double quotes are stripped and the blanks inside them kept.
    EXPECT_EQ(Read("Songcrate", "Quoted"), "  in quotes  ");
    EXPECT_EQ(Read("Songcrate", "Single"), "x");
    // A quote without its partner stays part of the value.
    EXPECT_EQ(Read("Songcrate", "Half"), "\"x");
    EXPECT_EQ(Read("Songcrate", "Empty"), "");
    // A line without '=' defines no key, so the lookup falls back to the default.
    EXPECT_EQ(Read("Songcrate", "NoEquals"), "<default>");
    // The key written before any section header is not read as part of a later section.
    EXPECT_EQ(Read("Other", "Wrapper"), "other section");
}

// Both a long line written by hand and one written through WriteProfileString read back as their
// first 2047 characters.
TEST_F(ProfileTest, TextsAreCutTo2047Characters) {
    const std::string longText(5000, 'w');
    fixtures::WriteFile(ini, "[Songcrate]\nWrapper=" + longText + "\n");
    EXPECT_EQ(Read("Songcrate", "Wrapper"), longText.substr(0, 2047));
    WriteProfileString(ini, "Songcrate", "Wrapper", longText);
    EXPECT_EQ(Read("Songcrate", "Wrapper"), longText.substr(0, 2047));
}

// Hex takes a 0x or $ prefix and wraps past INT32_MAX ($FFFFFFFF gives -1), while an out-of-range
// decimal, trailing junk or an inner blank gives the default -5, a value no valid case expects.
TEST_F(ProfileTest, IntegersInDecimalOrHexElseTheDefault) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"1337", 1337},          {"-42", -42},          {"+7", 7},
        {"0x1F", 31},            {"0X1f", 31},          {"$ff", 255},
        {"$FFFFFFFF", -1},       {"0x80000000", INT32_MIN},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", -5},      {"$100000000", -5},    {"12abc", -5},
        {"abc", -5},             {"", -5},              {"0x", -5},
        {"$", -5},               {"1 2", -5},           {"- 1", -5},
        {"1.5", -5},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same key, so each write also has to replace the previous value.
        WriteProfileString(ini, "Songcrate", "WrapperID", c.text);
        EXPECT_EQ(ReadProfileInt(ini, "Songcrate", "WrapperID", -5), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(ProfileTest, WritingCreatesFileAndSectionAndReplacesTheKeyInPlace) {
    WriteProfileString(ini, "Songcrate", "Wrapper", "Mara Quell");
    EXPECT_EQ(Read("Songcrate", "Wrapper"), "Mara Quell");
    WriteProfileString(ini, "Songcrate", "WrapperID", "1337");
    WriteProfileString(ini, "Other", "Key", "kept");
    // Section and key differ only in letter case here, so the existing line is replaced rather
    // than a second one added.
    WriteProfileString(ini, "SONGCRATE", "wrapper", "Ivo Brand");
    EXPECT_EQ(Read("Songcrate", "Wrapper"), "Ivo Brand");
    EXPECT_EQ(Read("Songcrate", "WrapperID"), "1337");
    EXPECT_EQ(Read("Other", "Key"), "kept");
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left beside it
}

// The characters that would end the line or start a section or key become
// blanks: whatever the text, the file keeps its keys and sections.
TEST_F(ProfileTest, AValueCannotAddLinesKeysOrSections) {
    // WrapperID is written first so the checks below can show that the injected "WrapperID=666"
    // does not override it.
    WriteProfileString(ini, "Songcrate", "WrapperID", "1337");
    const char attack[] = "Mara\r\n[Evil]\r\nWrapperID=666\nInjected=1\r[x]\0tail";
    // Taking sizeof minus one keeps the embedded NUL and "tail" but drops the terminator.
    WriteProfileString(ini, "Songcrate", "Wrapper", std::string(attack, sizeof attack - 1));
    // Each CR, LF and NUL becomes one blank, so "Mara\r\n[Evil]" reads back as "Mara" plus two
    // blanks plus "[Evil]".
    EXPECT_EQ(Read("Songcrate", "Wrapper"), "Mara  [Evil]  WrapperID=666 Injected=1 [x] tail");
    EXPECT_EQ(Read("Songcrate", "WrapperID"), "1337");
    EXPECT_EQ(Read("Songcrate", "Injected"), "<default>");
    EXPECT_EQ(Read("Evil", "WrapperID"), "<default>");
    EXPECT_EQ(Read("x", "Wrapper"), "<default>");
    // A value that looks like a section header stays the key's value.
    WriteProfileString(ini, "Songcrate", "Wrapper", "[Evil]");
    EXPECT_EQ(Read("Songcrate", "Wrapper"), "[Evil]");
    EXPECT_EQ(Read("Evil", "Wrapper"), "<default>");
}

TEST_F(ProfileTest, NamesThatWouldChangeTheStructureAreRefused) {
    // Empty names, a key holding '=', starting with '[' or ';', or holding a line break, and a
    // section holding ']' or a line break are all refused.
    const std::pair<std::string, std::string> bad[] = {
        {"Songcrate", ""},        {"Songcrate", "Key=Value"}, {"Songcrate", "[Section]"},
        {"Songcrate", ";Note"},   {"Songcrate", "Two\nLines"}, {"", "Wrapper"},
        {"Song]crate", "Wrapper"}, {"Song\r\ncrate", "Wrapper"},
    };
    for (const auto& [section, key] : bad)
        EXPECT_THROW(WriteProfileString(ini, section, key, "v"), std::invalid_argument) << section << "/" << key;
    // The refusal comes before anything is written, so no file is created.
    EXPECT_FALSE(platform::PathExists(ini));
}

TEST_F(ProfileTest, AFileThatCannotBeWrittenThrowsUnableToWrite) {
    // The parent folder does not exist, so the file cannot be created there.
    const std::string unwritable = (dir.Path() / "missing folder" / "Songcrate.Ini").string();
    try {
        WriteProfileString(unwritable, "Songcrate", "Wrapper", "Mara");
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.Kind(), platform::FileErrorKind::Write);
        // The message names the path exactly as it was passed in.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + unwritable);
    }
    // A folder under the name cannot be replaced either, and stays a folder.
    std::filesystem::create_directory(ini);
    // A directory standing at the ini path cannot be replaced by a file.
    EXPECT_THROW(WriteProfileString(ini, "Songcrate", "Wrapper", "Mara"), platform::FileError);
    EXPECT_TRUE(platform::IsDirectory(ini));
}

#ifndef _WIN32
// Our own writer keeps every other line of the file as it was, in its place and
// with its line ends, and writes the new file beside the old before renaming it.
TEST_F(ProfileTest, OurWriterChangesOnlyTheKeysLine) {
    fixtures::WriteFile(ini,
                        "; settings\r\n[Songcrate]\r\nWrapper = Old Name\r\nWrapperID=5\r\n\r\n"
                        "[Other]\r\nKey=1\r\n");
    // The line keeps the spelling already in the file, "Wrapper", loses the blanks around '=', and
    // keeps its CRLF end.
    WriteProfileString(ini, "songcrate", "WRAPPER", "New Name");
    EXPECT_EQ(fixtures::ReadFile(ini),
              "; settings\r\n[Songcrate]\r\nWrapper=New Name\r\nWrapperID=5\r\n\r\n[Other]\r\nKey=1\r\n");
    // A new key goes after the section's last key, ahead of the blank line that separates the
    // sections.
    WriteProfileString(ini, "Songcrate", "Added", "x");
    EXPECT_EQ(fixtures::ReadFile(ini),
              "; settings\r\n[Songcrate]\r\nWrapper=New Name\r\nWrapperID=5\r\nAdded=x\r\n\r\n[Other]\r\nKey=1\r\n");
    // A new section is added at the end after a blank line, using the CRLF ends the file already
    // has.
    WriteProfileString(ini, "New", "Key", "y");
    EXPECT_EQ(fixtures::ReadFile(ini),
              "; settings\r\n[Songcrate]\r\nWrapper=New Name\r\nWrapperID=5\r\nAdded=x\r\n\r\n[Other]\r\nKey=1\r\n"
              "\r\n[New]\r\nKey=y\r\n");
}

// Writing through a symlink leaves the link a link and puts the new text in its target; two
// entries, link and target, mean no temporary file remains.
TEST_F(ProfileTest, OurWriterWritesThroughALinkAndKeepsIt) {
    const std::string real = dir / "real.ini";
    fixtures::WriteFile(real, "[Songcrate]\nWrapper=Old\n");
    std::filesystem::create_symlink(real, ini);
    WriteProfileString(ini, "Songcrate", "Wrapper", "New");
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(fixtures::ReadFile(real), "[Songcrate]\nWrapper=New\n");
    EXPECT_EQ(FilesInFolder(), 2u);
}

// A new file uses LF line ends, and the newline in the value becomes a blank.
TEST_F(ProfileTest, OurWriterCreatesAFileWithOneSectionAndKey) {
    WriteProfileString(ini, "Songcrate", "Wrapper", "line1\nline2");
    EXPECT_EQ(fixtures::ReadFile(ini), "[Songcrate]\nWrapper=line1 line2\n");
    EXPECT_EQ(std::filesystem::status(ini).permissions() & std::filesystem::perms::owner_read,
              std::filesystem::perms::owner_read);
}
#endif

}  // namespace

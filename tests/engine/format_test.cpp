/*
 * Tests the engine's text helpers: four-decimal fixed-point numbers, blank trimming, decimal and
 * hexadecimal integers, 28-bit sync-safe integers, stripping stored names down to plain file
 * names, checking song names, and writing control characters out. The kNumbers table drives both
 * number round-trip tests. CommaLocale changes the process-wide locales for the lifetime of one
 * object, so only the test that declares it runs under a comma separator.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "engine/format.h"

using namespace tunesheaf;

namespace {

// The value counts ten-thousandths. For example, 4123456 gives "412.3456", while 500 gives "0.05"
// and 4120000 gives "412", because trailing zeros and a bare point are dropped.
struct NumberCase {
    std::int32_t value;
    const char* text;
};

// Both int32 extremes are included. The minimum is written as -2147483647 - 1 so that the
// expression stays within int.
const NumberCase kNumbers[] = {
    {4123456, "412.3456"}, {4120000, "412"},    {2339, "0.2339"},          {500, "0.05"},
    {0, "0"},              {-1, "-0.0001"},     {1337, "0.1337"},          {9839, "0.9839"},
    {10000, "1"},          {123456789, "12345.6789"}, {3000000, "300"}, {4125795, "412.5795"},
    {2147483647, "214748.3647"}, {-2147483647 - 1, "-214748.3648"},
};

// A locale whose decimal separator is ",", for the C library and for C++ streams.
class CommaLocale {
public:
    // Each platform spells the locale name differently. The first name setlocale accepts wins; if
    // none is installed, the C library keeps its separator and the test skips.
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "German", "deu"}) {
            if (std::setlocale(LC_ALL, name)) break;
        }
        // This facet gives C++ streams a comma separator even when no C library locale was found.
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        // std::locale owns the facet once it is constructed. The global locale it replaces is kept
        // so the destructor can put it back.
        previous_ = std::locale::global(std::locale(std::locale(), new Comma));
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(previous_);
    }
    // Only setlocale affects this check, not the C++ facet. It therefore reports whether the C
    // library side really changed.
    static bool CSeparatorIsComma() { return std::localeconv()->decimal_point[0] == ','; }

private:
    std::locale previous_;
};

}  // namespace

TEST(NumberText, EncodesAndDecodesTheFormatExamples) {
    for (const NumberCase& c : kNumbers) {
        EXPECT_EQ(EncodeNumber(c.value), c.text) << c.value;
        EXPECT_EQ(DecodeNumber(c.text), c.value) << c.text;
    }
}

TEST(NumberText, IgnoresTheLocaleDecimalSeparator) {
    // The locale is installed before the check, so both a skip and a normal run leave through the
    // destructor that restores it.
    CommaLocale comma;
    if (!CommaLocale::CSeparatorIsComma())
        GTEST_SKIP() << "no locale with a comma separator installed here (tools/setup installs de_DE.UTF-8)";
    for (const NumberCase& c : kNumbers) {
        EXPECT_EQ(EncodeNumber(c.value), c.text) << c.value;
        EXPECT_EQ(DecodeNumber(c.text), c.value) << c.text;
    }
    // Even under a comma locale, a comma in the text is refused rather than read as a separator.
    EXPECT_THROW(DecodeNumber("412,3456"), FormatError);
}

TEST(NumberText, DecodesByShiftingTheDecimalPoint) {
    // Shifting the point four places leaves one decimal, and a half goes to the even neighbour. So
    // 1.5 becomes 2, and 2.5 also becomes 2.
    EXPECT_EQ(DecodeNumber("0.00005"), 0);  // 00000.5: a half goes to the even neighbour
    EXPECT_EQ(DecodeNumber("0.00015"), 2);  // 00001.5
    EXPECT_EQ(DecodeNumber("0.00025"), 2);  // 00002.5
    // 1.23456 shifts to 12345.6, which is not a half, so it rounds to 12346.
    EXPECT_EQ(DecodeNumber("1.23456"), 12346);
    EXPECT_EQ(DecodeNumber(".5"), 5000);
    EXPECT_EQ(DecodeNumber("7."), 70000);
}

// Plain digits with up to four decimals take a short path; the cases around its
// edges must decode exactly as the general rules say.
TEST(NumberText, DecodesTheSameOnBothSidesOfTheShortForm) {
    EXPECT_EQ(DecodeNumber("+1.5"), 15000);
    EXPECT_EQ(DecodeNumber("-0"), 0);
    EXPECT_EQ(DecodeNumber(" 1"), 10000);                 // a leading blank is allowed
    EXPECT_EQ(DecodeNumber("000000000001.0001"), 10001);  // twelve digits before the point
    EXPECT_EQ(DecodeNumber("1.23450"), 12345);            // a fifth decimal
    // 2147483646.5 goes to the even 2147483646. The similar 214748.36475 below would give
    // 2147483647.5, which rounds past the int32 maximum and throws.
    EXPECT_EQ(DecodeNumber("214748.36465"), 2147483646);  // a half, to the even neighbour
    for (const char* text :
         {"1 ", "1.5 ", "-214748.3649", "12345678901", "214748.36475", "1234567890123456789012345"}) {
        EXPECT_THROW(DecodeNumber(text), FormatError) << text;
    }
}

TEST(Blanks, TrimsSpacesAndControlCharactersAtBothEndsOnly) {
    const std::string padding(470, ' ');
    EXPECT_EQ(TrimBlanks("0.02[][]501.1337[][]0001.mp3" + padding), "0.02[][]501.1337[][]0001.mp3");
    EXPECT_EQ(TrimBlanks(" \t\x01" "a  b" + padding + "\x1f" + padding + "\r\n"), "a  b");
    // Embedded NUL bytes count as trimmable blanks, so the std::string constructor with a count is
    // needed to keep them.
    EXPECT_EQ(TrimBlanks("a" + std::string(16, '\0') + padding), "a");
    EXPECT_EQ(TrimBlanks("x\x7f" + padding), "x\x7f");  // DEL is no blank
    EXPECT_EQ(TrimBlanks(padding + "\x05" + padding), "");
    // High bytes are not blanks even where char is signed and their value is negative.
    EXPECT_EQ(TrimBlanks("\xe9t\xe9" + std::string(9, ' ')), "\xe9t\xe9");  // bytes above 0x7F stay
}

TEST(NumberText, RejectsTextThatIsNotANumber) {
    for (const char* text : {"abc", "1.2.3", "12a", "--1", "1e", "214748.3648", "99999999999", "0x10"}) {
        EXPECT_THROW(DecodeNumber(text), FormatError) << text;
    }
    try {
        DecodeNumber("abc");
        FAIL();
    } catch (const FormatError& e) {
        // The message is pinned character for character, including the "0000.0" that follows the
        // input.
        EXPECT_STREQ(e.what(), "'abc0000.0' is not a valid floating point value");
    }
}

TEST(IntegerText, AcceptsDecimalAndHexadecimal) {
    EXPECT_EQ(ParseInteger("2           "), 2);
    EXPECT_EQ(ParseInteger(" \t-17\r\n"), -17);
    // "$" marks hexadecimal like "0x". "$FFFFFFFF" wraps to -1, whereas decimal 2147483648 is
    // refused.
    EXPECT_EQ(ParseInteger("$1F"), 31);
    EXPECT_EQ(ParseInteger("0x10"), 16);
    EXPECT_EQ(ParseInteger("0XfF"), 255);
    EXPECT_EQ(ParseInteger("$FFFFFFFF"), -1);
    for (const char* text : {"", "abc", "1 2", "--5", "$", "2147483648", "0x"}) {
        EXPECT_THROW(ParseInteger(text), FormatError) << text;
    }
    try {
        ParseInteger("abc         ");
        FAIL();
    } catch (const FormatError& e) {
        // The integer message quotes the input untrimmed, trailing blanks included.
        EXPECT_STREQ(e.what(), "'abc         ' is not a valid integer value");
    }
}

TEST(SyncSafe, RoundTripsTwentyEightBits) {
    unsigned char b[4];
    // Each byte holds seven bits: 1315 = 10 * 128 + 35, which gives 0x0A and 0x23.
    EncodeSyncSafe(1315, b);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0x0A);
    EXPECT_EQ(b[3], 0x23);
    EXPECT_EQ(DecodeSyncSafe(b), 1315u);
    EncodeSyncSafe(0xFFFFFFFF, b);  // bits above 28 are dropped
    EXPECT_EQ(DecodeSyncSafe(b), 0x0FFFFFFFu);
    const unsigned char high[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // bit 7 of each byte is ignored
    EXPECT_EQ(DecodeSyncSafe(high), 0x0FFFFFFFu);
}

TEST(PlainFileName, KeepsPlainNamesAndStripsEverythingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"01 Intro.mp3", "01 Intro.mp3"},
        {"a[][]b.mp3", "a[][]b.mp3"},
        {"..\\..\\evil.mp3", "evil.mp3"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Windows\\x.dll", "x.dll"},
        {"C:x.mp3", "x.mp3"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"dir/", "_"},
        {"bad\x01name\n.mp3", "bad_name_.mp3"},
    };
    // Everything up to the last '/', '\\' or drive colon is dropped. A result that is empty or
    // only dots becomes "_", and each control character becomes "_".
    for (const auto& [stored, plain] : cases) EXPECT_EQ(PlainFileName(stored), plain) << stored;
}

TEST(SongNames, WhatWindowsCannotCreateOrTheAlbumCannotKeepIsRefused) {
    // name, refused on every system as a song's name, refused as a Windows file name
    const struct {
        const char* name;
        bool song, windows;
    } cases[] = {
        {"01 Intro.mp3", false, false},  {"Caf\xE9 \xE0 l'\xE9t\xE9.mp3", false, false},
        {".hidden.mp3", false, false},   {"a[][]b.mp3", false, false},
        {"CONSOLE.mp3", false, false},   {"COM10.mp3", false, false},
        {"nul_x.mp3", false, false},     {"LPT.mp3", false, false},
        {"CON", true, true},             {"con.mp3", true, true},
        {"Aux.tar.gz", true, true},      {"NUL .mp3", true, true},
        {"prn", true, true},             {"COM1.mp3", true, true},
        {"lpt9.MP3", true, true},        {"CONIN$.txt", true, true},
        {"x.mp3.", true, true},          {"y.mp3 ", true, true},
        {"..", true, true},              {" a.mp3", true, false},
        {"\ta.mp3", true, true},         {"a.mp3\t", true, true},
        {"a\x01" "b.mp3", true, true},   {"a\x7F" "b.mp3", true, true},
        {"Intro: Part 1.mp3", true, true}, {"why?.mp3", true, true},
        {"a*b", true, true},             {"a|b", true, true},
        {"<a>", true, true},             {"say \"hi\".mp3", true, true},
        {"a\\b.mp3", true, true},        {"a/b.mp3", true, true},
        {"", true, true},
    };
    // An empty fault string means the name is accepted. The one row where the two checks differ is
    // a leading blank, which is refused only as a song name.
    for (const auto& c : cases) {
        EXPECT_EQ(!SongNameFault(c.name).empty(), c.song) << '"' << c.name << '"';
        EXPECT_EQ(!WindowsNameFault(c.name).empty(), c.windows) << '"' << c.name << '"';
    }
}

TEST(SongNames, ControlCharactersAreShownWrittenOut) {
    const struct {
        const char* text;
        bool utf8;
        const char* shown;
    } cases[] = {
        {"plain \xC3\xA9.mp3", true, "plain \xC3\xA9.mp3"},
        {"\x1B]0;owned\x07.mp3", true, "\\x1B]0;owned\\x07.mp3"},
        {"a\nb\rc\x7F", false, "a\\x0Ab\\x0Dc\\x7F"},
        {"csi \xC2\x9B" "2J", true, "csi \\u009B2J"},
        {"csi \xC2\x9B" "2J", false, "csi \xC2\x9B" "2J"},  // two printable characters in a code page
        {"C:\\dir\\x.mp3", true, "C:\\dir\\x.mp3"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text, c.utf8), c.shown) << c.text;
}

// Archives hold 8-bit text in one Windows code page. The system around the program
// has its own encoding for file names and typed text (platform/text.h): the
// locale's on POSIX, on Windows the ANSI code page, which is what archives hold,
// so there nothing is converted unless the process uses UTF-8 file names.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A text that has no form in the other encoding, or an unknown code page.
class CodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The code page archives are written in unless the user chooses another.
extern const char* const kDefaultArchiveCodePage;

class TextConverter {
public:
    // codePage names the archives' code page (an iconv name on POSIX); Windows
    // takes only its ANSI code page, named by kDefaultArchiveCodePage.
    explicit TextConverter(const std::string& codePage = kDefaultArchiveCodePage);

    const std::string& CodePage() const { return codePage_; }

    // Throw CodePageError naming the text when a character has no place in the target.
    std::string ToArchive(const std::string& native) const;
    std::string ToNative(const std::string& archive) const;
    // For showing: what has no place in the native encoding becomes "?".
    std::string ToNativeForDisplay(const std::string& archive) const;
    // For JSON, which is UTF-8 whatever the system uses: bytes the code page does
    // not define become U+FFFD.
    std::string ToUtf8(const std::string& archive) const;
    // For hosts that speak UTF-16: to it as ToUtf8 does, and back strictly
    // (CodePageError for characters the code page cannot hold).
    std::u16string ToUtf16(const std::string& archive) const;
    std::string FromUtf16(const std::u16string& text) const;

private:
    std::string codePage_;
    std::string native_;
};

}  // namespace platform

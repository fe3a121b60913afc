/*
 * Converts between archive text, always in the ANSI code page on Windows, and file-name strings,
 * which are ANSI or UTF-8; conversions go through UTF-16, and ToArchive and FromUtf16 refuse text
 * that ANSI cannot hold.
 */
#include "platform/codepage.h"

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace platform {

const char* const kDefaultArchiveCodePage = "ANSI";

TextConverter::TextConverter(const std::string& codePage) : codePage_(codePage), native_(FileNameEncoding()) {
    if (codePage_ != kDefaultArchiveCodePage)
        throw CodePageError("On Windows archives are written in the ANSI code page; " + codePage_ +
                            " cannot be chosen.");
}

std::string TextConverter::ToArchive(const std::string& native) const {
    // When file names are ANSI too, both texts share one encoding and pass unchanged.
    if (native_ == codePage_) return native;
    bool lossy = false;
    std::string archive = Narrow(CP_ACP, Widen(CP_UTF8, native), &lossy);
    // A name that would lose characters in ANSI is refused rather than stored altered.
    if (lossy) throw CodePageError("\"" + native + "\" holds characters that the ANSI code page cannot hold.");
    return archive;
}

std::string TextConverter::ToNative(const std::string& archive) const {
    // With UTF-8 file names, archive text is decoded from ANSI; ToNativeForDisplay takes this same
    // path.
    return native_ == codePage_ ? archive : ToUtf8(archive);
}

std::string TextConverter::ToNativeForDisplay(const std::string& archive) const { return ToNative(archive); }

std::string TextConverter::ToUtf8(const std::string& archive) const { return Narrow(CP_UTF8, Widen(CP_ACP, archive)); }

std::u16string TextConverter::ToUtf16(const std::string& archive) const {
    const std::wstring wide = Widen(CP_ACP, archive);
    // wchar_t is 16 bits on Windows, so each unit copies across unchanged.
    return std::u16string(wide.begin(), wide.end());
}

std::string TextConverter::FromUtf16(const std::u16string& text) const {
    bool lossy = false;
    std::string archive = Narrow(CP_ACP, std::wstring(text.begin(), text.end()), &lossy);
    if (lossy) throw CodePageError("A name holds characters that the ANSI code page cannot hold.");
    return archive;
}

}  // namespace platform

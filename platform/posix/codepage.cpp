/*
 * Converts names between an archive's code page and this system's file-name encoding through
 * iconv. The constructor checks every direction it will need and accepts only code pages with one
 * byte per character over plain ASCII. After that, a later call fails only on the characters it is
 * given, never on a missing converter. ToArchive, ToNative and FromUtf16 throw CodePageError when
 * a character has no form; the display, UTF-8 and UTF-16 forms put a replacement in its place
 * instead.
 */
#include "platform/codepage.h"

#include <algorithm>

#include "platform/posix/iconv.h"
#include "platform/text.h"

namespace platform {

const char* const kDefaultArchiveCodePage = "WINDOWS-1252";

namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TextConverter::TextConverter(const std::string& codePage) : codePage_(codePage), native_(FileNameEncoding()) {
    // iconv's //TRANSLIT and //IGNORE turn what does not fit into "?" or nothing:
    // names would be stored other than given, and two songs could become one.
    if (codePage_.find('/') != std::string::npos)
        throw CodePageError(codePage_ + " cannot be an archive's code page: a suffix such as //TRANSLIT or //IGNORE "
                                        "would store other names than the ones given.");
    // Both directions must exist before anything relies on them.
    CheckConversion(native_, codePage_);
    CheckConversion(codePage_, native_);
    // UTF-16LE is checked too, because ToUtf16 and FromUtf16 convert through it.
    CheckConversion(codePage_, "UTF-16LE");
    if (!IsSingleByteOverAscii(codePage_))
        throw CodePageError(codePage_ + " cannot be an archive's code page: it must hold one character per byte and "
                                        "ASCII as it is (as the Windows code pages do).");
}

std::string TextConverter::ToArchive(const std::string& native) const {
    return ConvertText(native_, codePage_, native);
}

std::string TextConverter::ToNative(const std::string& archive) const {
    try {
        return ConvertText(codePage_, native_, archive);
    } catch (const CodePageError&) {
        // The message shows the name in its display form, where a character with no native form
        // appears as "?", instead of iconv's raw bytes.
        throw CodePageError("\"" + ToNativeForDisplay(archive) + "\" holds characters that this system's encoding (" +
                            native_ + ") cannot hold.");
    }
}

std::string TextConverter::ToNativeForDisplay(const std::string& archive) const {
    if (IsAscii(archive)) return archive;  // the same in every code page and locale met here
    return ConvertTextLossy(codePage_, native_, archive, "?");
}

std::string TextConverter::ToUtf8(const std::string& archive) const {
    // A byte with no Unicode form becomes this three-byte UTF-8 sequence.
    return ConvertTextLossy(codePage_, "UTF-8", archive, "\xEF\xBF\xBD");
}

std::u16string TextConverter::ToUtf16(const std::string& archive) const {
    // ASCII bytes are their own UTF-16 units: "ab" becomes u"ab" without a converter.
    if (IsAscii(archive)) return std::u16string(archive.begin(), archive.end());
    const std::string bytes = ConvertTextLossy(codePage_, "UTF-16LE", archive, std::string("\xFD\xFF", 2));
    // Each two bytes of UTF-16LE output make one char16_t, so 6 bytes give 3 units.
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::string TextConverter::FromUtf16(const std::u16string& text) const {
    // The units go to iconv as raw bytes, two per unit; a character the code page lacks throws
    // CodePageError.
    return ConvertText("UTF-16LE", codePage_,
                       std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

}  // namespace platform

/*
 * File names stay as the locale's bytes on POSIX, and iconv converts them to and from UTF-16
 * through the encoding FileNameEncoding reports.
 */
#include "platform/text.h"

#include <clocale>

#include <langinfo.h>

#include <cstring>

#include "platform/codepage.h"
#include "platform/posix/iconv.h"

namespace platform {

std::string AnsiUpperCase(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// POSIX names are bytes already.
void UseUtf8FileNames() {}

std::string FileNameEncoding() {
    const char* codeset = ::nl_langinfo(CODESET);
    // ANSI_X3.4-1968 is the codeset of the plain C locale; it is taken as UTF-8 so that names
    // beyond ASCII still convert.
    return !codeset || !*codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ? "UTF-8" : codeset;
}

std::string FileNameFromHost(const std::string& host) { return host; }
std::string FileNameToHost(const std::string& name) { return name; }

std::string FileNameFromUtf16(const std::u16string& text) {
    // Each UTF-16 unit is passed as its two in-memory bytes, which the conversion reads as
    // UTF-16LE.
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    try {
        return ConvertText("UTF-16LE", FileNameEncoding(), bytes);
    } catch (const CodePageError&) {
        // The message names the file-name encoding so the user sees which encoding could not hold
        // the name.
        throw CodePageError("A name holds characters that file names here (" + FileNameEncoding() +
                            ") cannot hold.");
    }
}

std::u16string FileNameToUtf16(const std::string& name) {
    const std::string bytes = ConvertText(FileNameEncoding(), "UTF-16LE", name);
    // The result holds two bytes per unit, so half its size is the unit count.
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::string DecimalSeparator() {
    const char* point = std::localeconv()->decimal_point;
    return point && *point ? point : ".";
}

}  // namespace platform

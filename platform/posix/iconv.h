// iconv for the POSIX side: whole texts converted strictly or with a stand-in.
#pragma once

#include <string>

namespace platform {

// text converted from one iconv encoding to another; CodePageError when a
// character has no form in the target or an encoding is unknown.
std::string ConvertText(const std::string& from, const std::string& to, const std::string& text);
// The same, with replacement for each byte that has no form in the target.
std::string ConvertTextLossy(const std::string& from, const std::string& to, const std::string& text,
                             const std::string& replacement);
// Throws CodePageError unless iconv converts between the two.
void CheckConversion(const std::string& from, const std::string& to);
// True when the encoding is one byte per character and every ASCII byte stands
// for itself, as the archives' text needs: their separators, numbers and padding
// are ASCII bytes, and names are cut and compared byte by byte.
bool IsSingleByteOverAscii(const std::string& codePage);

}  // namespace platform

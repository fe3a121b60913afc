// 8-bit text: song names in the archives' code page, and the strings that name
// files (file-name strings), whose encoding depends on the system.
#pragma once

#include <string>

namespace platform {

// Upper case as the system's ANSI code page has it (CharUpperBuff on Windows).
// Elsewhere only ASCII letters change: names there may be in any 8-bit encoding.
std::string AnsiUpperCase(const std::string& text);

// File-name strings are bytes in the locale's encoding on POSIX (UTF-8 where the
// locale names plain ASCII, as it does before a program sets its locale). On
// Windows they are ANSI text unless the process chooses UTF-8, which the plug-in
// does so that every name its wide entry points receive has a form; the
// command-line tool keeps ANSI.
void UseUtf8FileNames();
// The iconv name of the file-name encoding (POSIX); "UTF-8" or "ANSI" on Windows.
std::string FileNameEncoding();

// The host's 8-bit strings (ANSI on Windows, the locale's encoding on POSIX) to
// file-name strings and back; what has no form in the host's encoding becomes "?".
std::string FileNameFromHost(const std::string& host);
std::string FileNameToHost(const std::string& name);

// UTF-16 to file-name strings and back. Throws CodePageError (platform/codepage.h)
// for text that has no form in the other encoding.
std::string FileNameFromUtf16(const std::u16string& text);
std::u16string FileNameToUtf16(const std::string& name);

// The user's decimal separator (the locale's on POSIX, the user's setting on Windows).
std::string DecimalSeparator();

}  // namespace platform

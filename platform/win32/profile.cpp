/*
 * Reads and writes keys in INI-style profile files through the wide private-profile calls.
 * Section, key, value and file name all pass through WideText, and the value read passes back
 * through NarrowText.
 */
#include "platform/profile.h"

#include <windows.h>

#include "platform/file.h"
#include "platform/profile_entry.h"
#include "platform/win32/wide.h"

namespace platform {

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    // The system reads the file in its own encoding; here every text is the process's.
    wchar_t buffer[kProfileTextMax + 1];
    // A value longer than kProfileTextMax is cut to fit the buffer. n counts the characters
    // copied, not the terminator.
    DWORD n = ::GetPrivateProfileStringW(WideText(section).c_str(), WideText(key).c_str(),
                                         WideText(defaultValue).c_str(), buffer, kProfileTextMax + 1,
                                         WideText(file).c_str());
    return NarrowText(std::wstring(buffer, n));
}

namespace detail {

void WriteProfileEntry(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) {
    // A failed write throws FileError naming the file, but without the system's error text.
    if (!::WritePrivateProfileStringW(WideText(section).c_str(), WideText(key).c_str(), WideText(value).c_str(),
                                      WideText(file).c_str()))
        throw FileError(FileErrorKind::Write, file, "Unable to write to " + file);
}

}  // namespace detail

}  // namespace platform

#include "platform/profile.h"

#include <windows.h>

#include "platform/file.h"
#include "platform/profile_entry.h"
#include "platform/win32/wide.h"

namespace platform {

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    // Names and values are ANSI text; only the file's name may need more.
    wchar_t buffer[kProfileTextMax + 1];
    DWORD n = ::GetPrivateProfileStringW(Widen(CP_ACP, section).c_str(), Widen(CP_ACP, key).c_str(),
                                         Widen(CP_ACP, defaultValue).c_str(), buffer, kProfileTextMax + 1,
                                         WidePath(file).c_str());
    return Narrow(CP_ACP, std::wstring(buffer, n));
}

namespace detail {

void WriteProfileEntry(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) {
    if (!::WritePrivateProfileStringW(Widen(CP_ACP, section).c_str(), Widen(CP_ACP, key).c_str(),
                                      Widen(CP_ACP, value).c_str(), WidePath(file).c_str()))
        throw FileError(FileErrorKind::Write, file, "Unable to write to " + file);
}

}  // namespace detail

}  // namespace platform

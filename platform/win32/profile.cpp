#include "platform/profile.h"

#include <windows.h>

#include "platform/file.h"
#include "platform/profile_entry.h"

namespace platform {

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    char buffer[kProfileTextMax + 1];
    DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer, sizeof buffer,
                                         file.c_str());
    return std::string(buffer, n);
}

namespace detail {

void WriteProfileEntry(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) {
    if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()))
        throw FileError(FileErrorKind::Write, file, "Unable to write to " + file);
}

}  // namespace detail

}  // namespace platform

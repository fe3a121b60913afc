/*
 * Locates the program's INI file beside its executable and reads or writes the wrapper name and ID
 * there, using kUnconfiguredWrapper when the file is missing or is a directory.
 */
#include "engine/config_file.h"

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/module.h"
#include "platform/profile.h"

namespace tunesheaf {

// Example: C:\App\tool.exe gives C:\App\tool.Ini; for C:\my.dir\tool the last delimiter is a
// backslash, so nothing is cut and the result is C:\my.dir\tool.Ini.
std::string IniFileNameFor(const std::string& executable) {
#ifdef _WIN32
    const char* delimiters = ".\\/:";
#else
    const char* delimiters = "./";
#endif
    std::size_t last = executable.find_last_of(delimiters);
    // Only a dot found after the last separator counts as an extension to drop.
    std::string base = last != std::string::npos && executable[last] == '.' ? executable.substr(0, last) : executable;
    return base + ".Ini";
}

std::string IniFileName = IniFileNameFor(platform::ExecutablePath());

void ReadWrapperConfig(const std::string& iniFile, std::string& wrapperName, std::int32_t& wrapperID) {
    if (!platform::PathExists(iniFile) || platform::IsDirectory(iniFile)) {
        wrapperName = kUnconfiguredWrapper.name;
        wrapperID = kUnconfiguredWrapper.id;
        return;
    }
    ReadDialogWrapperConfig(iniFile, wrapperName, wrapperID);
}

WrapperIdentity ConfiguredWrapper(const std::string& iniFile) {
    WrapperIdentity identity;
    ReadWrapperConfig(iniFile, identity.name, identity.id);
    return identity;
}

void ReadDialogWrapperConfig(const std::string& iniFile, std::string& wrapperName, std::int32_t& wrapperID) {
    wrapperName = platform::ReadProfileString(iniFile, kConfigSection, kWrapperKey, "You");
    // A missing ID defaults to the current tick count, which is not written back here, so reads
    // without a stored ID can differ each time.
    const std::int32_t tick = platform::TickCount();
    wrapperID = platform::ReadProfileInt(iniFile, kConfigSection, kWrapperIDKey, tick);
}

void WriteWrapperConfig(const std::string& iniFile, const std::string& wrapperName, std::int32_t wrapperID) {
    platform::WriteProfileString(iniFile, kConfigSection, kWrapperKey, wrapperName);
    platform::WriteProfileString(iniFile, kConfigSection, kWrapperIDKey, std::to_string(wrapperID));
}

}  // namespace tunesheaf

/*
 * POSIX path rules: '/' alone separates and roots paths, and no name is reserved.
 */
#include "platform/path.h"

namespace platform {

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FileNamesFollowWindowsRules() { return false; }

// With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/") + 1); }

bool IsDeviceName(const std::string&) { return false; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace platform

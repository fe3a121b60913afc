#include "platform/path.h"

#include <algorithm>

#include "platform/win32/wide.h"

namespace platform {

bool IsAbsolutePath(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return true;
    return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

bool FileNamesFollowWindowsRules() { return true; }

bool LeadsElsewhere(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != "." && part != ".." && (part.back() == '.' || part.back() == ' ')) return true;
        start = end + 1;
    }
    return false;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

}  // namespace platform

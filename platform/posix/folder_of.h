// The folder part of a POSIX path, for the files of this folder only.
#pragma once

#include <string>

namespace platform {

// "." when the path names no folder.
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform

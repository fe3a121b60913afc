/*
 * A path's containing folder stands for its volume on POSIX, and volumes are compared by the
 * device numbers stat gives.
 */
#include "platform/volume.h"

#include <sys/stat.h>

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A bare name lies in "."; a file right under the root, such as "/a", lies in "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string VolumeRoot(const std::string& path) { return FolderOf(path); }

bool SameVolume(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(FolderOf(a).c_str(), &sa) == 0 && ::stat(FolderOf(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace platform

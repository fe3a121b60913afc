#include "platform/volume.h"

#include "platform/SBUtils.h"

namespace platform {

std::string VolumeRoot(const std::string& path) {
    if (path.compare(0, 2, "\\\\") == 0) {
        // The two backslashes, the server name and the backslash after it.
        int end = PosFrom("\\", path, 3);
        return end > 0 ? path.substr(0, static_cast<std::size_t>(end)) : path;
    }
    return path.substr(0, 3);
}

bool SameVolume(const std::string& a, const std::string& b) { return a.compare(0, 3, b, 0, 3) == 0; }

}  // namespace platform

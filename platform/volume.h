// Which volume a path lies on, in each system's own terms.
#pragma once

#include <string>

namespace platform {

// The root the drive-type query takes for a path: on Windows "\\server\" for a
// network path, else the first three characters ("C:\"); on POSIX, which has no
// drives, the folder holding the path.
std::string VolumeRoot(const std::string& path);

// True when a file can be renamed from one path to the other: on Windows when the
// first three characters agree; on POSIX when both folders lie on one file system.
bool SameVolume(const std::string& a, const std::string& b);

}  // namespace platform

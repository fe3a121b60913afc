// File-system queries and operations on whole files and folders.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// True when a file or a folder exists under the path.
bool PathExists(const std::string& path);

// Deletes a file; false when it could not be deleted.
bool RemoveFile(const std::string& path);

}  // namespace platform

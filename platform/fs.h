// File-system queries and operations on whole files and folders.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// True when a file or a folder exists under the path.
bool PathExists(const std::string& path);

// True when the path names an existing folder.
bool IsDirectory(const std::string& path);

// Deletes a file; false when it could not be deleted.
bool RemoveFile(const std::string& path);

// Drive type codes as GetDriveType reports them.
constexpr int kDriveNoRootDir = 1;
constexpr int kDriveRemovable = 2;
constexpr int kDriveFixed = 3;
constexpr int kDriveRemote = 4;

// The type of the drive whose root is given ("C:\", "\\server\share\"). POSIX has
// no drives: an existing folder counts as a fixed drive, anything else has no root.
int DriveType(const std::string& root);

// Bytes the caller may still write on the volume that holds path (a file or a
// folder; on Windows a path starting with a drive letter asks for that drive's
// root); -1 when the volume cannot be asked.
std::int64_t FreeBytesOnDrive(const std::string& path);

// Puts from in place of to in one step: readers see either the old or the new
// file, never none. Both must lie on one volume. Throws FileError(Create) naming
// to on failure, leaving both files as they were.
void ReplaceFileAtomically(const std::string& from, const std::string& to);

// The system's folder for temporary files, ending in the path separator
// (GetTempPath on Windows; $TMPDIR, else /tmp, on POSIX).
std::string TempFolder();

}  // namespace platform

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

// True when the file may not be written: the read-only attribute (Windows); no
// write permission bit, or no write access for this process (POSIX), so that a
// file its owner made read-only counts as such even for root.
bool IsReadOnlyFile(const std::string& path);

// The file a path finally names, symbolic links followed (POSIX), so that
// replacing it replaces the real file and the links keep pointing at it. Windows
// gives the path back as it is.
std::string RealFilePath(const std::string& path);

// Makes the names just created or replaced in path's folder survive a crash
// (POSIX syncs the folder; Windows journals names itself).
void SyncFolderOf(const std::string& path);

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

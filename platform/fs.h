// File-system queries and operations on whole files and folders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// What a folder's volume offers the caller. The folder itself is asked, so network
// paths, relative paths and folders with another volume mounted on them answer for
// the volume they really lie on.
struct FolderSpace {
    std::int64_t available = -1;  // bytes the caller may still write; -1 when it cannot be asked
    std::int64_t clusterSize = 0; // the volume's allocation unit; 0 when it cannot be read
};
FolderSpace SpaceOfFolder(const std::string& folder);

// Replaces where SpaceOfFolder gets its figures (tests stand in for a small or
// full volume); an empty source restores the system's. Returns the one in place.
using FolderSpaceSource = std::function<FolderSpace(const std::string& folder)>;
FolderSpaceSource SetFolderSpaceSource(FolderSpaceSource source);

// One state of a file: size, last-write time and the file's identity on its
// volume. Two stamps differ when the file was rewritten or replaced meanwhile.
struct FileStamp {
    std::int64_t size = -1;  // -1: the file could not be asked
    std::int64_t modified = 0;
    std::uint64_t volume = 0, id = 0;
    bool operator==(const FileStamp& o) const {
        return size == o.size && modified == o.modified && volume == o.volume && id == o.id;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp StampOf(const std::string& path);

// True when both paths lead to one existing file, whatever links or spellings lie between.
inline bool SameFile(const std::string& a, const std::string& b) {
    // Most often a is a new file's name: then b need not be looked at.
    const FileStamp x = StampOf(a);
    if (x.size < 0) return false;
    const FileStamp y = StampOf(b);
    return y.size >= 0 && x.volume == y.volume && x.id == y.id;
}

// Puts from in place of to in one step: readers see either the old or the new
// file, never none. Both must lie on one volume. Throws FileError(Create) naming
// to on failure, leaving both files as they were. The new name survives a crash
// once SyncFolderOf(to), or SyncWrittenFiles naming to, has returned.
void ReplaceFileAtomically(const std::string& from, const std::string& to);

// Forces files just written and named in place to the disk, their contents and
// their folders' names, at once: one sync of each volume they lie on (POSIX) or a
// flush of each file (Windows), far cheaper than a sync per file. Throws
// FileError(Write) naming the first file that could not be made durable.
void SyncWrittenFiles(const std::vector<std::string>& paths);

// Gives the file from the name to in one step; fails with FileError(Create)
// naming to, and changes nothing, when a file of that name exists already. The
// new name survives a crash once SyncFolderOf(to), or SyncWrittenFiles naming
// to, has returned.
void RenameToNewName(const std::string& from, const std::string& to);

// As RenameToNewName, the new name on the disk before it returns.
void MoveToNewName(const std::string& from, const std::string& to);

// The system's folder for temporary files, ending in the path separator
// (GetTempPath on Windows; $TMPDIR, else /tmp, on POSIX).
std::string TempFolder();

}  // namespace platform

/*
 * POSIX forms of the library's file-system queries and of the renames that put a finished file in
 * place. Queries built on stat or statvfs report failure as false, -1 or a default value. Renames
 * and SyncWrittenFiles throw FileError that names the path. RemoveFile, the renames and
 * SyncWrittenFiles ask FaultInjected first, so tests can make them fail with a chosen errno. A
 * rename only lasts through a crash once its folder is synced, which MoveToNewName and
 * SyncWrittenFiles do.
 */
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/faults.h"
#include "platform/file.h"
#include "platform/posix/folder_of.h"

namespace platform {

bool PathExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone reports false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) { return !FaultInjected(FsCall::Remove, path) && ::unlink(path.c_str()) == 0; }

// Every existing folder reports kDriveFixed; anything else reports kDriveNoRootDir.
int DriveType(const std::string& root) { return IsDirectory(root) ? kDriveFixed : kDriveNoRootDir; }

std::int64_t FreeBytesOnDrive(const std::string& path) {
    // A file is measured through its folder, so the path itself need not exist yet.
    const std::string folder = IsDirectory(path) ? path : FolderOf(path);
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return -1;
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000.
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // A file with no write bit at all, or one this process may not write, counts as read-only; a
    // missing file does not.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string RealFilePath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    // A path that cannot be resolved comes back unchanged.
    if (!real) return path;
    std::string result(real);
    std::free(real);
    return result;
}

void SyncFolderOf(const std::string& path) {
    // A folder that cannot be opened is skipped without an error.
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void ReplaceFileAtomically(const std::string& from, const std::string& to) {
    // rename swaps in the new file in one step, so a reader of the target sees either the old file
    // or the new one, never neither.
    if (FaultInjected(FsCall::Rename, to) ? (errno = EIO, true) : ::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(FileErrorKind::Create, to,
                        "Cannot replace \"" + to + "\" by \"" + from + "\". " + std::strerror(errno));
}

// syncfs writes a volume's dirty data and names back and reports what failed on
// the way (and since the last call), at the cost of one fsync or so: a run of
// thousands of small files pays once instead of once per file and folder.
void SyncWrittenFiles(const std::vector<std::string>& paths) {
    // Volumes already synced: one syncfs covers every later folder on the same device.
    std::vector<dev_t> synced;
    std::string last_folder;
    for (const std::string& path : paths) {
        const auto fail = [&path](int err) {
            throw FileError(FileErrorKind::Write, path, "Write error on \"" + path + "\". " + std::strerror(err));
        };
        if (FaultInjected(FsCall::Flush, path)) fail(EIO);
        // A run's files mostly share their folder: each folder is looked at once.
        if (FolderOf(path) == last_folder) continue;
        last_folder = FolderOf(path);
        const int folder = ::open(last_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) fail(errno);
        struct stat st {};
        int result = ::fstat(folder, &st);
        if (result == 0 && std::find(synced.begin(), synced.end(), st.st_dev) == synced.end()) {
            result = ::syncfs(folder);
            synced.push_back(st.st_dev);
        }
        // errno is saved before close can change it; it belongs to whichever of fstat or syncfs
        // failed.
        const int err = errno;
        ::close(folder);
        if (result != 0) fail(err);
    }
}

void RenameToNewName(const std::string& from, const std::string& to) {
    int result = FaultInjected(FsCall::Rename, to)
                     ? (errno = EIO, -1)
                     : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // File systems without a rename that keeps out of the way of an existing file
    // still make a second name that way.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // link fails with EEXIST when the target exists, which keeps the no-replace rule; the old
        // name is removed only after the link succeeds.
        result = ::link(from.c_str(), to.c_str());
        if (result == 0) ::unlink(from.c_str());
    }
    if (result != 0)
        throw FileError(FileErrorKind::Create, to, "Cannot create file \"" + to + "\". " + std::strerror(errno));
}

void MoveToNewName(const std::string& from, const std::string& to) {
    RenameToNewName(from, to);
    // The folder is synced so that the new name survives a crash.
    SyncFolderOf(to);
}

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set, non-empty and names an existing folder.
    std::string folder = env && *env && IsDirectory(env) ? env : "/tmp";
    // Callers append file names directly, so the result always ends in "/".
    if (folder.back() != '/') folder += '/';
    return folder;
}

FolderSpace SystemSpaceOfFolder(const std::string& folder) {
    FolderSpace space;
    struct statvfs vfs {};
    // When statvfs fails, the fields keep FolderSpace's defaults.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0) return space;
    space.available = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    space.clusterSize = static_cast<std::int64_t>(vfs.f_frsize);
    return space;
}

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Nanoseconds since the epoch: 5 s and 20 ns give 5000000020.
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    stamp.id = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

}  // namespace platform

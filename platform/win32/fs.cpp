/*
 * Paths arrive as narrow text and reach the wide Win32 calls through WideText. Each call that
 * changes the disk first asks FaultInjected about its FsCall and path. When a fault is reported,
 * it fails as the system would, with a fixed error code, and never touches the disk. Renames,
 * replacements and flushes throw FileError on failure. Queries report failure through their return
 * value.
 */
#include "platform/fs.h"

#include <windows.h>

#include <cctype>

#include "platform/faults.h"
#include "platform/file.h"
#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace platform {

bool PathExists(const std::string& path) {
    return !path.empty() && ::GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Never the file a dropped trailing dot or blank would lead to.
bool RemoveFile(const std::string& path) {
    // Each test short-circuits: a path that LeadsElsewhere, or an injected fault, returns false
    // before DeleteFileW runs, so false means a refusal as well as a failed delete.
    return !LeadsElsewhere(path) && !FaultInjected(FsCall::Remove, path) && ::DeleteFileW(WideText(path).c_str()) != 0;
}

bool IsReadOnlyFile(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::string RealFilePath(const std::string& path) { return path; }

void SyncFolderOf(const std::string&) {}

int DriveType(const std::string& root) { return static_cast<int>(::GetDriveTypeW(WideText(root).c_str())); }

namespace {

// What GetDiskFreeSpaceEx accepts for a path: the drive's root for a drive
// letter, else the folder itself or the file's folder, ending in a backslash.
std::string VolumeQueryPath(const std::string& path) {
    // A drive-letter path gives its root in upper case: "c:\music\a.mp3" and "c:" both give "C:\".
    if (path.size() >= 2 && path[1] == ':')
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) + ":\\";
    // A file path is cut after its last separator, so "music\a.mp3" gives "music\". A bare "a.mp3"
    // gives an empty string, because npos plus one is zero.
    std::string folder = IsDirectory(path) ? path : path.substr(0, path.find_last_of("\\/") + 1);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace

std::int64_t FreeBytesOnDrive(const std::string& path) {
    const std::string query = VolumeQueryPath(path);
    ULARGE_INTEGER available{}, total{}, free{};
    // An empty query passes null, which GetDiskFreeSpaceExW reads as the current directory's
    // volume. A failure returns -1, never a count.
    if (!::GetDiskFreeSpaceExW(query.empty() ? nullptr : WideText(query).c_str(), &available, &total, &free)) return -1;
    return static_cast<std::int64_t>(available.QuadPart);
}

void ReplaceFileAtomically(const std::string& from, const std::string& to) {
    if (FaultInjected(FsCall::Rename, to))
        throw FileError(FileErrorKind::Create, to,
                        "Cannot replace \"" + to + "\" by \"" + from + "\". " + LastErrorText(ERROR_IO_DEVICE));
    if (!::MoveFileExW(WideText(from).c_str(), WideText(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(FileErrorKind::Create, to,
                        "Cannot replace \"" + to + "\" by \"" + from + "\". " + LastErrorText(::GetLastError()));
}

// Windows has no volume sync for a program without administrator rights: each
// file is flushed (its data and the metadata the file system keeps with it).
void SyncWrittenFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const auto fail = [&path](DWORD err) {
            throw FileError(FileErrorKind::Write, path, "Write error on \"" + path + "\". " + LastErrorText(err));
        };
        if (FaultInjected(FsCall::Flush, path)) fail(ERROR_IO_DEVICE);
        // The file is opened for writing, which FlushFileBuffers needs, and with every sharing
        // flag so that handles open on it elsewhere do not block the open.
        HANDLE file =
            ::CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) fail(::GetLastError());
        const BOOL flushed = ::FlushFileBuffers(file);
        // The error is read before CloseHandle, which could overwrite the thread's last error.
        const DWORD err = ::GetLastError();
        ::CloseHandle(file);
        if (!flushed) fail(err);
    }
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when to already exists, so this call only ever
// makes a new name.
void RenameToNewName(const std::string& from, const std::string& to) {
    const bool fault = FaultInjected(FsCall::Rename, to);
    if (fault || !::MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_WRITE_THROUGH))
        throw FileError(
            FileErrorKind::Create, to,
            "Cannot create file \"" + to + "\". " + LastErrorText(fault ? ERROR_IO_DEVICE : ::GetLastError()));
}

// The move writes through to the disk: names need no more.
void MoveToNewName(const std::string& from, const std::string& to) { RenameToNewName(from, to); }

// A result above MAX_PATH is the size the path would need, so a path that long counts as a
// failure, the same as zero.
std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        throw FileError(FileErrorKind::Create, "",
                        "Cannot find the temporary folder. " + LastErrorText(::GetLastError()));
    std::string folder = NarrowText(std::wstring(buffer, n));
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

FolderSpace SystemSpaceOfFolder(const std::string& folder) {
    FolderSpace space;
    std::wstring wide = WideText(folder);
    // An empty folder means the current one. A backslash is added because both disk queries take a
    // folder ending in one.
    if (wide.empty()) wide = L".";
    if (wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
    ULARGE_INTEGER available{}, total{}, free{};
    if (::GetDiskFreeSpaceExW(wide.c_str(), &available, &total, &free))
        space.available = static_cast<std::int64_t>(available.QuadPart);
    // The cluster size is the volume's: its root, or the folder a volume is mounted on.
    wchar_t volume[MAX_PATH + 1];
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    // GetVolumePathNameW gives the mount point that holds the folder, so a volume mounted on a
    // folder reports its own cluster size; for example, 8 sectors of 512 bytes give 4096.
    if (::GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1) &&
        ::GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        space.clusterSize = static_cast<std::int64_t>(sectorsPerCluster) * bytesPerSector;
    return space;
}

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    // FILE_READ_ATTRIBUTES with all sharing flags reads the stamp alongside other open handles.
    // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
    HANDLE file = ::CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info)) {
        stamp.size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
        // modified is the raw FILETIME count in UTC, in 100-nanosecond ticks since 1601, with no
        // conversion.
        stamp.modified = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                   info.ftLastWriteTime.dwLowDateTime);
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    ::CloseHandle(file);
    return stamp;
}

}  // namespace platform

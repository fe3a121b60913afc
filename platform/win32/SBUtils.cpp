#include "platform/SBUtils.h"

#include <windows.h>

#include <optional>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

constexpr DWORD kFilteredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// The first entry matching path whose attributes hold nothing of the filtered
// ones beyond allowed, and all of required. Wildcards would pick some other
// entry than the one named, so a path with them matches nothing.
std::optional<WIN32_FIND_DATAW> FindEntry(const std::string& path, DWORD allowed, DWORD required) {
    if (path.empty() || path.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW(WideText(path).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<WIN32_FIND_DATAW> match;
    do {
        const DWORD attributes = data.dwFileAttributes;
        if ((attributes & kFilteredAttributes & ~allowed) == 0 && (attributes & required) == required) match = data;
    } while (!match && ::FindNextFileW(find, &data));
    ::FindClose(find);
    return match;
}

}  // namespace

// The one entry named is looked at, not searched for: Wine reads the whole
// folder for every search, which made 1,000 songs added from one folder take
// 380 ms instead of 6.
std::int64_t FileSizeOf64(const std::string& path) {
    if (path.empty() || path.find_first_of("*?") != std::string::npos) return -1;
    WIN32_FILE_ATTRIBUTE_DATA entry{};
    if (!::GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &entry)) return -1;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
}

std::string TempFileName(const std::string& prefix, std::uint32_t number) {
    const std::string folder = TempFolder();
    wchar_t name[MAX_PATH];
    if (!::GetTempFileNameW(WideText(folder).c_str(), WideText(prefix).c_str(), number, name))
        throw FileError(FileErrorKind::Create, folder,
                        "Cannot create a temporary file in \"" + folder + "\". " + LastErrorText(::GetLastError()));
    return NarrowText(name);
}

std::string LongDirName(const std::string& dir) {
    std::string result, rest;
    if (dir.size() >= 2 && dir[1] == ':') {
        // "C:name" is relative to the drive's current folder: no root to start from.
        if (dir.size() > 2 && dir[2] != '\\') return dir;
        result = dir.substr(0, 3);
        rest = dir.size() > 3 ? dir.substr(3) : std::string();
    } else if (dir.compare(0, 2, "\\\\") == 0) {
        rest = dir.substr(2);
        const std::size_t slash = rest.find('\\');
        const std::string server = slash == std::string::npos ? std::string() : rest.substr(0, slash + 1);
        result = "\\\\" + server;
        rest = rest.substr(server.size());
    } else {
        return dir;
    }
    TSBStringParser parser(rest, "\\", false);
    while (parser.HasToken()) {
        std::optional<WIN32_FIND_DATAW> folder =
            FindEntry(result + parser.NextToken(), FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
        if (!folder) return dir;
        result += NarrowText(folder->cFileName) + '\\';
    }
    return result;
}

std::string LongFileName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::optional<WIN32_FIND_DATAW> file = FindEntry(path, 0, 0);
    if (!file) return path;
    const std::string longFolder = folder.empty() || folder.back() == ':' ? folder
                                                                          : AddTrailingBackslash(LongDirName(folder));
    return longFolder + NarrowText(file->cFileName);
}

bool IsWindowsNT() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return ::GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace platform

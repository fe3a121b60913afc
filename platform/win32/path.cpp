/*
 * Applies Windows path rules to text alone and never touches the disk: which paths are absolute,
 * which names the system would silently change or treat as devices, and how a name joins a folder.
 */
#include "platform/path.h"

#include <algorithm>
#include <cctype>

#include "platform/win32/wide.h"

namespace platform {

bool IsAbsolutePath(const std::string& path) {
    // A drive letter counts as absolute, even "C:a", which is relative to that drive's current
    // folder; so does a leading slash.
    if (path.size() >= 2 && path[1] == ':') return true;
    return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

bool FileNamesFollowWindowsRules() { return true; }

bool LeadsElsewhere(const std::string& path) {
    std::size_t start = 0;
    // start runs one past each separator, so a trailing separator yields a final empty part. "."
    // and ".." pass, but "a.\b" or "song " is caught.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != "." && part != ".." && (part.back() == '.' || part.back() == ' ')) return true;
        start = end + 1;
    }
    return false;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

bool IsDeviceName(const std::string& path) {
    std::string stem = BaseName(path);
    stem = stem.substr(0, stem.find('.'));
    // The system ignores blanks before the dot too: "NUL .mp3" is the device.
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    // Only COM1 to COM9 and LPT1 to LPT9 are caught; "COM0" and "COM10" are ordinary names here.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

}  // namespace platform

// Path syntax of the system the code runs on.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The longest name of one folder entry, and the longest path the system's calls
// take: bytes on POSIX (NAME_MAX; PATH_MAX less its end), UTF-16 units on Windows
// (MAX_PATH less its end), which a text of as many bytes never passes.
inline constexpr std::size_t kLongestName = 255;
#ifdef _WIN32
inline constexpr std::size_t kLongestPath = 259;
#else
inline constexpr std::size_t kLongestPath = 4095;
#endif

// True for "C:\x", "\\server\x" and "\x" on Windows, "/x" on POSIX.
bool IsAbsolutePath(const std::string& path);

// The last part of a path: after the last "\\", "/" or ":" on Windows, after the
// last "/" on POSIX, where the others are ordinary characters of a name.
std::string BaseName(const std::string& path);

// True where file names follow Windows' rules (no device names, no trailing dot
// or blank, no reserved characters).
bool FileNamesFollowWindowsRules();

// Whether the system reserves the name (its last part) for a device, so that no
// file can carry it and it always seems to exist: on Windows CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, CONIN$ and CONOUT$, whatever follows a dot; never on POSIX.
bool IsDeviceName(const std::string& path);

// folder and name joined with one separator; name alone when folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform

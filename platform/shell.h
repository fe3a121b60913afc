// The shell: the user's Start-menu folder and shell links (Windows only). Paths
// here are file-name strings (platform/text.h), of any script.
#pragma once

#include <string>

namespace platform {

// Initialises COM for the calling thread (apartment-threaded); it stays
// initialised for the thread's life.
void InitializeCom();

// The current user's Start-menu programs folder, without a trailing "\"; empty
// when the system cannot say.
std::string ProgramsFolder();

struct ShellLink {
    std::string target;
    std::string workingFolder;
    int showCommand = 1;  // SW_SHOWNORMAL
};

// Saves link as the file linkFile, creating the missing folders on its path and
// replacing an existing file. False when anything failed (nothing is reported).
bool SaveShellLink(const std::string& linkFile, const ShellLink& link);

// Removes a folder when it is empty; false when it is not, or is missing.
bool RemoveEmptyFolder(const std::string& folder);

}  // namespace platform

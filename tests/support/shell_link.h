// Shortcut files read back as the shell reads them, for the setup's tests.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>

namespace fixtures {

struct Link {
    std::string target, workingFolder, arguments, description, iconLocation;
    WORD hotKey = 0xFFFF;
};

// Reads a saved shortcut through the shell's link object (the caller has
// initialised COM); an unreadable file gives empty fields. File and fields in UTF-8.
Link ReadLink(const std::string& file);

// The show command as the link file stores it: the link object reads every value
// but a few back as SW_SHOWNORMAL. -1 when the file cannot be read.
int StoredShowCommand(const std::string& file);

}  // namespace fixtures
#endif

// The program the library runs in.
#pragma once

#include <string>

namespace platform {

// The full path of the running process's executable file (module handle 0 on
// Windows, /proc/self/exe elsewhere); empty when the system cannot say.
std::string ExecutablePath();

#ifdef _WIN32
// The process's command line as it received it, read as wide text: every
// character keeps its form when the process uses UTF-8 (platform/text.h).
std::string CommandLine();

// One more reference to the module that holds this code: the system keeps it
// loaded while any is held. False when none could be taken.
bool HoldOwnModule();
// Gives one back. Only from a call whose caller holds a reference of its own, so
// the module stays loaded while the call returns.
void ReleaseOwnModule();
#endif

}  // namespace platform

// The program the library runs in.
#pragma once

#include <string>

namespace platform {

// The full path of the running process's executable file (module handle 0 on
// Windows, /proc/self/exe elsewhere); empty when the system cannot say.
std::string ExecutablePath();

#ifdef _WIN32
// The process's command line as it received it, in ANSI text.
std::string CommandLine();
#endif

}  // namespace platform

// The system's own text for a Win32 error code.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::string LastErrorText(DWORD error);

}  // namespace platform

// Time as the packer interface and the configuration need it.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started, as a signed 32-bit number (GetTickCount).
std::int32_t TickCount();

// The current local date and time as the host's FileTime field expects it: the DOS
// format (date in the high 16 bits, time in the low) on Windows, Unix time elsewhere.
std::int32_t HostFileTimeNow();

}  // namespace platform

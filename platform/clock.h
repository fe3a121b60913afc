// Time as the packer interface and the configuration need it.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started, as a signed 32-bit number (GetTickCount).
std::int32_t TickCount();

}  // namespace platform

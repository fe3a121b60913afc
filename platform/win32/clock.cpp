/*
 * Milliseconds since system start from GetTickCount, as a wrapping signed 32-bit count.
 */
#include "platform/clock.h"

#include <windows.h>

namespace platform {

std::int32_t TickCount() { return static_cast<std::int32_t>(::GetTickCount()); }

}  // namespace platform

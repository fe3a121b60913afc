#include "platform/clock.h"

#include <windows.h>

namespace platform {

std::int32_t TickCount() { return static_cast<std::int32_t>(::GetTickCount()); }

std::int32_t HostFileTimeNow() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    std::uint32_t date = ((t.wYear - 1980u) << 9) | (t.wMonth << 5) | t.wDay;
    std::uint32_t time = (t.wHour << 11) | (t.wMinute << 5) | (t.wSecond / 2u);
    return static_cast<std::int32_t>((date << 16) | time);
}

}  // namespace platform

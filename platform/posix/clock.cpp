/*
 * Milliseconds from the monotonic clock, truncated to 32 bits, so the value wraps every 2^32 ms.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::int32_t TickCount() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace platform

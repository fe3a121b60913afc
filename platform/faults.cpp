/*
 * Keeps one process-wide fault source behind a mutex, with an atomic flag that lets FaultInjected
 * skip the lock while none is set. The source is called outside the lock, so it may call
 * SetFaultSource.
 */
#include "platform/faults.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
FaultSource g_source;
std::atomic<bool> g_active{false};

}  // namespace

FaultSource SetFaultSource(FaultSource source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(source, g_source);
    g_active = static_cast<bool>(g_source);
    return source;
}

bool FaultInjected(FsCall call, const std::string& path) {
    if (!g_active.load(std::memory_order_relaxed)) return false;
    FaultSource source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_source;
    }
    return source && source(call, path);
}

}  // namespace platform

// A seam for tests: every call that opens, reads, writes, flushes, cuts, renames
// or deletes a file asks here first, so a test can make the Nth call of an
// operation fail as a full or failing disk would, or end the process there. The
// call then fails through the same path as a real failure, with the system's
// own error for it (no space for writes and new files, an I/O error otherwise).
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class FsCall { Open, Create, Read, Write, Flush, Truncate, Rename, Remove };

// Answers whether a call fails; it may also end the process. Empty: nothing fails.
using FaultSource = std::function<bool(FsCall call, const std::string& path)>;

// Puts source in place for every thread; returns the one it replaces.
FaultSource SetFaultSource(FaultSource source);

// True when the call is to fail. Costs one atomic load while no source is set.
bool FaultInjected(FsCall call, const std::string& path);

}  // namespace platform

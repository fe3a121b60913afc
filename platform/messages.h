// Keeping windows responsive during long copies on the caller's thread.
#pragma once

namespace platform {

// Dispatches the window messages waiting for this thread (nothing on POSIX).
void ProcessPendingMessages();

}  // namespace platform

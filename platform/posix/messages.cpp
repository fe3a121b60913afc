#include "platform/messages.h"

namespace platform {

void ProcessPendingMessages() {}

}  // namespace platform

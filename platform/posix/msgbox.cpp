#include "platform/msgbox.h"

#include <cstdio>

namespace platform {

// Without a window system the message goes to standard error and the box's first
// button is taken as the answer.
MsgResult SystemMessageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return request.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

}  // namespace platform

/*
 * Every message box goes through one sink held in a function-local static; when that sink is
 * empty, the system's own box is shown instead.
 */
#include "platform/msgbox.h"

#include <utility>

namespace platform {

namespace {

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

MsgResult ShowMessageBox(const MessageBoxRequest& request) {
    return Sink() ? Sink()(request) : SystemMessageBox(request);
}

// std::exchange returns the sink that was in place, so a test can put it back once it is done.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) { return std::exchange(Sink(), std::move(sink)); }

void ShowOpenError(const std::string& text) { ShowMessageBox({nullptr, text, "Open error", MsgIcon::Warning}); }

}  // namespace platform

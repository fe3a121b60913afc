// Every message box of the library goes through here, so tests (and hosts without
// a screen) can see and answer them.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MsgIcon { None, Warning, Information, Question, Error };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    void* owner = nullptr;  // window handle, or null for no owner
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int default_button = 0;  // the button Enter presses, counted from 0
};

using MessageBoxSink = std::function<MsgResult(const MessageBoxRequest&)>;

MsgResult ShowMessageBox(const MessageBoxRequest& request);

// Replaces where message boxes go; an empty sink restores the system's own.
// Returns the sink that was in place.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Why a file does not open as an album archive: a warning captioned "Open error"
// with no owner window.
void ShowOpenError(const std::string& text);

// The system's own message box (MessageBoxA on Windows; standard error elsewhere).
MsgResult SystemMessageBox(const MessageBoxRequest& request);

}  // namespace platform

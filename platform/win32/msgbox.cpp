/*
 * Maps a MessageBoxRequest's icon, buttons and default button onto MessageBoxW style flags, shows
 * the box modal to its owner, and maps the button that was clicked back to a MsgResult.
 */
#include "platform/msgbox.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

MsgResult SystemMessageBox(const MessageBoxRequest& request) {
    UINT type = MB_APPLMODAL;
    switch (request.icon) {
        case MsgIcon::None: break;
        case MsgIcon::Warning: type |= MB_ICONWARNING; break;
        case MsgIcon::Information: type |= MB_ICONINFORMATION; break;
        case MsgIcon::Question: type |= MB_ICONQUESTION; break;
        case MsgIcon::Error: type |= MB_ICONERROR; break;
    }
    switch (request.buttons) {
        case MsgButtons::Ok: type |= MB_OK; break;
        case MsgButtons::YesNo: type |= MB_YESNO; break;
        case MsgButtons::OkCancel: type |= MB_OKCANCEL; break;
    }
    // default_button counts from zero: 0 keeps the first button, 1 picks the second, and any other
    // value picks the third.
    switch (request.default_button) {
        case 0: break;
        case 1: type |= MB_DEFBUTTON2; break;
        default: type |= MB_DEFBUTTON3; break;
    }
    switch (::MessageBoxW(static_cast<HWND>(request.owner), WideText(request.text).c_str(),
                          WideText(request.caption).c_str(), type)) {
        case IDYES: return MsgResult::Yes;
        case IDNO: return MsgResult::No;
        case IDCANCEL: return MsgResult::Cancel;
        // Any other return reads as Ok, including IDOK and the zero that a failed call gives.
        default: return MsgResult::Ok;
    }
}

}  // namespace platform

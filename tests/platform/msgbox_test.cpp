// The system's message box behind the seam: owner, icon, buttons and the default
// button, answered by a user script the way a user answers it.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include "tests/support/dialog_driver.h"

namespace {

using fixtures::User;
using fixtures::UserScript;

// Each case pairs a button set and a zero-based default index with the label Enter should press
// and the result it gives; for example, YesNo with default 1 must focus "&No" and return No.
TEST(SystemMessageBox, ShowsTheButtonsAndEnterPressesTheDefaultOne) {
    const struct {
        platform::MsgButtons buttons;
        int default_button;
        const char* focused;  // the button Enter presses
        platform::MsgResult result;
    } cases[] = {
        {platform::MsgButtons::YesNo, 0, "&Yes", platform::MsgResult::Yes},
        {platform::MsgButtons::YesNo, 1, "&No", platform::MsgResult::No},
        {platform::MsgButtons::OkCancel, 1, "Cancel", platform::MsgResult::Cancel},
        {platform::MsgButtons::Ok, 0, "OK", platform::MsgResult::Ok},
    };
    for (const auto& c : cases) {
        // The script plays the user while SystemMessageBox blocks: it waits for the box, checks
        // where focus landed and what text is shown, presses Enter, then waits for the box to
        // close.
        UserScript user([&](User& u) {
            HWND box = u.WaitWindow("Question", "#32770");
            HWND button = u.Child(box, "Button", c.focused);
            // Focus can settle a moment after the window appears, so it is polled rather than read
            // once.
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(box) == button; })) << c.focused;
            // The box's child with this ID must show the request's text, so the text reached the
            // box itself.
            EXPECT_EQ(u.Text(::GetDlgItem(box, 0xFFFF)), "Replace it?");
            u.Key(VK_RETURN);
            u.WaitGone("Question");
        });
        platform::MessageBoxRequest request;
        request.text = "Replace it?";
        request.caption = "Question";
        request.icon = platform::MsgIcon::Question;
        request.buttons = c.buttons;
        request.default_button = c.default_button;
        EXPECT_EQ(platform::SystemMessageBox(request), c.result) << c.focused;
        // An empty string back from Finish means the script had nothing to report.
        EXPECT_EQ(user.Finish(), "") << c.focused;
    }
}

}  // namespace

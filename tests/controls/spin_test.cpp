/*
 * Tests drive a TSBSpinEdit and a bare TSBSpinButton on the fixture's real form by sending window
 * messages straight to their handles, then read back the edit's window text, Value() or the layout
 * of child windows. SpinEditTest puts a second edit beside the spin so that focus can really leave
 * it, which is when the spin clamps typed text to its limits. Its helpers wrap keystrokes,
 * characters, clipboard pastes and caret moves. SpinButtonTest counts the pair's up and down click
 * events, and the repeat test lets PumpUntil run the message loop so the buttons' timers can fire.
 */
#include "controls/SBSpin.h"

#include <string>

#include "tests/controls/window_fixture.h"

namespace {

using sctest::FormTest;
using sctest::PumpUntil;
using sctest::RectIn;

class SpinEditTest : public FormTest {
protected:
    // The second edit serves only as a place for focus to go in Leave() and in the focus tests.
    void SetUp() override {
        FormTest::SetUp();
        spin = new TSBSpinEdit(form);
        spin->SetBounds(10, 10, 121, 24);
        spin->SetParent(form);
        other = new vcl::Edit(form);
        other->SetBounds(10, 60, 121, 21);
        other->SetParent(form);
    }
    // A 64-byte buffer is far more than the 11 characters of the longest 32-bit number; longer
    // text would come back cut short.
    std::string Text() const {
        char text[64] = "";
        ::GetWindowTextA(spin->Handle(), text, sizeof text);
        return text;
    }
    // SendMessage runs the window procedure before it returns, so each effect can be checked on
    // the next line; lParam 1 is a repeat count of one.
    void Key(UINT vk) { ::SendMessageA(spin->Handle(), WM_KEYDOWN, vk, 1); }
    // The cast through unsigned char keeps bytes above 127 from becoming negative WPARAM values.
    void Char(char c) { ::SendMessageA(spin->Handle(), WM_CHAR, static_cast<unsigned char>(c), 1); }
    void Type(const std::string& text) {
        for (char c : text) Char(c);
    }
    // Setting the window text skips the character filter, so tests can place text such as "" or
    // "-7" that typing might not produce.
    void Replace(const std::string& text) { ::SetWindowTextA(spin->Handle(), text.c_str()); }
    // Positions past the end of the text put the caret at the end, which holds while the text is
    // shorter than 100 characters.
    void CaretToEnd() { ::SendMessageA(spin->Handle(), EM_SETSEL, 100, 100); }
    // The spin is focused first, so moving focus to the other edit is always a real loss of focus,
    // even if the spin did not have it.
    void Leave() {
        ::SetFocus(spin->Handle());
        ::SetFocus(other->Handle());
    }
    // ASSERT_TRUE inside a void helper returns only from the helper; the calling test runs on.
    // After SetClipboardData the clipboard owns the memory.
    void Paste(const std::string& text) {
        ASSERT_TRUE(::OpenClipboard(form->Handle()));
        ::EmptyClipboard();
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_TEXT, memory);
        ::CloseClipboard();
        ::SendMessageA(spin->Handle(), WM_PASTE, 0, 0);
    }
    HWND UpWnd() { return spin->Button()->UpButton()->Handle(); }

    TSBSpinEdit* spin = nullptr;
    vcl::Edit* other = nullptr;
};

// With no limits, the arrow keys add or subtract one from whatever number the text holds.
TEST_F(SpinEditTest, WithoutLimitsAnyNumberSteps) {
    EXPECT_EQ(Text(), "0");
    Replace("41");
    Key(VK_UP);
    EXPECT_EQ(Text(), "42");
    Replace("-7");
    Key(VK_DOWN);
    EXPECT_EQ(spin->Value(), -8);
    // Stepping up from 2147483647 gives -2147483648.
    spin->SetValue(2147483647);
    Key(VK_UP);  // wraps, no overflow check
    EXPECT_EQ(Text(), "-2147483648");
}

// SetValue clamps at once (15 becomes 10), but typed text stays as typed until focus leaves.
// Pasted letters are not touched on leaving, and Value() reads them as the minimum, 1.
TEST_F(SpinEditTest, LimitsClampWritesAndLeavingButNotLetters) {
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    spin->SetValue(15);
    EXPECT_EQ(Text(), "10");
    ::SetFocus(spin->Handle());
    Replace("");
    Type("15");
    EXPECT_EQ(Text(), "15");
    Leave();
    EXPECT_EQ(Text(), "10");
    ::SetFocus(spin->Handle());
    Replace("");
    Paste("abc");
    Leave();
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(spin->Value(), 1);
}

// With no limits the minimum is 0, so empty text steps up to "1". After SetMinValue(-5), empty
// text reads as -5.
TEST_F(SpinEditTest, EmptyTextReadsAsMinimum) {
    Replace("");
    EXPECT_EQ(spin->Value(), 0);
    Key(VK_UP);
    EXPECT_EQ(Text(), "1");
    spin->SetMinValue(-5);
    Replace("");
    EXPECT_EQ(spin->Value(), -5);
}

// Letters are dropped, while digits, '-' and '+' get in at any position.
TEST_F(SpinEditTest, CharactersAreFiltered) {
    Replace("12");
    CaretToEnd();
    Type("a");
    EXPECT_EQ(Text(), "12");
    Type("3-+");
    EXPECT_EQ(Text(), "123-+");
    ::SendMessageA(spin->Handle(), EM_SETSEL, 0, 0);
    Type("-");
    EXPECT_EQ(Text(), "-123-+");
    Char('\b');
    EXPECT_EQ(Text(), "123-+");  // backspace is a control character: it passes
}

// Read-only refuses every change: both keys, a click on the up button, a paste, and a cut of the
// whole text (selected with 0, -1).
TEST_F(SpinEditTest, ReadOnlyStepsNothingAndRefusesPasteAndCut) {
    Replace("5");
    spin->SetReadOnly(true);
    Key(VK_UP);
    Key(VK_DOWN);
    ::SendMessageA(UpWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(UpWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Text(), "5");
    Paste("7");
    ::SendMessageA(spin->Handle(), EM_SETSEL, 0, -1);
    ::SendMessageA(spin->Handle(), WM_CUT, 0, 0);
    EXPECT_EQ(Text(), "5");
}

// With the editor disabled, typing, backspace and pasting change nothing, but the key and the
// button still step: 5 to 6 to 7.
TEST_F(SpinEditTest, DisabledEditorRefusesTypingButSteps) {
    Replace("5");
    CaretToEnd();
    spin->SetEditorEnabled(false);
    Type("9");
    Char('\b');
    EXPECT_EQ(Text(), "5");
    Paste("7");
    EXPECT_EQ(Text(), "5");
    Key(VK_UP);
    EXPECT_EQ(Text(), "6");
    ::SendMessageA(UpWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(UpWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Text(), "7");
}

// The pair is 15 pixels wide and stands 5 pixels in from the right edge. For the fixture's width
// of 121, its left edge is at 101. Its height is the edit's height minus 5.
TEST_F(SpinEditTest, ButtonsSitInsideTheRightEdge) {
    RECT edit = RectIn(spin->Handle());
    RECT pair = RectIn(spin->Button()->Handle());
    int width = edit.right - edit.left, height = edit.bottom - edit.top;
    EXPECT_EQ(pair.left, width - 15 - 5);
    EXPECT_EQ(pair.top, 0);
    EXPECT_EQ(pair.right - pair.left, 15);
    EXPECT_EQ(pair.bottom - pair.top, height - 5);
    // The edit's formatting rectangle must end about 2 pixels left of the buttons. EM_SETRECT is
    // honoured only by multiline edit controls, which is why the style is checked too.
    RECT format;
    ::SendMessageA(spin->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    RECT client;
    ::GetClientRect(spin->Handle(), &client);
    // The EDIT control insets what it is given by a pixel for its client edge.
    EXPECT_LE(format.right, client.right - 15 - 2);
    EXPECT_GE(format.right, client.right - 15 - 2 - 1);
    EXPECT_TRUE(::GetWindowLongPtrA(spin->Handle(), GWL_STYLE) & ES_MULTILINE);
}

// The expected minimum height is the control font's height, plus a quarter of the smaller of the
// system and control font heights, plus four border widths, plus 2. For example, heights of 13 and
// 16 with a 1-pixel border give 13 + 3 + 4 + 2 = 22.
TEST_F(SpinEditTest, HeightIsRaisedToTheMinimum) {
    HDC dc = ::GetDC(nullptr);
    TEXTMETRICA system{}, font{};
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
    ::GetTextMetricsA(dc, &system);
    ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(spin->Handle(), WM_GETFONT, 0, 0)));
    ::GetTextMetricsA(dc, &font);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    int minimum =
        font.tmHeight + std::min(system.tmHeight, font.tmHeight) / 4 + 4 * ::GetSystemMetrics(SM_CYBORDER) + 2;

    // Heights below the minimum are raised to it; heights at or above it are kept as asked.
    struct Case { int asked, expected; } cases[] = {{5, minimum}, {minimum - 1, minimum}, {minimum, minimum}, {40, 40}};
    for (const Case& c : cases) {
        spin->SetBounds(10, 10, 121, c.asked);
        RECT r = RectIn(spin->Handle());
        EXPECT_EQ(r.bottom - r.top, c.expected) << "asked " << c.asked;
        EXPECT_EQ(RectIn(spin->Button()->Handle()).bottom - RectIn(spin->Button()->Handle()).top, c.expected - 5);
    }
}

// Pressing a button captures the mouse. No step comes in the first 300 ms, the first step comes
// later, and three more then take at least 250 ms, which leaves slack under the expected 300.
TEST_F(SpinEditTest, HoldingAButtonRepeatsAfter400ThenEvery100Ms) {
    Replace("0");
    ::SendMessageA(UpWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(::GetCapture(), UpWnd());
    // A condition that never holds simply pumps messages for the full time, so any pending timer
    // gets to fire.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(spin->Value(), 0);  // nothing before 400 ms
    DWORD start = ::GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return spin->Value() >= 1; }, 1000));
    ASSERT_TRUE(PumpUntil([&] { return spin->Value() >= 4; }, 1500));
    EXPECT_GE(::GetTickCount() - start, 250u);  // three more steps take about 300 ms
    ::SendMessageA(UpWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    int released = spin->Value();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(spin->Value(), released);  // the release stopped the repeat

    // A press and release at once must step exactly once. A release at (200, 200) lies outside the
    // down button, so it counts as no click.
    Replace("0");
    ::SendMessageA(UpWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(UpWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Text(), "1");  // a short click steps once
    ::SendMessageA(spin->Button()->DownButton()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(spin->Button()->DownButton()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    EXPECT_EQ(Text(), "1");  // released away from the button: no click
}

// Gaining focus selects all four characters. With AutoSelect off, the collapsed caret placed at 2
// stays collapsed.
TEST_F(SpinEditTest, EnteringSelectsAllUnlessAutoSelectIsOff) {
    Replace("1234");
    ::SetFocus(spin->Handle());
    DWORD start = 0, end = 0;
    ::SendMessageA(spin->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    ::SetFocus(other->Handle());
    spin->SetAutoSelect(false);
    ::SendMessageA(spin->Handle(), EM_SETSEL, 2, 2);
    ::SetFocus(spin->Handle());
    ::SendMessageA(spin->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end - start, 0u);
}

// Clicking a button moves focus from the other edit onto the spin's edit.
TEST_F(SpinEditTest, PressingAButtonFocusesTheEdit) {
    ::SetFocus(other->Handle());
    ::SendMessageA(UpWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(UpWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(::GetFocus(), spin->Handle());
}

// Each button must have a bitmap 9 pixels wide that holds one glyph.
TEST_F(SpinEditTest, DefaultGlyphsComeFromTheModule) {
    for (TTimerSpeedButton* button : {spin->Button()->UpButton(), spin->Button()->DownButton()}) {
        BITMAP bm{};
        ASSERT_NE(button->Glyph(), nullptr);
        ASSERT_TRUE(::GetObjectA(button->Glyph(), sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, 9);
        EXPECT_EQ(button->NumGlyphs(), 1);
    }
}

class SpinButtonTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        pair = new TSBSpinButton(form);
        pair->SetParent(form);
        // The up handler also checks that the sender passed in is the pair itself.
        pair->OnUpClick = [this](TSBSpinButton* sender) {
            EXPECT_EQ(sender, pair);
            ++ups;
        };
        pair->OnDownClick = [this](TSBSpinButton*) { ++downs; };
    }
    TSBSpinButton* pair = nullptr;
    int ups = 0, downs = 0;
};

// The default size is 20 by 25, and widths under 15 are raised to 15 (10 becomes 15). The up half
// is half the height, rounded down (25 gives 12). The down half starts one pixel above that end
// (11) and fills the rest (25 - 11 = 14); a height of 7 gives 3, 2 and 5.
TEST_F(SpinButtonTest, HalvesOverlapByOnePixel) {
    EXPECT_EQ(pair->Width(), 20);
    EXPECT_EQ(pair->Height(), 25);
    struct Case { int width, height, pair_width, up_height, down_top, down_height; } cases[] = {
        {20, 25, 20, 12, 11, 14}, {10, 25, 15, 12, 11, 14}, {15, 20, 15, 10, 9, 11}, {16, 7, 16, 3, 2, 5}};
    for (const Case& c : cases) {
        pair->SetBounds(100, 50, c.width, c.height);
        RECT p = RectIn(pair->Handle()), up = RectIn(pair->UpButton()->Handle()),
             down = RectIn(pair->DownButton()->Handle());
        EXPECT_EQ(p.right - p.left, c.pair_width) << c.width << "x" << c.height;
        EXPECT_EQ(up.top, 0);
        EXPECT_EQ(up.right - up.left, c.pair_width);
        EXPECT_EQ(up.bottom - up.top, c.up_height) << c.width << "x" << c.height;
        EXPECT_EQ(down.top, c.down_top) << c.width << "x" << c.height;
        EXPECT_EQ(down.bottom - down.top, c.down_height) << c.width << "x" << c.height;
    }
}

// With a tab stop, focus marks the up button. An arrow key both moves the mark and clicks that
// button, and space clicks the marked one. WM_GETDLGCODE asks for arrows, so dialog navigation
// leaves them to the pair. Focus moving elsewhere clears the mark.
TEST_F(SpinButtonTest, KeysMoveTheFocusMarkAndClick) {
    pair->SetTabStop(true);
    ::SetFocus(pair->Handle());
    EXPECT_EQ(pair->FocusedButton(), pair->UpButton());
    EXPECT_TRUE(pair->UpButton()->FocusRect());
    ::SendMessageA(pair->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(pair->FocusedButton(), pair->DownButton());
    EXPECT_TRUE(pair->DownButton()->FocusRect());
    EXPECT_FALSE(pair->UpButton()->FocusRect());
    EXPECT_EQ(downs, 1);
    ::SendMessageA(pair->Handle(), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(downs, 2);
    ::SendMessageA(pair->Handle(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(pair->FocusedButton(), pair->UpButton());
    EXPECT_EQ(::SendMessageA(pair->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    auto* edit = new vcl::Edit(form);
    edit->SetParent(form);
    ::SetFocus(edit->Handle());
    EXPECT_FALSE(pair->UpButton()->FocusRect());
}

// Without a tab stop, a click still fires, but the focus mark does not follow it.
TEST_F(SpinButtonTest, WithoutTabStopTheMarkStays) {
    ::SendMessageA(pair->DownButton()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(pair->DownButton()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(pair->FocusedButton(), pair->UpButton());
}

// The pair must drop its pointer when the control it points at is destroyed.
TEST_F(SpinButtonTest, RemovedFocusControlIsForgotten) {
    auto* edit = new vcl::Edit(form);
    edit->SetParent(form);
    pair->SetFocusControl(edit);
    delete edit;
    EXPECT_EQ(pair->FocusControl(), nullptr);
}

}  // namespace

/*
 * A numeric edit field with an embedded spin control of two stacked auto-repeating buttons. A
 * press starts a timer that repeats the button's click while it stays pressed. The spin control
 * forwards each click to the edit's UpClick or DownClick, which steps the value by the increment
 * and clamps it with CheckValue. Pressing a button moves keyboard focus to the linked edit when it
 * can take it, and losing focus clamps a typed value.
 */
#include "controls/SBSpin.h"

#include <algorithm>
#include <cstdint>

#include "platform/scope_exit.h"
#include "vcl/convert.h"
#include "vcl/gdi.h"

namespace {

// The first repeat comes after a 400 ms hold, then one every 100 ms.
constexpr int kInitialRepeatMs = 400;
constexpr int kRepeatMs = 100;

wchar_t DecimalSeparator() {
    // The buffer starts as "." so a failed locale query still leaves a separator; only the first
    // character is used.
    wchar_t text[4] = L".";
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 4);
    return text[0];
}

bool LeftButtonDownOn(HWND wnd) {
    // The high bit of GetKeyState means the button is down now; the cursor must also be over this
    // window.
    if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) return false;
    POINT p;
    ::GetCursorPos(&p);
    return ::WindowFromPoint(p) == wnd;
}

int FontHeight(HDC dc, HGDIOBJ font) {
    const vcl::SelectedObject selected(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

}  // namespace

// ---- TTimerSpeedButton

TTimerSpeedButton::TTimerSpeedButton(vcl::Component* owner) : vcl::SpeedButton(owner) {}

void TTimerSpeedButton::SetFocusRect(bool on) {
    focus_rect_ = on;
    Invalidate();
}

void TTimerSpeedButton::MouseDown(int x, int y) {
    vcl::SpeedButton::MouseDown(x, y);
    if (!allow_timer_) return;
    // The timer is created on the first press and reused after that.
    if (!repeat_timer_) {
        repeat_timer_ = new vcl::Timer(this);
        repeat_timer_->SetEnabled(false);
        repeat_timer_->OnTimer = [this](vcl::Timer*) { TimerExpired(); };
    }
    // Each press restarts at the long delay; the first expiry switches to the short one.
    repeat_timer_->SetInterval(kInitialRepeatMs);
    repeat_timer_->SetEnabled(true);
}

void TTimerSpeedButton::MouseUp(int x, int y) {
    vcl::SpeedButton::MouseUp(x, y);
    if (repeat_timer_) repeat_timer_->SetEnabled(false);
}

void TTimerSpeedButton::TimerExpired() {
    repeat_timer_->SetInterval(kRepeatMs);
    // Repeats only while the button looks pressed and still holds the mouse capture.
    if (Pressed() && ::GetCapture() == Handle()) {
        // A click that fails stops the repeat.
        platform::ScopeExit stopRepeat([&] { repeat_timer_->SetEnabled(false); });
        Click();
        // After a normal click the timer keeps running for the next repeat.
        stopRepeat.Dismiss();
    }
}

void TTimerSpeedButton::Paint(HDC dc) {
    PaintFace(dc);
    if (!focus_rect_) return;
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::InflateRect(&r, -3, -3);
    if (Pressed()) ::OffsetRect(&r, 1, 1);
    ::DrawFocusRect(dc, &r);
}

// ---- TSBSpinButton

TSBSpinButton::TSBSpinButton(vcl::Component* owner) : vcl::Control(owner) {
    // SetFocusBtn does nothing unless the control is a tab stop, so the focused-button tracking
    // stays idle by default.
    SetTabStop(false);
    up_ = CreateButton();
    down_ = CreateButton();
    up_->OnClick = [this](vcl::Control*) {
        if (OnUpClick) OnUpClick(this);
    };
    down_->OnClick = [this](vcl::Control*) {
        if (OnDownClick) OnDownClick(this);
    };
    // A null bitmap loads the built-in "SpinUp"/"SpinDown" resources.
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    SetBounds(0, 0, 20, 25);
    // focused_ must never be null: WndProc and SetFocusBtn use it without checking.
    focused_ = up_;
}

TTimerSpeedButton* TSBSpinButton::CreateButton() {
    auto* button = new TTimerSpeedButton(this);
    button->SetAllowTimer(true);
    button->SetVisible(true);
    button->SetEnabled(true);
    button->SetParent(this);
    button->OnMouseDown = [this, button](vcl::SpeedButton*, int, int) { ButtonMouseDown(button); };
    return button;
}

void TSBSpinButton::CreateParams(vcl::CreateParams& params) {
    params.class_name = vcl::OwnWindowClass();
}

void TSBSpinButton::SetGlyph(TTimerSpeedButton* button, HBITMAP bitmap, const char* resource) {
    if (bitmap) {
        button->SetGlyph(bitmap);
        return;
    }
    // Only the resource path sets a glyph count of one; a bitmap passed in keeps the button's
    // current count.
    const vcl::GdiObject<HBITMAP> loaded(vcl::LoadModuleBitmap(resource));
    button->SetGlyph(loaded);
    button->SetNumGlyphs(1);
    button->Invalidate();
}

void TSBSpinButton::SetUpGlyph(HBITMAP bitmap) { SetGlyph(up_, bitmap, "SpinUp"); }
void TSBSpinButton::SetDownGlyph(HBITMAP bitmap) { SetGlyph(down_, bitmap, "SpinDown"); }

void TSBSpinButton::SetFocusControl(vcl::Control* control) {
    // Dropping the old registration and taking a free notification on the new control lets
    // Notification clear the pointer if that control is destroyed.
    if (focus_control_) focus_control_->RemoveFreeNotification(this);
    focus_control_ = control;
    if (control) control->FreeNotification(this);
}

void TSBSpinButton::Notification(vcl::Component* component, vcl::Operation operation) {
    vcl::Control::Notification(component, operation);
    if (operation == vcl::Operation::Remove && component == focus_control_) focus_control_ = nullptr;
}

void TSBSpinButton::SetBounds(int left, int top, int width, int height) {
    vcl::Control::SetBounds(left, top, std::max(width, 15), height);
    AdjustButtonSize();
}

void TSBSpinButton::Resize() { AdjustButtonSize(); }

void TSBSpinButton::Loaded() {
    vcl::Control::Loaded();
    AdjustButtonSize();
}

void TSBSpinButton::AdjustButtonSize() {
    // Sizing is deferred while loading; Loaded runs it once the stored bounds are in place.
    if (!up_ || !down_ || Loading()) return;
    int width = Width(), height = Height();
    up_->SetBounds(0, 0, width, height / 2);
    // With a height of 25, the up button is 12 high and the down button starts at 11 with a height
    // of 14, so the two share one border line.
    down_->SetBounds(0, up_->Height() - 1, width, height - up_->Height() + 1);
}

void TSBSpinButton::SetFocusBtn(TTimerSpeedButton* button) {
    if (!TabStop() || !CanFocus() || button == focused_) return;
    focused_->SetFocusRect(false);
    focused_ = button;
    if (Focused()) focused_->SetFocusRect(true);
    focused_->Invalidate();
}

void TSBSpinButton::ButtonMouseDown(TTimerSpeedButton* button) {
    SetFocusBtn(button);
    // Focus goes to the linked control so the caret stays in the field; the spin control takes
    // focus only when there is none.
    if (focus_control_ && focus_control_->TabStop() && focus_control_->CanFocus() && !focus_control_->Focused())
        focus_control_->SetFocus();
    else if (TabStop() && !Focused() && CanFocus())
        SetFocus();
}

LRESULT TSBSpinButton::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_GETDLGCODE:
            // This makes arrow keys arrive as WM_KEYDOWN instead of moving dialog focus.
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused_->SetFocusRect(msg == WM_SETFOCUS);
            break;
        case WM_KEYDOWN:
            // Space clicks the focused button. An arrow selects its button, moves the focus
            // rectangle there and clicks it; the message still goes on to the base class.
            if (wparam == VK_SPACE) {
                focused_->Click();
            } else if (wparam == VK_UP || wparam == VK_DOWN) {
                TTimerSpeedButton* button = wparam == VK_UP ? up_ : down_;
                SetFocusBtn(button);
                button->Click();
            }
            break;
        default:
            break;
    }
    return vcl::Control::WndProc(msg, wparam, lparam);
}

// ---- TSBSpinEdit

TSBSpinEdit::TSBSpinEdit(vcl::Component* owner) : vcl::Edit(owner) {
    button_ = new TSBSpinButton(this);
    button_->SetBounds(0, 0, 15, 17);
    button_->SetVisible(true);
    button_->SetParent(this);
    // Linking to this edit keeps the keyboard focus in the field when a spin button is pressed.
    button_->SetFocusControl(this);
    button_->OnUpClick = [this](TSBSpinButton*) { UpClick(); };
    button_->OnDownClick = [this](TSBSpinButton*) { DownClick(); };
    SetText("0");
}

void TSBSpinEdit::CreateParams(vcl::CreateParams& params) {
    vcl::Edit::CreateParams(params);
    // EM_SETRECTNP is honoured only by multi-line edits; WS_CLIPCHILDREN keeps the edit's painting
    // off the button.
    params.style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TSBSpinEdit::CreateWnd() {
    vcl::Edit::CreateWnd();
    // The edit rectangle needs a window handle, so it is set again once the window exists.
    SetEditRect();
}

void TSBSpinEdit::SetEditRect() {
    if (!HandleAllocated()) return;
    // The text area stops 2 pixels short of the button, so typed text does not run under it.
    RECT r{0, 0, ClientWidth() - button_->Width() - 2, ClientHeight() + 1};
    ::SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

int TSBSpinEdit::GetMinHeight() {
    const vcl::WindowDC dc;
    const int system = FontHeight(dc, ::GetStockObject(SYSTEM_FONT));
    const int font = FontHeight(dc, GetFont().Handle());
    // Font height plus a quarter of the smaller of the system and field fonts, four border heights
    // and 2; a 16-pixel font with 1-pixel borders gives 26.
    return font + std::min(system, font) / 4 + 4 * ::GetSystemMetrics(SM_CYBORDER) + 2;
}

void TSBSpinEdit::Resize() {
    int min_height = GetMinHeight();
    if (Height() < min_height) {
        SetBounds(Left(), Top(), Width(), min_height);
        return;
    }
    // New-style controls with the 3-D look: the client edge takes two pixels a side.
    button_->SetBounds(Width() - button_->Width() - 5, 0, button_->Width(), Height() - 5);
    SetEditRect();
}

int TSBSpinEdit::Value() const {
    int value = 0;
    // Text that is not an integer, such as "", "abc" or "12.5", reads as the minimum.
    return vcl::TryStrToInt(Text(), value) ? value : min_value_;
}

void TSBSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

int TSBSpinEdit::CheckValue(int value) const {
    // Equal bounds mean no limit at all.
    if (min_value_ == max_value_) return value;
    // With a range of 1 to 10, 15 becomes 10 and -3 becomes 1.
    return value < min_value_ ? min_value_ : value > max_value_ ? max_value_ : value;
}

void TSBSpinEdit::UpClick() {
    // A read-only field beeps and keeps its value.
    if (ReadOnly()) {
        ::MessageBeep(0);
        return;
    }
    // Stepping past the 32-bit range wraps around.
    SetValue(static_cast<int>(static_cast<uint32_t>(Value()) + static_cast<uint32_t>(increment_)));
}

void TSBSpinEdit::DownClick() {
    if (ReadOnly()) {
        ::MessageBeep(0);
        return;
    }
    SetValue(static_cast<int>(static_cast<uint32_t>(Value()) - static_cast<uint32_t>(increment_)));
}

bool TSBSpinEdit::IsValidChar(wchar_t key) const {
    // Digits, signs, the locale's decimal separator and control characters below 32 pass.
    bool valid = (key >= L'0' && key <= L'9') || key == L'+' || key == L'-' || key == DecimalSeparator() || key < 32;
    // With typing disabled, every printable character and backspace are refused, leaving only the
    // other control characters.
    if (!editor_enabled_ && (key >= 32 || key == L'\b')) valid = false;
    return valid;
}

LRESULT TSBSpinEdit::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        // The multi-line edit under this one claims every key, Tab, Enter and Escape
        // included, and answers Escape by closing its parent window (the group or
        // page around it). Those keys belong to the dialog manager, as in a
        // one-line field.
        case WM_GETDLGCODE:
            return vcl::Edit::WndProc(msg, wparam, lparam) & ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE) return 0;
            // An arrow steps the value and still reaches the edit.
            if (wparam == VK_UP) UpClick();
            else if (wparam == VK_DOWN) DownClick();
            break;
        case WM_CHAR:
            // One line, as the field shows: no tab, line break or escape character.
            if (wparam == '\t' || wparam == '\r' || wparam == '\n' || wparam == VK_ESCAPE) return 0;
            if (!IsValidChar(static_cast<wchar_t>(wparam))) {
                ::MessageBeep(0);
                return 0;
            }
            break;
        case WM_PASTE:
        case WM_CUT:
            // Paste and cut bypass the WM_CHAR filter, so they are blocked whenever typing is off
            // or the field is read-only.
            if (!editor_enabled_ || ReadOnly()) return 0;
            break;
        default:
            break;
    }
    return vcl::Edit::WndProc(msg, wparam, lparam);
}

void TSBSpinEdit::DoEnter() {
    // Entering by a mouse click keeps the click's caret position instead of selecting all.
    if (AutoSelect() && !LeftButtonDownOn(Handle())) SelectAll();
}

void TSBSpinEdit::DoExit() {
    int value = Value();
    // Only an out-of-range number is rewritten. Unparsable text reads as the minimum, which passes
    // CheckValue unchanged, so that text stays as typed.
    if (CheckValue(value) != value) SetValue(value);
}

/*
 * Builds the progress dialog's window and passes BusyDialog's state into it. BusyDialog keeps the
 * caption, lines, range and position itself and creates its BusyForm lazily on the first Show.
 * After that, each setter updates the matching control, and Refresh copies all of them at once.
 * The form holds an animation, two message lines that lose their middle to an ellipsis, a progress
 * bar, and a Cancel button tied to an Escape action. The animation uses shell32's file-copy AVI
 * through SysAnimate32 when a usable one is present, and otherwise paints a flying sheet on a
 * timer.
 */
#include "vcl/busydlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"

namespace vcl {

namespace {

constexpr WORD kFileCopyAvi = 161;  // shell32's file-copy animation
constexpr UINT_PTR kFrameTimer = 1;
// At 24 frames of 50 ms, one flight takes 1.2 s before the sheet starts over.
constexpr UINT kFrameMs = 50;
constexpr int kFrames = 24;  // one flight of the sheet
// A resource with fewer frames than this counts as a still picture.
constexpr DWORD kMinSystemFrames = 8;

HMODULE Shell() { return ::GetModuleHandleW(L"shell32.dll"); }

// Some systems carry a still picture of a few frames under the animation's id
// (Wine: a caption on a blank frame); that one is no animation.
bool SystemAnimationPresent() {
    HMODULE shell = Shell();
    HRSRC found = shell ? ::FindResourceW(shell, MAKEINTRESOURCEW(kFileCopyAvi), L"AVI") : nullptr;
    const auto* avi = found ? static_cast<const char*>(::LockResource(::LoadResource(shell, found))) : nullptr;
    // 52 bytes cover every read below, the last one being four bytes at offset 48.
    if (!avi || ::SizeofResource(shell, found) < 52) return false;
    // RIFF 'AVI ' LIST 'hdrl' 'avih': the main header, whose fifth field counts the frames.
    if (std::memcmp(avi, "RIFF", 4) || std::memcmp(avi + 8, "AVI LIST", 8) || std::memcmp(avi + 20, "hdrlavih", 8))
        return false;
    DWORD frames;
    // memcpy reads the count whatever the alignment of the resource bytes.
    std::memcpy(&frames, avi + 48, sizeof frames);
    return frames >= kMinSystemFrames;
}

// The system's file-copy animation where shell32 carries it; where it does not, a
// sheet flying from one folder to another, drawn here.
class CopyAnimation : public Control {
public:
    explicit CopyAnimation(Component* owner) : Control(owner) { SetBounds(0, 0, 272, 60); }

    void Play() {
        if (!HandleAllocated()) return;
        // ACM_PLAY with -1 repeats without end, and the range 0 to 0xFFFF runs from the first
        // frame to the last.
        if (drawn_) ::SetTimer(Handle(), kFrameTimer, kFrameMs, nullptr);
        else ::SendMessageW(Handle(), ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    }

    void Stop() {
        if (!HandleAllocated()) return;
        if (drawn_) ::KillTimer(Handle(), kFrameTimer);
        else ::SendMessageW(Handle(), ACM_STOP, 0, 0);
    }

protected:
    void CreateParams(vcl::CreateParams& params) override {
        // This is decided when the window is created, so Play, Stop and WndProc later follow the
        // same branch; CreateWnd may still switch to drawing.
        drawn_ = !SystemAnimationPresent();
        params.class_name = drawn_ ? OwnWindowClass() : "SysAnimate32";
        params.style = drawn_ ? 0 : ACS_CENTER | ACS_TRANSPARENT;
    }

    void CreateWnd() override {
        Control::CreateWnd();
        // ACM_OPENW takes the module in wParam and the resource id in lParam, and returns zero
        // when it cannot open the animation.
        if (!drawn_ && !::SendMessageW(Handle(), ACM_OPENW, reinterpret_cast<WPARAM>(Shell()),
                                       reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(kFileCopyAvi))))
            drawn_ = true;  // present but unreadable: ours instead
    }

    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
        // The common control paints and times its own animation.
        if (!drawn_) return Control::WndProc(msg, wparam, lparam);
        switch (msg) {
            case WM_TIMER:
                if (wparam != kFrameTimer) break;
                // Frame 23 wraps to 0, so the sheet jumps back to the left folder.
                frame_ = (frame_ + 1) % kFrames;
                Invalidate();
                return 0;
            case WM_ERASEBKGND:
                // Paint fills the whole client area itself, so skipping the erase avoids a blank
                // flash.
                return 1;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(Handle(), &ps);
                Paint(dc);
                ::EndPaint(Handle(), &ps);
                return 0;
            }
            default:
                break;
        }
        return Control::WndProc(msg, wparam, lparam);
    }

private:
    // Off screen first, so the moving sheet never flickers.
    void Paint(HDC target) {
        RECT client;
        ::GetClientRect(Handle(), &client);
        const int width = client.right, height = client.bottom;
        HDC dc = ::CreateCompatibleDC(target);
        HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
        HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        // With the default 272x60 client, unit is 30, base is 50, and the folders stand at x 34
        // and 238.
        const int unit = height / 2;  // a folder's height
        const int base = height - height / 6;
        DrawFolder(dc, width / 8, base, unit);
        DrawFolder(dc, width - width / 8, base, unit);
        // Dividing by kFrames - 1 puts the last frame exactly on the right folder: frame 0 gives x
        // 34, and frame 23 gives 34 + 204 = 238.
        const double t = static_cast<double>(frame_) / (kFrames - 1);
        const int x = width / 8 + static_cast<int>((width - 2 * (width / 8)) * t);
        // The sine arc lifts the sheet most halfway across, by up to 60 * 0.45 = 27 pixels above y
        // 35.
        const int y = base - unit / 2 - static_cast<int>(std::sin(t * 3.14159265358979) * height * 0.45);
        DrawSheet(dc, x, y, unit);
        ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        ::SelectObject(dc, old_bitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }

    // A folder standing on base, centred at x.
    static void DrawFolder(HDC dc, int x, int base, int unit) {
        // For unit 30 the body is 45 wide; the tab is its left third, rises 6 pixels above it, and
        // overlaps it by one pixel so no gap shows.
        const int w = unit * 3 / 2, tab = unit / 5;
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(150, 110, 20));
        HBRUSH brush = ::CreateSolidBrush(RGB(240, 200, 80));
        HGDIOBJ old_pen = ::SelectObject(dc, pen), old_brush = ::SelectObject(dc, brush);
        ::Rectangle(dc, x - w / 2, base - unit - tab, x - w / 2 + w / 3, base - unit + 1);
        ::Rectangle(dc, x - w / 2, base - unit, x + w / 2, base);
        ::SelectObject(dc, old_pen);
        ::SelectObject(dc, old_brush);
        ::DeleteObject(pen);
        ::DeleteObject(brush);
    }

    // A written sheet centred at x, y.
    static void DrawSheet(HDC dc, int x, int y, int unit) {
        // For unit 30 the sheet is 18x24, with three lines at fifths of its height, each inset by
        // a fifth of its width on both sides.
        const int w = unit * 3 / 5, h = unit * 4 / 5;
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(90, 90, 90));
        HGDIOBJ old_pen = ::SelectObject(dc, pen);
        HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
        ::Rectangle(dc, x - w / 2, y - h / 2, x + w / 2, y + h / 2);
        for (int line = 1; line <= 3; ++line) {
            const int ly = y - h / 2 + line * h / 5;
            ::MoveToEx(dc, x - w / 2 + w / 5, ly, nullptr);
            ::LineTo(dc, x + w / 2 - w / 5, ly);
        }
        ::SelectObject(dc, old_pen);
        ::SelectObject(dc, old_brush);
        ::DeleteObject(pen);
    }

    bool drawn_ = false;
    int frame_ = 0;
};

// A message line: a long file name loses its middle, not its end.
class MessageLine : public Label {
public:
    // Auto-size stays off so the label keeps the fixed width that the path ellipsis trims to.
    explicit MessageLine(Component* owner) : Label(owner) { SetAutoSize(false); }

protected:
    void CreateParams(vcl::CreateParams& params) override {
        Label::CreateParams(params);
        params.style |= SS_PATHELLIPSIS;
    }
};

}  // namespace

// The dialog's window, owned by the owning form's window and above every other.
class BusyForm : public Form {
public:
    // The dialog component owns the form, so the form is freed with the dialog.
    explicit BusyForm(BusyDialog* dialog) : Form(dialog), dialog_(dialog) {
        SetBorderStyle(BorderStyle::Dialog);
        SetBorderIcons(0);
        SetClientSize(360, 164);
        FormLoader load(*this);
        animation_ = load.Add<CopyAnimation>("Animation", [&](CopyAnimation& a) {
            a.SetBounds(44, 8, 272, 60);
            a.SetParent(this);
        });
        line1 = load.Add<MessageLine>("Line1", [&](MessageLine& l) {
            l.SetBounds(12, 76, 336, 14);
            l.SetParent(this);
        });
        line2 = load.Add<MessageLine>("Line2", [&](MessageLine& l) {
            l.SetBounds(12, 94, 336, 14);
            l.SetParent(this);
        });
        bar = load.Add<ProgressBar>("ProgressBar", [&](ProgressBar& b) {
            b.SetBounds(12, 114, 336, 16);
            b.SetParent(this);
        });
        // The button gets its action through load.Reference rather than at once.
        auto* actions = load.Add<ActionList>("Actions", [](ActionList&) {});
        auto* cancel_action = load.AddNested<Action>(actions, "CancelAction", [&](Action& a) {
            a.SetCaption("Cancel");
            // VK_ESCAPE with no modifier bits is plain Escape as a ShortCut.
            a.SetShortCut(VK_ESCAPE);
            a.OnExecute = [this](Action*) { Cancel(); };
        });
        auto* cancel = load.Add<Button>("CancelBtn", [&](Button& b) {
            b.SetBounds(273, 136, 75, 23);
            b.SetParent(this);
        });
        load.Reference([=] { cancel->SetAction(cancel_action); });
        load.Finish();
        // Closing is the program's business; a user closing the window cancels.
        OnCloseQuery = [this](Form*, bool& can_close) {
            can_close = false;
            Cancel();
        };
    }

    void ShowOver(HWND owner) {
        // The owner is recorded before Show, so a window created now gets it through CreateParams,
        // and an existing window is re-owned.
        SetOwnerWindow(owner);
        PlaceOver(owner);
        Show();
        ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::UpdateWindow(Handle());
        // Play does nothing without a handle, so it comes after Show.
        animation_->Play();
    }

    void Hide() {
        // The window is hidden, not destroyed, so a later Show plays the animation again.
        animation_->Stop();
        SetVisible(false);
    }

    void Refresh() {
        SetText(dialog_->caption_);
        line1->SetText(dialog_->line1_);
        line2->SetText(dialog_->line2_);
        bar->SetMax(dialog_->max_);
        bar->SetPosition(dialog_->position_);
    }

    MessageLine* line1;
    MessageLine* line2;
    ProgressBar* bar;

protected:
    void CreateParams(vcl::CreateParams& params) override {
        Form::CreateParams(params);
        // A top-level window owned by another stays above its owner.
        params.owner = owner_wnd_;
        params.ex_style |= WS_EX_TOPMOST;
    }

private:
    void Cancel() {
        if (!dialog_->OnCancel) return;
        auto handler = dialog_->OnCancel;  // survives the handler freeing the dialog
        handler(dialog_);
    }

    void SetOwnerWindow(HWND owner) {
        owner_wnd_ = owner;
        // On a top-level window, GWLP_HWNDPARENT sets the owner.
        if (HandleAllocated()) ::SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    }

    // Centred on the owner's window; on the screen when there is none to see.
    void PlaceOver(HWND owner) {
        RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        // A hidden or minimised owner leaves the whole screen as the area to centre on.
        if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &area);
        SetBounds((area.left + area.right - Width()) / 2, (area.top + area.bottom - Height()) / 2, Width(), Height());
    }

    BusyDialog* dialog_;
    CopyAnimation* animation_;
    HWND owner_wnd_ = nullptr;
};

BusyDialog::BusyDialog(Component* owner) : Component(owner) {}

// The window goes with the owned components.
BusyDialog::~BusyDialog() = default;

void BusyDialog::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (form_) form_->SetText(caption_);
}

void BusyDialog::SetLine1(const std::string& text) {
    if (text == line1_) return;  // set on every chunk of a long run
    line1_ = text;
    if (form_) form_->line1->SetText(line1_);
}

void BusyDialog::SetLine2(const std::string& text) {
    line2_ = text;
    if (form_) form_->line2->SetText(line2_);
}

void BusyDialog::SetMax(std::int64_t max) {
    // Position is pulled down with the maximum, so it stays within 0..Max; a negative maximum
    // becomes 0.
    max_ = max < 0 ? 0 : max;
    if (position_ > max_) position_ = max_;
    if (form_) form_->bar->SetMax(max_);
}

void BusyDialog::SetPosition(std::int64_t position) {
    // With Max 100, -5 becomes 0 and 150 becomes 100.
    position_ = position < 0 ? 0 : position > max_ ? max_ : position;
    if (form_) form_->bar->SetPosition(position_);
}

void BusyDialog::Advance(std::int64_t done, const std::string& line1) {
    constexpr DWORD kShowEveryMs = 100, kPumpEveryMs = 20;
    SetLine1(line1);
    // This is worked out before position_ moves, so it is true only on the step that crosses Max,
    // and the full bar then shows even within 100 ms of the last repaint.
    const bool reached_end = position_ < max_ && position_ + done >= max_;
    // position_ is set directly rather than through SetPosition, so the bar is not repainted on
    // every step.
    position_ = std::clamp<std::int64_t>(position_ + done, 0, max_);
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction of tick counts stays correct when GetTickCount wraps around.
    if (now - shown_step_at_ >= kShowEveryMs || reached_end) {
        if (form_) form_->bar->SetPosition(position_);
        shown_step_at_ = now;
    }
    if (now - pumped_at_ >= kPumpEveryMs) {
        ProcessMessages();
        // The tick is read again after the messages are handled, so the next interval counts from
        // the end of handling them.
        pumped_at_ = ::GetTickCount();
    }
}

// The window of the form this dialog belongs to: the top-level one, also when the
// form lives inside another program's window.
HWND BusyDialog::OwnerWindow() const {
    for (Component* c = Owner(); c; c = c->Owner())
        if (auto* form = dynamic_cast<Form*>(c)) return form->HandleAllocated() ? ::GetAncestor(form->Handle(), GA_ROOT) : nullptr;
    return nullptr;
}

void BusyDialog::Show() {
    if (!form_) form_ = new BusyForm(this);
    // Refreshing first makes the window appear with the current text rather than the text of an
    // earlier run.
    Update();
    // A second Show only refreshes and handles messages; shown_at_ keeps the time of the first
    // appearance.
    if (!Showing()) {
        form_->ShowOver(OwnerWindow());
        shown_at_ = ::GetTickCount();
    }
    ProcessMessages();
}

void BusyDialog::Close() {
    // Showing is checked again after each wait. With MinDisplayMs 1000 and 300 ms shown, the wait
    // lasts up to 700 ms, or less if input arrives.
    while (Showing()) {
        const DWORD shown = ::GetTickCount() - shown_at_;
        if (shown >= min_display_ms_) {
            form_->Hide();
            return;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, min_display_ms_ - shown, QS_ALLINPUT);
        ProcessMessages();
    }
}

// A form whose window exists but is hidden counts as not showing.
bool BusyDialog::Showing() const { return form_ && form_->HandleAllocated() && ::IsWindowVisible(form_->Handle()); }

HWND BusyDialog::Handle() const { return form_ && form_->HandleAllocated() ? form_->Handle() : nullptr; }

void BusyDialog::Update() {
    if (form_) form_->Refresh();
}

}  // namespace vcl

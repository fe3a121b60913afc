#include "vcl/control.h"

#include <algorithm>
#include <map>

#include "platform/msgbox.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

namespace {

constexpr const char kControlProp[] = "SongcrateControl";

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::map<int, HCURSOR>& CursorTable() {
    static std::map<int, HCURSOR> table;
    return table;
}

}  // namespace

COLORREF ColorToRGB(Color color) {
    return (color & 0x80000000u) ? ::GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

void RegisterCursor(int id, HCURSOR cursor) { CursorTable().emplace(id, cursor); }

HCURSOR CursorOf(int id) {
    auto it = CursorTable().find(id);
    return it != CursorTable().end() ? it->second : ::LoadCursor(nullptr, IDC_ARROW);
}

void ShowException(const std::exception& error) {
    platform::MessageBoxRequest request;
    request.text = error.what();
    request.caption = "Error";
    request.icon = platform::MsgIcon::Warning;
    platform::ShowMessageBox(request);
}

const char* OwnWindowClass() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ThisModule();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "SongcrateWindow";
        ::RegisterClassA(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

// ---- Font

Font::Font() { ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof log_, &log_); }

Font::~Font() {
    if (handle_) ::DeleteObject(handle_);
}

void Font::SetUnderline(bool on) {
    if (Underline() == on) return;
    log_.lfUnderline = on ? TRUE : FALSE;
    if (handle_) ::DeleteObject(handle_);
    handle_ = nullptr;
}

HFONT Font::Handle() {
    if (!handle_) handle_ = ::CreateFontIndirectA(&log_);
    return handle_;
}

// ---- Control

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() {
    // The window goes first, while every child still exists: handlers of its
    // WM_DESTROY may still read the children.
    if (wnd_) ::DestroyWindow(wnd_);
    // Owned children go with their parent; an ownerless one (a caption's label, an
    // edit's button) belongs to the object that made it, and is only let go.
    while (!controls_.empty()) {
        Control* child = controls_.back();
        if (child->Owner()) {
            delete child;
        } else {
            controls_.pop_back();
            child->parent_ = nullptr;
        }
    }
    if (parent_) parent_->controls_.erase(std::find(parent_->controls_.begin(), parent_->controls_.end(), this));
}

Control* Control::FromHandle(HWND wnd) {
    return wnd ? static_cast<Control*>(::GetPropA(wnd, kControlProp)) : nullptr;
}

HWND Control::ParentHandle() {
    if (parent_) return parent_->Handle();
    return parent_wnd_;
}

HWND Control::Handle() {
    if (!wnd_) CreateHandle();
    return wnd_;
}

void Control::CreateHandle() {
    CreateWnd();
    for (Control* child : controls_) child->CreateHandle();
}

void Control::CreateParams(vcl::CreateParams& params) { params.class_name = OwnWindowClass(); }

void Control::CreateWnd() {
    vcl::CreateParams params;
    CreateParams(params);
    HWND parent = ParentHandle();
    DWORD style = params.style;
    if (parent) style |= WS_CHILD | WS_CLIPSIBLINGS;
    else if (!(style & WS_POPUP) && (style & WS_CHILD)) throw Error("Control '" + Name() + "' has no parent window");
    if (visible_) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    if (tab_stop_) style |= WS_TABSTOP;
    HWND wnd = ::CreateWindowExA(params.ex_style, params.class_name.c_str(), text_.c_str(), style, left_, top_, width_,
                                 height_, parent, nullptr, ThisModule(), nullptr);
    if (!wnd) throw Error("Error creating window of '" + Name() + "'");
    ::SetPropA(wnd, kControlProp, this);
    wnd_ = wnd;
    default_proc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::StdWndProc)));
    ::SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    ReadBounds();
    Resize();
}

void Control::DestroyWnd() {
    text_ = Text();
    ::DestroyWindow(wnd_);
}

void Control::DestroyHandle() {
    if (!wnd_) return;
    for (Control* child : controls_) child->DestroyHandle();
    DestroyWnd();
}

void Control::RecreateWnd() {
    if (!wnd_) return;
    DestroyHandle();
    CreateHandle();
}

void Control::HandleGone() {
    ::RemovePropA(wnd_, kControlProp);
    if (::GetWindowLongPtrA(wnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Control::StdWndProc))
        ::SetWindowLongPtrA(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(default_proc_));
    wnd_ = nullptr;
}

LRESULT CALLBACK Control::StdWndProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Control* control = FromHandle(wnd);
    if (!control) return ::DefWindowProcA(wnd, msg, wparam, lparam);
    LRESULT result = 0;
    try {
        result = control->WndProc(msg, wparam, lparam);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    if (msg == WM_NCDESTROY) control->HandleGone();
    return result;
}

LRESULT Control::DefaultHandler(UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::CallWindowProcA(default_proc_, wnd_, msg, wparam, lparam);
}

LRESULT Control::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_COMMAND:
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
                child->Command(HIWORD(wparam));
                return 0;
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lparam)))
                if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wparam)))
                    return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_SETCURSOR:
            if (cursor_ != crDefault && reinterpret_cast<HWND>(wparam) == wnd_ && LOWORD(lparam) == HTCLIENT) {
                ::SetCursor(CursorOf(cursor_));
                return TRUE;
            }
            break;
        case WM_SETFOCUS: {
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            DoEnter();
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            DoExit();
            return r;
        }
        case WM_ENABLE:
            enabled_ = wparam != 0;
            break;
        case WM_MOVE:
            ReadBounds();
            break;
        case WM_SIZE: {
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            ReadBounds();
            Resize();
            return r;
        }
        default:
            break;
    }
    return DefaultHandler(msg, wparam, lparam);
}

void Control::ReadBounds() {
    RECT r;
    ::GetWindowRect(wnd_, &r);
    if (::GetWindowLongPtrA(wnd_, GWL_STYLE) & WS_CHILD) ::MapWindowPoints(nullptr, ::GetParent(wnd_), reinterpret_cast<POINT*>(&r), 2);
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void Control::SetParent(Control* parent) {
    if (parent == parent_) return;
    if (parent_) parent_->controls_.erase(std::find(parent_->controls_.begin(), parent_->controls_.end(), this));
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        if (wnd_) ::SetParent(wnd_, parent_->Handle());
        else if (parent_->HandleAllocated()) CreateHandle();
    } else if (wnd_) {
        DestroyHandle();
    }
}

void Control::SetParentWindow(HWND wnd) {
    parent_wnd_ = wnd;
    if (wnd_ && !parent_) ::SetParent(wnd_, wnd);
}

void Control::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (wnd_) ::SetWindowPos(wnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Control::ClientWidth() {
    RECT r{0, 0, width_, height_};
    if (wnd_) ::GetClientRect(wnd_, &r);
    return r.right;
}

int Control::ClientHeight() {
    RECT r{0, 0, width_, height_};
    if (wnd_) ::GetClientRect(wnd_, &r);
    return r.bottom;
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (wnd_) ::EnableWindow(wnd_, enabled);
}

void Control::SetVisible(bool visible) {
    visible_ = visible;
    if (wnd_) ::ShowWindow(wnd_, visible ? SW_SHOWNA : SW_HIDE);
}

std::string Control::Text() const {
    if (!wnd_) return text_;
    std::string text(static_cast<size_t>(::GetWindowTextLengthA(wnd_)) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowTextA(wnd_, &text[0], static_cast<int>(text.size()))));
    return text;
}

void Control::SetText(const std::string& text) {
    text_ = text;
    if (wnd_) ::SetWindowTextA(wnd_, text.c_str());
}

void Control::SetTabStop(bool on) {
    tab_stop_ = on;
    if (!wnd_) return;
    LONG_PTR style = ::GetWindowLongPtrA(wnd_, GWL_STYLE);
    ::SetWindowLongPtrA(wnd_, GWL_STYLE, on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
}

void Control::FontChanged() {
    if (wnd_) ::SendMessageA(wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
    Invalidate();
}

bool Control::Focused() const { return wnd_ && ::GetFocus() == wnd_; }

bool Control::CanFocus() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

void Control::SetFocus() { ::SetFocus(Handle()); }

void Control::Invalidate() {
    if (wnd_) ::InvalidateRect(wnd_, nullptr, TRUE);
}

LRESULT Control::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::SendMessageA(Handle(), msg, wparam, lparam);
}

void Control::Click() {
    if (OnClick) OnClick(this);
}

// ---- Edit

Edit::Edit(Component* owner) : Control(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

void Edit::CreateParams(vcl::CreateParams& params) {
    params.class_name = "EDIT";
    params.style = ES_AUTOHSCROLL | (read_only_ ? ES_READONLY : 0);
    params.ex_style = WS_EX_CLIENTEDGE;
}

void Edit::CreateWnd() {
    Control::CreateWnd();
    ::SendMessageA(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void Edit::SetReadOnly(bool on) {
    read_only_ = on;
    if (HandleAllocated()) ::SendMessageA(Handle(), EM_SETREADONLY, on, 0);
}

void Edit::SelectAll() {
    if (HandleAllocated()) ::SendMessageA(Handle(), EM_SETSEL, 0, -1);
}

void Edit::Command(WORD code) {
    if (code == EN_CHANGE && OnChange) OnChange(this);
}

void Edit::DoEnter() {
    bool multi_line = (::GetWindowLongPtrA(Handle(), GWL_STYLE) & ES_MULTILINE) != 0;
    if (auto_select_ && !multi_line && !(::GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
}

// ---- Label

Label::Label(Component* owner) : Control(owner) {}

void Label::CreateParams(vcl::CreateParams& params) {
    params.class_name = "STATIC";
    params.style = SS_LEFT | SS_NOTIFY;
}

void Label::SetAutoSize(bool on) {
    auto_size_ = on;
    AdjustSize();
}

void Label::SetCaption(const std::string& text) {
    SetText(text);
    AdjustSize();
}

void Label::AdjustSize() {
    if (!auto_size_) return;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, GetFont().Handle());
    RECT r{0, 0, 0, 0};
    std::string text = Text();
    if (text.empty()) text = " ";
    ::DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    SetBounds(Left(), Top(), r.right, r.bottom);
}

void Label::Command(WORD code) {
    if (code == STN_CLICKED) Click();
}

HBRUSH Label::CtlColor(HDC dc) {
    ::SetTextColor(dc, ColorToRGB(GetFont().color()));
    ::SetBkMode(dc, TRANSPARENT);
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

void Label::Notification(Component* component, Operation operation) {
    Control::Notification(component, operation);
    if (operation == Operation::Remove && component == focus_control_) focus_control_ = nullptr;
}

}  // namespace vcl

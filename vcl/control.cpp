/*
 * Wraps Win32 windows in Control objects. While a control has no window, its bounds, text, flags
 * and font live in fields; CreateWnd builds the window from them, tags it with a property pointing
 * back to the object and subclasses it to StdWndProc, which routes messages to the virtual
 * WndProc. Handle() makes windows on demand, parents before children; DestroyHandle tears them
 * down children first, and watchers hear of creation, destruction and the control's end. Parents
 * pass command, notify and colour messages on to the child control that sent them, and lay out
 * aligned children when resized. Colour and cursor lookup, error boxes, the shared window class,
 * fonts with face substitution, Edit and Label are also here.
 */
#include "vcl/control.h"

#include <algorithm>
#include <map>

#include <shellapi.h>
#include <windowsx.h>

#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/win32/wide.h"
#include "vcl/menus.h"
#include "vcl/theme.h"

// The linker places this symbol at the start of the module image, so its address is the module's
// HINSTANCE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

namespace {

// Links each window to its Control: set in CreateWnd, read by FromHandle, removed in HandleGone.
constexpr const wchar_t kControlProp[] = L"SongcrateControl";

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::map<int, HCURSOR>& CursorTable() {
    static std::map<int, HCURSOR> table;
    return table;
}

}  // namespace

COLORREF ColorToRGB(Color color) {
    // With the high bit set, the low byte is a system colour index looked up by GetSysColor;
    // otherwise the value is used as is.
    return (color & 0x80000000u) ? ::GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

// emplace leaves an existing entry alone, so the first cursor registered for an id stays.
void RegisterCursor(int id, HCURSOR cursor) { CursorTable().emplace(id, cursor); }

HCURSOR CursorOf(int id) {
    auto it = CursorTable().find(id);
    // Ids never registered fall back to the standard arrow.
    return it != CursorTable().end() ? it->second : ::LoadCursor(nullptr, IDC_ARROW);
}

void ShowException(const std::exception& error) {
    platform::MessageBoxRequest request;
    // The exception's text is shown to the user as is.
    request.text = error.what();
    request.caption = "Error";
    request.icon = platform::MsgIcon::Warning;
    platform::ShowMessageBox(request);
}

const char* OwnWindowClass() {
    // The lambda runs once, on first call, so the class is registered a single time per process.
    static const char* name = [] {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // Windows of this class are subclassed to StdWndProc right after creation, so messages
        // sent while CreateWindowExW runs go to the default procedure.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ThisModule();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        // Adding 1 to a system colour index is how a class names that colour's brush as its
        // background.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"SongcrateWindow";
        ::RegisterClassW(&wc);
        return "SongcrateWindow";
    }();
    return name;
}

// ---- Font

int ScreenDpi() {
    const int dpi = ::GetDeviceCaps(WindowDC(), LOGPIXELSY);
    // Falls back to 96 when the device reports no usable value.
    return dpi > 0 ? dpi : 96;
}

namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 ends the enumeration at the first match; one is enough to prove the face exists.
    return 0;
}

bool FaceInstalled(const std::string& face) {
    // Caches both hits and misses, so each face name is enumerated only once per process.
    static std::map<std::string, bool> known;
    auto it = known.find(face);
    if (it != known.end()) return it->second;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    // lstrcpynW cuts the name to fit LF_FACESIZE, terminator included.
    lstrcpynW(query.lfFaceName, platform::WideText(face).c_str(), LF_FACESIZE);
    bool found = false;
    ::EnumFontFamiliesExW(WindowDC(), &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return known[face] = found;
}

}  // namespace

Font::Font() = default;

void Font::Changed() {
    // Drops the cached handle so the next Handle() call builds one with the new shape.
    handle_.Reset();
    if (OnChange) OnChange();
}

void Font::SetName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    Changed();
}

void Font::SetHeight(int pixels) {
    if (pixels == height_) return;
    height_ = pixels;
    Changed();
}

// Points to pixels at a fixed 96 per inch, negative to ask for character height, e.g. 8 pt gives
// -MulDiv(8, 96, 72) = -11.
void Font::SetSize(int points) { SetHeight(-::MulDiv(points, 96, 72)); }

void Font::SetStyle(unsigned style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void Font::AssignShape(const Font& other) {
    // Copies only name, height and style, and raises a single change for all three.
    if (other.name_ == name_ && other.height_ == height_ && other.style_ == style_) return;
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    Changed();
}

std::string Font::InstalledName() const {
    // An installed face is used unchanged; only missing ones look for a substitute.
    if (FaceInstalled(name_)) return name_;
    // Faces of the same widths first, so that texts fit where they were designed.
    static const std::map<std::string, std::vector<const char*>> kStandIns = {
        {"Arial", {"Liberation Sans", "Arimo", "Helvetica"}},
        {"MS Sans Serif", {"Microsoft Sans Serif", "Tahoma"}},
    };
    // Substitutes listed for the requested face are tried before the general list.
    auto it = kStandIns.find(name_);
    if (it != kStandIns.end())
        for (const char* stand_in : it->second)
            if (FaceInstalled(stand_in)) return stand_in;
    for (const char* stand_in : {"Tahoma", "Liberation Sans", "DejaVu Sans"})
        if (FaceInstalled(stand_in)) return stand_in;
    // Nothing installed matched: the requested name is kept and the font mapper picks a face.
    return name_;
}

HFONT Font::Handle() {
    // Built lazily and kept until Changed drops it.
    if (!handle_) {
        LOGFONTW log{};
        log.lfHeight = height_;
        log.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        log.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
        log.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
        log.lfCharSet = DEFAULT_CHARSET;
        log.lfQuality = DEFAULT_QUALITY;
        lstrcpynW(log.lfFaceName, platform::WideText(InstalledName()).c_str(), LF_FACESIZE);
        handle_.Reset(::CreateFontIndirectW(&log));
    }
    return handle_;
}

// ---- Control

namespace {

// Ids of child windows: unique in the process, clear of the dialog manager's
// IDOK .. IDCONTINUE and of 0xFFFF (a static's "no id").
int NextControlId() {
    // Starts at 100 and wraps back to 100 after 0xEFFF, so ids repeat only after that many later
    // controls.
    static int next = 100;
    int id = next;
    next = next >= 0xEFFF ? 100 : next + 1;
    return id;
}

}  // namespace

Control::Control(Component* owner) : Component(owner), id_(NextControlId()) {
    // A font set directly on this control stops it following its parent; TakeParentFont raises the
    // flag so that inheriting does not count as such a change.
    font_.OnChange = [this] {
        if (!taking_parent_font_) parent_font_ = false;
        FontChanged();
    };
}

Control::~Control() {
    // The window goes first, while every child still exists: handlers of its
    // WM_DESTROY may still read the children. Children are only let go: their
    // owners free them.
    if (wnd_) ::DestroyWindow(wnd_);
    // Iterates over a copy, since a watcher may remove itself while being told.
    for (WindowWatcher* watcher : std::vector<WindowWatcher*>(watchers_)) watcher->ControlGone(this);
    for (Control* child : controls_) child->parent_ = nullptr;
    // Leaves the parent's child list so the parent never reaches this freed object.
    if (parent_) parent_->controls_.erase(std::find(parent_->controls_.begin(), parent_->controls_.end(), this));
}

Control* Control::FromHandle(HWND wnd) {
    // A window that was never tagged, or a null handle, gives null.
    return wnd ? static_cast<Control*>(::GetPropW(wnd, kControlProp)) : nullptr;
}

HWND Control::ParentHandle() {
    // Asking the parent for its handle creates the parent's window first if needed.
    if (parent_) return parent_->Handle();
    return parent_wnd_;
}

HWND Control::Handle() {
    // The window is made on first demand, so code that needs a handle can call this at any time.
    if (!wnd_) CreateHandle();
    return wnd_;
}

void Control::CreateHandle() {
    ThemeScope themed;
    if (!wnd_) {  // a maker may have made it early
        CreateWnd();
        for (WindowWatcher* watcher : std::vector<WindowWatcher*>(watchers_)) watcher->WindowCreated(this);
    }
    // Children come after their parent, as their windows need the parent's handle; each one skips
    // its own window if it already has one.
    for (Control* child : controls_) child->CreateHandle();
    // Lays out aligned children once all of them have windows.
    AlignControls();
}

void Control::CreateParams(vcl::CreateParams& params) { params.class_name = OwnWindowClass(); }

void Control::CreateWnd() {
    vcl::CreateParams params;
    CreateParams(params);
    HWND parent = ParentHandle();
    DWORD style = params.style;
    // A control with a parent control or window always becomes a child; a child style with no
    // parent to attach to throws instead.
    if (parent) style |= WS_CHILD | WS_CLIPSIBLINGS;
    else if (!(style & WS_POPUP) && (style & WS_CHILD)) throw Error("Control '" + Name() + "' has no parent window");
    if (visible_) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    if (tab_stop_) style |= WS_TABSTOP;
    // Only child windows take an id, in the slot CreateWindowExW uses for the menu of top-level
    // windows.
    HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr;
    HWND wnd = ::CreateWindowExW(params.ex_style, platform::WideText(params.class_name).c_str(),
                                 platform::WideText(text_).c_str(), style, left_, top_, width_,
                                 height_, parent ? parent : params.owner, id, ThisModule(), nullptr);
    if (!wnd) throw Error("Error creating window of '" + Name() + "'");
    ::SetPropW(wnd, kControlProp, this);
    wnd_ = wnd;
    // The class's own procedure is kept so DefaultHandler can pass on what WndProc does not
    // handle.
    default_proc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::StdWndProc)));
    ::SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    if (accept_files_) ::DragAcceptFiles(wnd, TRUE);
    // Reads back the bounds the window actually got.
    ReadBounds();
    Resize();
}

void Control::SetAcceptFiles(bool on) {
    accept_files_ = on;
    if (wnd_) ::DragAcceptFiles(wnd_, on);
}

namespace {

// The full paths a drop carries; the drop's memory is given back either way.
std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The reported length excludes the terminator, so one more character is allocated; the
        // string is then cut to what was copied.
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, i, &name[0], static_cast<UINT>(name.size())));
        // A name that does not convert exactly would lead to another file: it is left out.
        try {
            if (!name.empty()) files.push_back(platform::FileNameFromUtf16(std::u16string(name.begin(), name.end())));
        } catch (const platform::CodePageError&) {
        }
    }
    ::DragFinish(drop);
    return files;
}

}  // namespace

void Control::DestroyWnd() {
    // Saves the caption first, so Text() still answers and the next CreateWnd restores it; wnd_ is
    // cleared later in HandleGone.
    text_ = Text();
    ::DestroyWindow(wnd_);
}

void Control::DestroyHandle() {
    if (!wnd_) return;
    // Children first, then watchers, then this window: the reverse of CreateHandle.
    for (Control* child : controls_) child->DestroyHandle();
    for (WindowWatcher* watcher : std::vector<WindowWatcher*>(watchers_)) watcher->WindowDestroying(this);
    DestroyWnd();
}

void Control::AddWindowWatcher(WindowWatcher* watcher) { watchers_.push_back(watcher); }

void Control::RemoveWindowWatcher(WindowWatcher* watcher) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

void Control::RecreateWnd() {
    // A control without a window has nothing to rebuild; its next window will use the new settings
    // anyway.
    if (!wnd_) return;
    DestroyHandle();
    CreateHandle();
}

void Control::HandleGone() {
    ::RemovePropW(wnd_, kControlProp);
    // Restores the class procedure only if this one is still installed, so a procedure set by
    // others is left in place.
    if (::GetWindowLongPtrW(wnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Control::StdWndProc))
        ::SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(default_proc_));
    wnd_ = nullptr;
}

LRESULT CALLBACK Control::StdWndProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Control* control = FromHandle(wnd);
    // Messages that arrive before the tag is set or after it is removed go to the default
    // procedure.
    if (!control) return ::DefWindowProcW(wnd, msg, wparam, lparam);
    LRESULT result = 0;
    try {
        result = control->WndProc(msg, wparam, lparam);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // WM_NCDESTROY is the window's last message, so the link is cut only after WndProc has seen
    // it.
    if (msg == WM_NCDESTROY) control->HandleGone();
    return result;
}

LRESULT Control::DefaultHandler(UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::CallWindowProcW(default_proc_, wnd_, msg, wparam, lparam);
}

LRESULT Control::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_COMMAND:
            // Commands from child controls go to that child's Command with the notification code;
            // menu commands carry no window and fall through.
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
                child->Command(HIWORD(wparam));
                return 0;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lparam);
            // The child answers its own notifications; its result goes back to the sender.
            if (Control* child = FromHandle(header->hwndFrom)) return child->Notify(header);
            break;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // A child that returns null gets the default colours.
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lparam)))
                if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wparam)))
                    return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_CONTEXTMENU:
            if (popup_menu_) {
                POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                // An lparam of -1 means the menu was asked for from the keyboard; if no point is
                // offered, the menu opens at the client area's top-left corner.
                if (lparam == -1 && !KeyboardMenuPoint(at)) {
                    at = {0, 0};
                    ::ClientToScreen(wnd_, &at);
                }
                popup_menu_->Popup(at.x, at.y, wnd_);
                return 0;
            }
            break;
        case WM_SETCURSOR:
            // Only when the pointer is over this window's own client area; borders and children
            // keep their cursors.
            if (cursor_ != crDefault && reinterpret_cast<HWND>(wparam) == wnd_ && LOWORD(lparam) == HTCLIENT) {
                ::SetCursor(CursorOf(cursor_));
                return TRUE;
            }
            break;
        case WM_SETFOCUS: {
            // The default handler runs first so the window has the focus before DoEnter and
            // FocusMoved run.
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            DoEnter();
            Control* top = this;
            while (top->parent_) top = top->parent_;
            top->FocusMoved(this);
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            DoExit();
            return r;
        }
        case WM_ENABLE:
            // Tracks enabling done by any caller, not only SetEnabled.
            enabled_ = wparam != 0;
            break;
        case WM_DROPFILES: {
            // The drop is read and released even when it is not wanted, so its memory is always
            // given back.
            const std::vector<std::string> files = DroppedFiles(reinterpret_cast<HDROP>(wparam));
            // An empty list, e.g. when no name converted, raises no event.
            if (accept_files_ && OnDropFiles && !files.empty()) OnDropFiles(this, files);
            return 0;
        }
        case WM_MOVE:
            ReadBounds();
            break;
        case WM_SIZE: {
            // Sizes are read back after the default handler, then aligned children are laid out
            // again in the new client area.
            LRESULT r = DefaultHandler(msg, wparam, lparam);
            ReadBounds();
            Resize();
            AlignControls();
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
    if (::GetWindowLongPtrW(wnd_, GWL_STYLE) & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(wnd_), reinterpret_cast<POINT*>(&r), 2);
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void Control::SetPopupMenu(PopupMenu* menu) {
    // The free-notification link moves with the menu, so Notification can clear popup_menu_ when
    // that menu is freed.
    if (popup_menu_) popup_menu_->RemoveFreeNotification(this);
    popup_menu_ = menu;
    if (popup_menu_) popup_menu_->FreeNotification(this);
}

void Control::Notification(Component* component, Operation operation) {
    if (operation == Operation::Remove && component == popup_menu_) popup_menu_ = nullptr;
    Component::Notification(component, operation);
}

void Control::SetParent(Control* parent) {
    if (parent == parent_) return;
    // Leaves the old parent's list before joining the new one.
    if (parent_) parent_->controls_.erase(std::find(parent_->controls_.begin(), parent_->controls_.end(), this));
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        if (parent_font_) TakeParentFont();
        if (align_ != Align::None) parent_->AlignControls();
        // An existing window is moved under the new parent; otherwise one is made at once if the
        // parent already has its window.
        if (wnd_) ::SetParent(wnd_, parent_->Handle());
        else if (parent_->HandleAllocated()) CreateHandle();
    } else if (wnd_) {
        // Without a parent the window cannot stay a child, so it is destroyed; the fields keep the
        // state for later.
        DestroyHandle();
    }
}

void Control::SetParentWindow(HWND wnd) {
    parent_wnd_ = wnd;
    // Only matters while there is no parent control, which would take precedence in ParentHandle.
    if (wnd_ && !parent_) ::SetParent(wnd_, wnd);
}

void Control::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Fields are set first, so a control without a window keeps the bounds for CreateWnd.
    if (wnd_) ::SetWindowPos(wnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Control::ClientWidth() {
    // Without a window the whole size stands in for the client area.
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
    // SW_SHOWNA shows the window without activating it.
    if (wnd_) ::ShowWindow(wnd_, visible ? SW_SHOWNA : SW_HIDE);
}

std::string Control::Text() const {
    if (!wnd_) return text_;
    // One more character for the terminator; the string is then cut to the length GetWindowTextW
    // copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(wnd_)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(wnd_, &text[0], static_cast<int>(text.size()))));
    return platform::NarrowText(text);
}

void Control::SetText(const std::string& text) {
    text_ = text;
    if (wnd_) ::SetWindowTextW(wnd_, platform::WideText(text).c_str());
}

void Control::SetTabStop(bool on) {
    tab_stop_ = on;
    if (!wnd_) return;
    LONG_PTR style = ::GetWindowLongPtrW(wnd_, GWL_STYLE);
    ::SetWindowLongPtrW(wnd_, GWL_STYLE, on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
}

void Control::FontChanged() {
    // The new handle is sent with redraw on, then the change passes to every child that follows
    // its parent's font.
    if (wnd_) ::SendMessageW(wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
    Invalidate();
    for (Control* child : controls_)
        if (child->parent_font_) child->TakeParentFont();
}

void Control::TakeParentFont() {
    taking_parent_font_ = true;
    // The flag keeps font_'s change handler from clearing parent_font_ while the parent's shape is
    // copied.
    font_.AssignShape(parent_->font_);
    taking_parent_font_ = false;
}

void Control::SetParentFont(bool on) {
    parent_font_ = on;
    if (on && parent_) TakeParentFont();
}

// Searches this control and then its children depth first; the first match wins.
Control* Control::FindById(int id) {
    if (id_ == id) return this;
    for (Control* child : controls_)
        if (Control* found = child->FindById(id)) return found;
    return nullptr;
}

void Control::SetAlign(Align align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void Control::AlignControls() {
    // Children are laid out in five passes, Top, Bottom, Left, Right, then Client, each taking its
    // strip from the remaining rectangle. E.g. in 300×200 a Top child of height 30 gets
    // 0,0,300,30; a Left child of width 50 then gets 0,30,50,170; a Client child gets
    // 50,30,250,170.
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client})
        for (Control* c : controls_) {
            // Hidden children and those aligned None take no space.
            if (c->align_ != pass || !c->visible_) continue;
            switch (pass) {
                case Align::Top: c->SetBounds(r.left, r.top, r.right - r.left, c->height_), r.top += c->height_; break;
                case Align::Bottom:
                    r.bottom -= c->height_, c->SetBounds(r.left, r.bottom, r.right - r.left, c->height_);
                    break;
                case Align::Left: c->SetBounds(r.left, r.top, c->width_, r.bottom - r.top), r.left += c->width_; break;
                case Align::Right:
                    r.right -= c->width_, c->SetBounds(r.right, r.top, c->width_, r.bottom - r.top);
                    break;
                default: c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); break;
            }
        }
}

void Control::ScaleBy(int multiplier, int divisor) {
    // MulDiv rounds, e.g. scaling from 96 to 120 turns a width of 100 into 125.
    auto scale = [=](int v) { return ::MulDiv(v, multiplier, divisor); };
    SetBounds(scale(left_), scale(top_), scale(width_), scale(height_));
    // A control that follows its parent's font gets the scaled size from the parent instead.
    if (!parent_font_) font_.SetHeight(scale(font_.Height()));
}

bool Control::Focused() const { return wnd_ && ::GetFocus() == wnd_; }

bool Control::CanFocus() const {
    // A control can take the focus only if it and all its parents are visible and enabled.
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

void Control::SetFocus() { ::SetFocus(Handle()); }

void Control::Invalidate() {
    if (wnd_) ::InvalidateRect(wnd_, nullptr, TRUE);
}

LRESULT Control::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
    // Creates the window first if needed.
    return ::SendMessageW(Handle(), msg, wparam, lparam);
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
    ::SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void Edit::SetReadOnly(bool on) {
    read_only_ = on;
    if (HandleAllocated()) ::SendMessageW(Handle(), EM_SETREADONLY, on, 0);
}

void Edit::SelectAll() {
    if (HandleAllocated()) ::SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

void Edit::Command(WORD code) {
    if (code == EN_CHANGE && OnChange) OnChange(this);
}

void Edit::DoEnter() {
    bool multi_line = (::GetWindowLongPtrW(Handle(), GWL_STYLE) & ES_MULTILINE) != 0;
    // Not while the left button is down, so a click that places the caret is not overridden by
    // selecting everything.
    if (auto_select_ && !multi_line && !(::GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
}

// ---- Label

Label::Label(Component* owner) : Control(owner) {}

void Label::CreateParams(vcl::CreateParams& params) {
    params.class_name = "STATIC";
    // One line, as it was measured: a wrapping static may break the last word
    // of a text that fits to the pixel.
    params.style = SS_NOTIFY | (alignment_ == Alignment::Center ? SS_CENTER
                                : alignment_ == Alignment::Right ? SS_RIGHT
                                                                 : SS_LEFTNOWORDWRAP);
}

void Label::SetAlignment(Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    // The alignment is a window style, so the window is rebuilt to take it.
    RecreateWnd();
}

void Label::FontChanged() {
    Control::FontChanged();
    AdjustSize();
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
    RECT r{0, 0, 0, 0};
    {
        const WindowDC dc;
        const SelectedObject font(dc, GetFont().Handle());
        std::wstring text = platform::WideText(Text());
        // An empty caption is measured as a space, so the label keeps the height of one line.
        if (text.empty()) text = L" ";
        ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    }
    // DT_CALCRECT returned the text's size in r; the label keeps its position and takes that size.
    SetBounds(Left(), Top(), r.right, r.bottom);
}

void Label::Command(WORD code) {
    if (code == STN_CLICKED) Click();
}

HBRUSH Label::CtlColor(HDC dc) {
    ::SetTextColor(dc, ColorToRGB(GetFont().color()));
    ::SetBkMode(dc, TRANSPARENT);
    // Text is drawn transparently over the button-face brush returned as the background.
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

void Label::Notification(Component* component, Operation operation) {
    Control::Notification(component, operation);
    // Drops the link to a freed focus control so it is never used afterwards.
    if (operation == Operation::Remove && component == focus_control_) focus_control_ = nullptr;
}

}  // namespace vcl

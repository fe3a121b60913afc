/*
 * Implements top-level and embedded forms, the shared message pump's shortcut step, window timers,
 * and the final stage of loading a form from a description. A form keeps its menu, icon, client
 * size and owner as fields and reapplies them whenever its window is made. ShowModal runs its own
 * GetMessage loop until modal_result_ turns non-zero. That loop, ProcessMessages and any outer
 * loop all pass key messages through HandleShortCut, which finds the active form and asks its menu
 * and action lists. Timers map system timer ids back to objects through one process-wide table.
 */
#include "vcl/form.h"

#include <map>

#include "platform/win32/wide.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/theme.h"

// The linker places this symbol at the module's base address, so its address serves as the
// HINSTANCE of whichever module holds this code, even inside a DLL.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

namespace {

// Posted by Release and handled in WndProc; because it waits in the queue, messages already posted
// to the form run before the form is deleted.
constexpr UINT kRelease = WM_APP + 0x3F00;

// Enumeration callback for ShowModal: the vector's first entry is the modal form's own window and
// is skipped. Only windows that are visible and enabled are disabled and recorded, so ShowModal
// re-enables just those and leaves already-disabled ones alone.
BOOL CALLBACK DisableOther(HWND wnd, LPARAM param) {
    auto* disabled = reinterpret_cast<std::vector<HWND>*>(param);
    if (wnd != disabled->front() && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) {
        ::EnableWindow(wnd, FALSE);
        disabled->push_back(wnd);
    }
    // TRUE keeps the enumeration going over every window of the thread.
    return TRUE;
}

}  // namespace

// ---- Form

Form::Form(Component* owner) : Control(owner) {
    SetVisible(false);
    // CW_USEDEFAULT lets the system choose the position when the window is made; the size starts
    // at 400 x 300.
    SetBounds(CW_USEDEFAULT, CW_USEDEFAULT, 400, 300);
}

Form::~Form() {
    if (OnDestroy) OnDestroy(this);
    DetachMenu();  // the menu is its component's to free, not the window's
}

// Example: a Sizeable form with the default icons and no parent gets WS_POPUP, WS_CLIPCHILDREN,
// WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
void Form::WindowStyle(DWORD& style, DWORD& ex_style) const {
    ex_style = WS_EX_CONTROLPARENT;
    // Inside a foreign parent window the form is a plain child, with no caption or frame whatever
    // the border settings.
    if (ParentWindow()) {
        style = WS_CHILD | WS_CLIPCHILDREN;
        return;
    }
    style = WS_POPUP | WS_CLIPCHILDREN;
    const bool system_menu = (border_icons_ & biSystemMenu) != 0;
    switch (border_style_) {
        case BorderStyle::Sizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
        case BorderStyle::Single: style |= WS_CAPTION | WS_BORDER; break;
        case BorderStyle::Dialog: style |= WS_CAPTION, ex_style |= WS_EX_DLGMODALFRAME; break;
        // Without a caption there is nowhere to show a system menu or boxes, so None returns
        // before they are added.
        case BorderStyle::None: return;
    }
    if (system_menu) style |= WS_SYSMENU;
    // A dialog frame carries the system menu only.
    if (system_menu && border_style_ != BorderStyle::Dialog) {
        if (border_icons_ & biMinimize) style |= WS_MINIMIZEBOX;
        if (border_icons_ & biMaximize) style |= WS_MAXIMIZEBOX;
    }
}

void Form::CreateParams(vcl::CreateParams& params) {
    Control::CreateParams(params);
    WindowStyle(params.style, params.ex_style);
    // The owner window picked by ShowModal (or null) becomes the new window's owner, which keeps
    // the form above it.
    params.owner = owner_;
}

void Form::CreateWnd() {
    Control::CreateWnd();
    // Only top-level windows can carry a menu bar.
    if (menu_ && !ParentWindow()) ::SetMenu(Handle(), menu_->Handle());
    if (icon_) {
        ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
}

void Form::SetClientSize(int width, int height) {
    // Remembered so that SetMenu and ScaleBy can re-derive the frame size later; zero means no
    // client size was ever set.
    client_width_ = width;
    client_height_ = height;
    DWORD style = 0, ex_style = 0;
    WindowStyle(style, ex_style);
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, style, menu_ && !ParentWindow(), ex_style);
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void Form::SetIcon(HICON icon) {
    icon_ = icon;
    if (HandleAllocated()) {
        ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

HICON LoadModuleIcon(const char* name) {
    // LR_SHARED leaves the icon with the system, so it is never destroyed here; LR_DEFAULTSIZE
    // with 0 x 0 takes the system's default icon size.
    return static_cast<HICON>(::LoadImageW(reinterpret_cast<HINSTANCE>(&__ImageBase), platform::WideText(name).c_str(),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

void Form::SetActiveControl(Control* control) {
    active_control_ = control;
    // The focus is moved only when this form is the active window; otherwise WM_ACTIVATE gives it
    // to the control later.
    if (control && HandleAllocated() && ::GetActiveWindow() == Handle() && control->CanFocus()) control->SetFocus();
}

void Form::FocusMoved(Control* focused) {
    active_control_ = focused;
    ForEachControl(this, [focused](Control* c) {
        // Every Button in the form's tree is passed the newly focused control.
        if (auto* button = dynamic_cast<Button*>(c)) button->UpdateActive(focused);
    });
}

void Form::Notification(Component* component, Operation operation) {
    Control::Notification(component, operation);
    // Clears pointers to components being removed, so neither field is left pointing at a freed
    // object.
    if (operation == Operation::Remove && component == active_control_) active_control_ = nullptr;
    if (operation == Operation::Remove && component == menu_) SetMenu(nullptr);
}

void Form::DetachMenu() {
    if (!menu_) return;
    if (HandleAllocated() && !ParentWindow()) ::SetMenu(Handle(), nullptr);
    // Breaks the back link and the free notification, so the freed menu no longer refers to this
    // form, nor this form to it.
    menu_->form_ = nullptr;
    menu_->RemoveFreeNotification(this);
    menu_ = nullptr;
}

void Form::SetMenu(MainMenu* menu) {
    if (menu == menu_) return;
    DetachMenu();
    menu_ = menu;
    if (menu_) {
        // A menu belongs to one form at a time: the form holding it now gives it up first.
        if (menu_->form_) menu_->form_->SetMenu(nullptr);
        menu_->form_ = this;
        menu_->FreeNotification(this);
    }
    if (HandleAllocated() && !ParentWindow()) ::SetMenu(Handle(), menu_ ? menu_->Handle() : nullptr);
    // The client area keeps its size; the frame grows or shrinks by the bar.
    if (client_width_ > 0) SetClientSize(client_width_, client_height_);
}

bool Form::ExecuteShortCut(ShortCut shortcut) {
    if (menu_ && menu_->ExecuteShortCut(shortcut)) return true;
    // Iterates over a copy of the component list, so a shortcut handler that adds or frees
    // components does not invalidate the loop. The main menu gets the first chance, then each
    // action list in component order; the first one that runs the shortcut ends the search.
    for (Component* component : std::vector<Component*>(Components()))
        if (auto* list = dynamic_cast<ActionList*>(component); list && list->ExecuteShortCut(shortcut)) return true;
    return false;
}

void Form::ScaleBy(int multiplier, int divisor) {
    // MulDiv rounds rather than truncates: a font height of 13 scaled by 144/96 gives 19.5, which
    // becomes 20.
    auto scale = [=](int v) { return ::MulDiv(v, multiplier, divisor); };
    GetFont().SetHeight(scale(GetFont().Height()));
    // A remembered client size is scaled and the frame is derived from it again; otherwise the
    // whole window is scaled.
    if (client_width_ > 0) SetClientSize(scale(client_width_), scale(client_height_));
    else SetBounds(Left(), Top(), scale(Width()), scale(Height()));
    // The form's own controls; parts that controls make for themselves are placed
    // by their makers.
    for (Component* component : Components())
        if (auto* control = dynamic_cast<Control*>(component)) control->ScaleBy(multiplier, divisor);
}

Button* Form::FindButton(bool cancel) {
    Button* found = nullptr;
    ForEachControl(this, [&](Control* c) {
        auto* button = dynamic_cast<Button*>(c);
        // The first match in ForEachControl's order wins; buttons that cannot take the focus are
        // passed over.
        if (!found && button && (cancel ? button->Cancel() : button->Active()) && button->CanFocus()) found = button;
    });
    return found;
}

void Form::PlaceOnScreen() {
    if (position_ != Position::ScreenCenter || ParentWindow()) return;
    const int screen_width = ::GetSystemMetrics(SM_CXSCREEN), screen_height = ::GetSystemMetrics(SM_CYSCREEN);
    // Centres on the primary screen using its full size. Example: on a 1920 x 1080 screen a 400 x
    // 300 form lands at (760, 390).
    SetBounds((screen_width - Width()) / 2, (screen_height - Height()) / 2, Width(), Height());
}

LRESULT Form::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CLOSE) {
        // Close is called instead of the default handling, so the window is hidden or released
        // according to OnClose rather than destroyed directly.
        Close();
        return 0;
    }
    if (msg == WM_NEXTDLGCTL) {  // the dialog manager moves the focus through us
        // A non-zero lparam means wparam is the window to focus; otherwise a non-zero wparam means
        // the previous tab stop and zero the next one.
        HWND target = lparam ? reinterpret_cast<HWND>(wparam)
                             : ::GetNextDlgTabItem(Handle(), ::GetFocus(), wparam != 0);
        if (target) ::SetFocus(target);
        return 0;
    }
    if (msg == kRelease) {
        // Nothing after the delete touches a member; the message returns at once.
        delete this;
        return 0;
    }
    // Destroying a window also destroys its menu, so the bar is detached first and the MainMenu
    // keeps its handle.
    if (msg == WM_DESTROY && menu_ && !ParentWindow()) ::SetMenu(Handle(), nullptr);  // re-created windows get it back
    // lparam 0 and a notification code of 0 mark a menu command, as opposed to a control's
    // notification or an accelerator.
    if (msg == WM_COMMAND && lparam == 0 && HIWORD(wparam) == 0) {
        if (MenuItem* item = MenuItem::FromCommand(LOWORD(wparam))) {
            item->Click();
            return 0;
        }
    }
    // The dialog manager asks for the button Enter presses (the focused one, else
    // the default one), and sends Escape (and Enter without such a button) as
    // IDCANCEL / IDOK with no window.
    if (msg == DM_GETDEFID) {
        Button* button = FindButton(false);
        // The high word DC_HASDEFID tells the dialog manager that the low word holds a valid
        // button id.
        return button ? MAKELRESULT(button->Id(), DC_HASDEFID) : 0;
    }
    if (msg == WM_COMMAND && lparam == 0 && (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK)) {
        if (Button* button = FindButton(LOWORD(wparam) == IDCANCEL)) button->Click();
        return 0;
    }
    // When the form becomes active (and is not minimised), the remembered control gets the focus,
    // or else the first tab stop. Returning 0 stops the default handling from setting the focus
    // elsewhere.
    if (msg == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE && !::IsIconic(Handle())) {
        Control* target = active_control_ && active_control_->CanFocus() ? active_control_ : nullptr;
        HWND first = target ? target->Handle() : ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
        if (first) ::SetFocus(first);
        return 0;
    }
    return Control::WndProc(msg, wparam, lparam);
}

void Form::Show() {
    // The form is placed only when it goes from hidden to shown, so showing it again keeps
    // wherever the user moved it.
    if (!Visible()) PlaceOnScreen();
    SetVisible(true);
    ::ShowWindow(Handle(), SW_SHOW);
}

bool Form::CloseQuery() {
    bool can_close = true;
    if (OnCloseQuery) OnCloseQuery(this, can_close);
    return can_close;
}

void Form::Close() {
    // Inside ShowModal the loop there asks CloseQuery and OnClose; here the form only asks that
    // loop to end with mrCancel.
    if (modal_) {
        modal_result_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(this, action);
    if (action == CloseAction::Hide) SetVisible(false);
    else if (action == CloseAction::Free) Release();
}

int Form::ShowModal() {
    ThemeScope themed;
    // Owned by the window that was active, so it never hides behind that one.
    HWND active = ::GetActiveWindow();
    // The form adopts the currently active window as owner, unless it is embedded, already owned
    // by it, or is that window itself. If no window is active, the owner becomes null.
    if (!ParentWindow() && active != owner_ && (!HandleAllocated() || active != Handle())) {
        owner_ = active;
        // An existing window is re-owned in place, since its creation parameters are already
        // spent.
        if (HandleAllocated()) ::SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
    }
    HWND wnd = Handle();
    std::vector<HWND> disabled{wnd};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(&disabled));
    modal_ = true;
    modal_result_ = mrNone;
    Show();
    ::SetForegroundWindow(wnd);
    MSG m;
    while (true) {
        if (modal_result_ != mrNone) {
            CloseAction action = CloseAction::Hide;
            if (CloseQuery()) {
                if (OnClose) OnClose(this, action);
                // Any action other than None ends the loop; None vetoes the close, and the result
                // is cleared so the loop waits again.
                if (action != CloseAction::None) break;
            }
            modal_result_ = mrNone;
        }
        BOOL got = ::GetMessageW(&m, nullptr, 0, 0);
        // Zero means WM_QUIT and -1 an error. The quit is posted again, so the loop outside this
        // one ends too, and an unset result becomes mrCancel.
        if (got <= 0) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            if (modal_result_ == mrNone) modal_result_ = mrCancel;
            break;
        }
        // Shortcuts come first; IsDialogMessageW then gives the form Tab, Enter and Escape
        // handling, and only the rest is translated and dispatched.
        if (!HandleShortCut(m) && !::IsDialogMessageW(wnd, &m)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }
    modal_ = false;
    // The others come back before this one hides, so the system activates the owner.
    for (size_t i = 1; i < disabled.size(); ++i) ::EnableWindow(disabled[i], TRUE);
    SetVisible(false);
    // IsWindow guards against an owner destroyed while the modal loop ran.
    if (owner_ && ::IsWindow(owner_)) ::SetActiveWindow(owner_);
    return modal_result_;
}

void Form::Release() {
    // Without a window there is nothing queued for the form, so it is deleted immediately.
    if (HandleAllocated()) ::PostMessageW(Handle(), kRelease, 0, 0);
    else delete this;
}

void Form::DoCreate() {
    if (OnCreate) OnCreate(this);
}

// ---- Timer

namespace {
// Function-local static, so the table is built on first use; it maps each system timer id to its
// Timer for Tick.
std::map<UINT_PTR, Timer*>& Timers() {
    static std::map<UINT_PTR, Timer*> timers;
    return timers;
}
}  // namespace

// enabled_ starts true and interval_ at 1000, so a new timer starts ticking every second at once.
Timer::Timer(Component* owner) : Component(owner) { Update(); }

Timer::~Timer() {
    // Clearing enabled_ makes Update kill the system timer and drop the table entry, so a late
    // tick finds nothing to call.
    enabled_ = false;
    Update();
}

void Timer::SetInterval(UINT ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}

// Each change kills the old timer and makes a new one, so a new interval counts from now. With a
// zero interval, or when disabled, no timer runs.
void Timer::Update() {
    if (id_) {
        ::KillTimer(nullptr, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        // With no window, SetTimer picks a fresh id, which keys the table; if it fails, id_ stays
        // 0 and nothing is registered.
        id_ = ::SetTimer(nullptr, 0, interval_, &Timer::Tick);
        if (id_) Timers()[id_] = this;
    }
}

void CALLBACK Timer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Timers().find(id);
    // A tick already queued when its timer was killed finds no entry and is ignored.
    if (it == Timers().end() || !it->second->OnTimer) return;
    try {
        auto handler = it->second->OnTimer;  // survives the handler freeing the timer
        handler(it->second);
    } catch (const std::exception& error) {
        // Exceptions are caught here so that none propagates out through the system's timer
        // dispatch.
        ShowException(error);
    }
}

void ProcessMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (HandleShortCut(m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

namespace {

bool IsTextField(HWND wnd) {
    wchar_t name[16] = L"";
    // The class name is compared without regard to case.
    return ::GetClassNameW(wnd, name, 16) > 0 && ::lstrcmpiW(name, L"Edit") == 0;
}

// The keys a text field edits with: they are the field's own, whatever shortcut
// they also are.
bool IsEditingKey(WPARAM key, ShortCut shortcut) {
    // Alt combinations always stay shortcuts. Ctrl with A, C, V, X or Z, and the listed navigation
    // and deletion keys with any modifiers, belong to the field. Example: Ctrl+C in an edit copies
    // text even when a menu item has Ctrl+C.
    if (shortcut & scAlt) return false;
    switch (key) {
        case 'A': case 'C': case 'V': case 'X': case 'Z': return (shortcut & scCtrl) != 0;
        case VK_DELETE: case VK_INSERT: case VK_BACK: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
            return true;
        default: return false;
    }
}

}  // namespace

bool HandleShortCut(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    switch (message.wParam) {
        // A modifier key pressed on its own is never a shortcut.
        case VK_SHIFT: case VK_CONTROL: case VK_MENU: return false;
        default: break;
    }
    if (message.message == WM_KEYDOWN && IsTextField(message.hwnd) &&
        IsEditingKey(message.wParam, ShortCutOfKey(message.wParam))) {
        // Ctrl+A selects the whole text, as in the system's newer fields; the other
        // keys go on to the field.
        if (message.wParam != 'A') return false;
        ::SendMessageW(message.hwnd, EM_SETSEL, 0, -1);
        return true;
    }
    HWND wnd = message.hwnd;
    Control* control = nullptr;
    while (wnd && !(control = Control::FromHandle(wnd))) wnd = ::GetParent(wnd);
    if (!control) return false;
    while (control->Parent()) control = control->Parent();
    auto* form = dynamic_cast<Form*>(control);
    // Only the active form's shortcuts run; a form inside a foreign window counts
    // while that window is active.
    if (!form || ::GetAncestor(form->Handle(), GA_ROOT) != ::GetActiveWindow()) return false;
    try {
        return form->ExecuteShortCut(ShortCutOfKey(message.wParam));
    } catch (const std::exception& error) {
        ShowException(error);
        // A handler that threw still counts as having used the key, so the key is not processed a
        // second time.
        return true;
    }
}

// ---- FormLoader

FormLoader::FormLoader(Form& form) : form_(form) { form_.BeginLoading(); }

void FormLoader::Finish() {
    // References are resolved first, so every component's Loaded already sees the others it refers
    // to.
    for (auto& fixup : fixups_) fixup();
    for (Component* c : read_) c->Loaded();
    form_.Loaded();
    const int dpi = ScreenDpi();
    // Scaling runs after loading and before OnCreate, so the handler sees final sizes. Example: at
    // 120 dpi the form is scaled by 120/96, that is 1.25.
    if (form_.Scaled() && dpi != 96) form_.ScaleBy(dpi, 96);
    form_.DoCreate();
}

}  // namespace vcl

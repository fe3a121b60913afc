#include "vcl/form.h"

#include <map>

namespace vcl {

namespace {

constexpr UINT kRelease = WM_APP + 0x3F00;

BOOL CALLBACK DisableOther(HWND wnd, LPARAM param) {
    auto* disabled = reinterpret_cast<std::vector<HWND>*>(param);
    if (wnd != disabled->front() && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) {
        ::EnableWindow(wnd, FALSE);
        disabled->push_back(wnd);
    }
    return TRUE;
}

}  // namespace

// ---- Form

Form::Form(Component* owner) : Control(owner) {
    SetVisible(false);
    SetBounds(CW_USEDEFAULT, CW_USEDEFAULT, 400, 300);
}

Form::~Form() {
    if (OnDestroy) OnDestroy(this);
}

void Form::CreateParams(vcl::CreateParams& params) {
    Control::CreateParams(params);
    if (ParentWindow()) {
        params.style = WS_CHILD | WS_CLIPCHILDREN;
        params.ex_style = WS_EX_CONTROLPARENT;
    } else {
        params.style = WS_POPUP | WS_CLIPCHILDREN;
        params.ex_style = WS_EX_CONTROLPARENT;
        if (border_style_ == BorderStyle::Sizeable) params.style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
        if (border_style_ == BorderStyle::Dialog) params.style |= WS_CAPTION | WS_SYSMENU, params.ex_style |= WS_EX_DLGMODALFRAME;
    }
}

LRESULT Form::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_CLOSE) {
        Close();
        return 0;
    }
    if (msg == WM_NEXTDLGCTL) {  // the dialog manager moves the focus through us
        HWND target = lparam ? reinterpret_cast<HWND>(wparam)
                             : ::GetNextDlgTabItem(Handle(), ::GetFocus(), wparam != 0);
        if (target) ::SetFocus(target);
        return 0;
    }
    if (msg == kRelease) {
        delete this;
        return 0;
    }
    return Control::WndProc(msg, wparam, lparam);
}

void Form::Show() {
    SetVisible(true);
    ::ShowWindow(Handle(), SW_SHOW);
}

bool Form::CloseQuery() {
    bool can_close = true;
    if (OnCloseQuery) OnCloseQuery(this, can_close);
    return can_close;
}

void Form::Close() {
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
                if (action != CloseAction::None) break;
            }
            modal_result_ = mrNone;
        }
        BOOL got = ::GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            if (modal_result_ == mrNone) modal_result_ = mrCancel;
            break;
        }
        if (!::IsDialogMessageA(wnd, &m)) {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
    }
    modal_ = false;
    for (size_t i = 1; i < disabled.size(); ++i) ::EnableWindow(disabled[i], TRUE);
    SetVisible(false);
    return modal_result_;
}

void Form::Release() {
    if (HandleAllocated()) ::PostMessageA(Handle(), kRelease, 0, 0);
    else delete this;
}

void Form::DoCreate() {
    if (OnCreate) OnCreate(this);
}

// ---- Timer

namespace {
std::map<UINT_PTR, Timer*>& Timers() {
    static std::map<UINT_PTR, Timer*> timers;
    return timers;
}
}  // namespace

Timer::Timer(Component* owner) : Component(owner) { Update(); }

Timer::~Timer() {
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

void Timer::Update() {
    if (id_) {
        ::KillTimer(nullptr, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        id_ = ::SetTimer(nullptr, 0, interval_, &Timer::Tick);
        if (id_) Timers()[id_] = this;
    }
}

void CALLBACK Timer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Timers().find(id);
    if (it == Timers().end() || !it->second->OnTimer) return;
    try {
        auto handler = it->second->OnTimer;  // survives the handler freeing the timer
        handler(it->second);
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void ProcessMessages() {
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        ::TranslateMessage(&m);
        ::DispatchMessageA(&m);
    }
}

// ---- FormLoader

FormLoader::FormLoader(Form& form) : form_(form) { form_.BeginLoading(); }

void FormLoader::Finish() {
    for (auto& fixup : fixups_) fixup();
    for (Component* c : read_) c->Loaded();
    form_.Loaded();
    form_.DoCreate();
}

}  // namespace vcl

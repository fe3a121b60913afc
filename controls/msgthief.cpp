#include "controls/msgthief.h"

#include <cstring>
#include <string>

namespace {

// Executable memory for the small stubs that bind a window procedure to an object.
HANDLE ThunkHeap() {
    static HANDLE heap = ::HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0);
    return heap;
}

// Writes machine code that replaces the window-handle argument by `object` and
// jumps to `target`, so each object gets a window procedure of its own.
void BindThunk(void* memory, void* object, void* target) {
#if defined(_M_X64) || defined(__x86_64__)
    unsigned char code[] = {0x48, 0xB9, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rcx, object
                            0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rax, target
                            0xFF, 0xE0};                          // jmp rax
    std::memcpy(code + 2, &object, 8);
    std::memcpy(code + 12, &target, 8);
#else
    unsigned char code[] = {0xC7, 0x44, 0x24, 0x04, 0, 0, 0, 0,   // mov dword [esp+4], object
                            0xE9, 0, 0, 0, 0};                    // jmp target
    std::memcpy(code + 4, &object, 4);
#endif
    auto* thunk = static_cast<unsigned char*>(memory);
#if !(defined(_M_X64) || defined(__x86_64__))
    int32_t relative =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(thunk + 13));
    std::memcpy(code + 9, &relative, 4);
#endif
    std::memcpy(thunk, code, sizeof code);
    ::FlushInstructionCache(::GetCurrentProcess(), thunk, sizeof code);
}

constexpr size_t kThunkSize = 32;

void* MakeThunk(void* object, void* target) {
    void* thunk = ::HeapAlloc(ThunkHeap(), 0, kThunkSize);
    if (!thunk) throw vcl::Error("Out of memory for a window procedure");
    BindThunk(thunk, object, target);
    return thunk;
}

// What a procedure cut out of the chain still holds for the hook that cut it off.
struct Orphan {
    HWND wnd;
    WNDPROC next;
};

LRESULT CALLBACK PassOn(Orphan* orphan, UINT msg, WPARAM wparam, LPARAM lparam) {
    return ::CallWindowProcW(orphan->next, orphan->wnd, msg, wparam, lparam);
}

}  // namespace

TSBMsgThief::TSBMsgThief(vcl::Control* control, bool active, const std::vector<UINT>& messages)
    : TSBMsgThief(control->Handle(), active, messages) {
    control_ = control;
    control_->AddWindowWatcher(this);
}

TSBMsgThief::TSBMsgThief(HWND wnd, bool active, const std::vector<UINT>& messages) : wnd_(wnd) {
    if (messages.size() > static_cast<size_t>(MaxMessages))
        throw vcl::Error("You can only watch " + std::to_string(MaxMessages) +
                         " messages.\r\nCreate additional TSBMsgThief objects or increase MaxMessages");
    for (UINT msg : messages) messages_[message_count_++] = static_cast<uint16_t>(msg);
    if (active) StartWatching();
}

TSBMsgThief::~TSBMsgThief() {
    if (Active()) StopWatching();
    if (control_) control_->RemoveWindowWatcher(this);
}

void TSBMsgThief::WindowDestroying(vcl::Control*) {
    resume_ = Active();
    if (resume_) StopWatching();
}

void TSBMsgThief::WindowCreated(vcl::Control* control) {
    wnd_ = control->Handle();
    if (resume_) StartWatching();
    resume_ = false;
}

void TSBMsgThief::ControlGone(vcl::Control*) { control_ = nullptr; }

void TSBMsgThief::SetActive(bool active) {
    if (active == Active()) return;
    if (active) StartWatching();
    else StopWatching();
}

void TSBMsgThief::StartWatching() {
    old_wnd_proc_ = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd_, GWLP_WNDPROC));
    thunk_ = MakeThunk(this, reinterpret_cast<void*>(&TSBMsgThief::Dispatch));
    ::SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk_));
}

void TSBMsgThief::StopWatching() {
    // Whatever was installed after us is cut off with us. That hook still holds our
    // procedure and puts it back when it stops, so in that case our procedure
    // stays, passing every message on, instead of being freed under it.
    // A destroyed window calls nothing any more.
    bool on_top = !::IsWindow(wnd_) || ::GetWindowLongPtrW(wnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(thunk_);
    ::SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_wnd_proc_));
    if (on_top) ::HeapFree(ThunkHeap(), 0, thunk_);
    else BindThunk(thunk_, new Orphan{wnd_, old_wnd_proc_}, reinterpret_cast<void*>(&PassOn));
    thunk_ = nullptr;
}

bool TSBMsgThief::Watches(UINT msg) const {
    for (int i = 0; i < message_count_; ++i)
        if (messages_[i] == static_cast<uint16_t>(msg)) return true;
    return false;
}

LRESULT CALLBACK TSBMsgThief::Dispatch(TSBMsgThief* self, UINT msg, WPARAM wparam, LPARAM lparam) {
    TSBMessage message{msg, wparam, lparam, ::CallWindowProcW(self->old_wnd_proc_, self->wnd_, msg, wparam, lparam)};
    if (self->Watches(msg) && self->OnMessage) {
        MessageEvent handler = self->OnMessage;  // survives the handler freeing `self`
        try {
            handler(self, message);
        } catch (const std::exception& error) {
            vcl::ShowException(error);
        }
    }
    // The handler may have freed `self`: nothing of it is touched from here on.
    return message.Result;
}

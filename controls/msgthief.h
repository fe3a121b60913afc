// Watches chosen messages of a window it does not own by putting its own window
// procedure in front of the window's; the handler runs after the window's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/control.h"

struct TSBMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Watching a control (not a bare window handle), it follows the control's window
// when the window is made anew.
class TSBMsgThief final : private vcl::WindowWatcher {
public:
    static constexpr int MaxMessages = 100;
    using MessageEvent = std::function<void(TSBMsgThief* sender, TSBMessage& msg)>;

    // Creates the control's window if it does not exist yet.
    TSBMsgThief(vcl::Control* control, bool active, const std::vector<UINT>& messages);
    TSBMsgThief(HWND wnd, bool active, const std::vector<UINT>& messages);
    ~TSBMsgThief();
    TSBMsgThief(const TSBMsgThief&) = delete;
    TSBMsgThief& operator=(const TSBMsgThief&) = delete;

    HWND Wnd() const { return wnd_; }
    bool Active() const { return thunk_ != nullptr; }
    void SetActive(bool active);
    int MessageCount() const { return message_count_; }

    MessageEvent OnMessage;

private:
    void WindowCreated(vcl::Control* control) override;
    void WindowDestroying(vcl::Control* control) override;
    void ControlGone(vcl::Control* control) override;
    static LRESULT CALLBACK Dispatch(TSBMsgThief* self, UINT msg, WPARAM wparam, LPARAM lparam);
    void StartWatching();
    void StopWatching();
    bool Watches(UINT msg) const;

    HWND wnd_;
    vcl::Control* control_ = nullptr;
    bool resume_ = false;  // watching when the window went; again on the new one
    uint16_t messages_[MaxMessages] = {};
    int message_count_ = 0;
    WNDPROC old_wnd_proc_ = nullptr;
    void* thunk_ = nullptr;  // the window procedure bound to this object
};

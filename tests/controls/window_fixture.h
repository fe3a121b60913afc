// Real windows for the control tests: a visible top-level form to put controls on,
// and a message pump that runs until a condition holds.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "vcl/form.h"

namespace sctest {

// Pumps messages until `done` holds or `timeout_ms` passes; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 3000) {
    DWORD start = ::GetTickCount();
    while (!done()) {
        if (static_cast<int>(::GetTickCount() - start) > timeout_ms) return false;
        vcl::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline RECT RectIn(HWND wnd) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new vcl::Form(nullptr);
        form->SetBorderStyle(vcl::BorderStyle::None);
        form->SetBounds(40, 40, 600, 400);
        // Shown without activation, so that Wine treats it as a window no window
        // manager needs to know of and destroys it without waiting for one.
        form->Handle();
        form->SetVisible(true);
    }
    void TearDown() override {
        delete form;
        vcl::ProcessMessages();
    }
    vcl::Form* form = nullptr;
};

}  // namespace sctest

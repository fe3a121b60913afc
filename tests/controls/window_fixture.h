// Real windows for the control tests: a visible top-level form to put controls on,
// and a message pump that runs until a condition holds.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/form.h"
#include "vcl/gdi.h"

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

// What the window shows now, pixel by pixel (as painted on the screen).
inline std::vector<DWORD> Snapshot(HWND wnd) {
    RECT r;
    ::GetClientRect(wnd, &r);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.right;
    info.bmiHeader.biHeight = -r.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(r.right) * static_cast<size_t>(r.bottom));
    const vcl::WindowDC screen(wnd);
    const vcl::MemoryDC memory(screen);
    const vcl::GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(screen, r.right, r.bottom));
    {
        const vcl::SelectedObject selected(memory, bitmap);
        ::BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    }
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(r.bottom), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// A form the fixture owns; the tests reach it through form.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        owned_form_ = std::make_unique<vcl::Form>(nullptr);
        form = owned_form_.get();
        form->SetBorderStyle(vcl::BorderStyle::None);
        form->SetBounds(40, 40, 600, 400);
        // Shown without activation, so that Wine treats it as a window no window
        // manager needs to know of and destroys it without waiting for one.
        form->Handle();
        form->SetVisible(true);
    }
    void TearDown() override {
        form = nullptr;
        owned_form_.reset();
        vcl::ProcessMessages();
    }
    vcl::Form* form = nullptr;

private:
    std::unique_ptr<vcl::Form> owned_form_;
};

}  // namespace sctest

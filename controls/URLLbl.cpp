/*
 * A label drawn blue and underlined with a hand cursor; clicking it opens url_ through
 * ShellExecuteW. Only the area the caption's text covers acts as the link: WM_NCHITTEST outside it
 * returns HTTRANSPARENT, and left-button messages outside it are dropped. SetURL replaces the
 * caption only when it is empty, equals the component name, or shows the previous URL, so a
 * caption the user typed survives URL changes.
 */
#include "controls/URLLbl.h"

#include <shellapi.h>
#include <windowsx.h>

#include "platform/win32/wide.h"
#include "vcl/gdi.h"

namespace {

// Runs once during static initialization, so crHandPoint is registered before any constructor
// assigns it.
const bool kHandCursorRegistered = [] {
    vcl::RegisterCursor(crHandPoint, ::LoadCursor(nullptr, IDC_HAND));
    return true;
}();

}  // namespace

std::string URLDisplayText(const std::string& url) {
    size_t colon = url.find(':');
    std::string text = colon == std::string::npos ? url : url.substr(colon + 1);
    return text.substr(std::min(text.find_first_not_of('/'), text.size()));
}

TSBURLLabel::TSBURLLabel(vcl::Component* owner) : vcl::Label(owner) {
    GetFont().SetColor(RGB(0, 0, 255));
    GetFont().SetUnderline(true);
    SetCursor(crHandPoint);
}

void TSBURLLabel::SetURL(const std::string& url) {
    if (url == url_) return;
    std::string caption = Text();
    // This compares against the display text of the old url_, so it must run before url_ is
    // overwritten.
    if (caption.empty() || caption == Name() || caption == URLDisplayText(url_)) SetCaption(URLDisplayText(url));
    url_ = url;
}

void TSBURLLabel::Click() {
    // The base Click runs first, then the shell opens the address; its return value is ignored.
    vcl::Label::Click();
    ::ShellExecuteW(nullptr, L"open", platform::WideText(url_).c_str(), nullptr, nullptr, SW_SHOW);
}

bool TSBURLLabel::OnText(POINT point) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    // The rectangle starts with the client width and zero height. DT_CALCRECT with DT_SINGLELINE
    // replaces right and bottom with the text's extent and draws nothing.
    RECT text{0, 0, client.right, 0};
    {
        const vcl::WindowDC dc(Handle());
        const vcl::SelectedObject font(dc, GetFont().Handle());
        const std::wstring caption = platform::WideText(Text());
        ::DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    }
    const int width = text.right - text.left, room = client.right - width;
    // The result is the text's x offset for each alignment. For a client width of 100 and text
    // width of 40, room is 60, so Center gives 30, Right gives 60 and Left gives 0.
    const int left = GetAlignment() == vcl::Alignment::Center ? room / 2
                     : GetAlignment() == vcl::Alignment::Right ? room
                                                                : 0;
    return point.x >= left && point.x < left + width && point.y >= 0 && point.y < text.bottom;
}

LRESULT TSBURLLabel::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    // Only the text is the link: beside it the mouse reaches what lies under the label.
    switch (msg) {
        case WM_NCHITTEST: {
            // WM_NCHITTEST carries screen coordinates, so they are converted. The button messages
            // below already carry client coordinates.
            POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            ::ScreenToClient(Handle(), &point);
            if (!OnText(point)) return HTTRANSPARENT;
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            // Returning 0 without the base call means a press beside the text never becomes a
            // Click.
            if (!OnText(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)})) return 0;
            break;
        default:
            break;
    }
    return vcl::Label::WndProc(msg, wparam, lparam);
}

/*
 * Implements EmbossedLabel, a control that paints its own text in three coloured layers. Its
 * setters store a value and invalidate; WndProc sends WM_PAINT to Paint, which draws into an
 * off-screen bitmap and copies it to the window in one step. Depth, taken from the font height,
 * sets how far the light and dark layers are shifted.
 */
#include "vcl/extctrls.h"

#include <cstdlib>

#include "platform/win32/wide.h"
#include "vcl/gdi.h"

namespace vcl {

EmbossedLabel::EmbossedLabel(Component* owner) : Control(owner) { SetBounds(0, 0, 121, 41); }

void EmbossedLabel::CreateParams(vcl::CreateParams& params) { Control::CreateParams(params); }

void EmbossedLabel::SetAlignment(Alignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void EmbossedLabel::SetHighlight(Color color) {
    highlight_ = color;
    Invalidate();
}

void EmbossedLabel::SetShadow(Color color) {
    shadow_ = color;
    Invalidate();
}

int EmbossedLabel::Depth() const {
    // GetFont is not const, hence the cast. A font height of -11 gives 0 and so the minimum of 1;
    // -32 gives 2.
    const int depth = std::abs(const_cast<EmbossedLabel*>(this)->GetFont().Height()) / 16;
    return depth < 1 ? 1 : depth;
}

LRESULT EmbossedLabel::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Reporting the background as erased leaves the whole client area to Paint, which
            // fills it itself.
            return 1;
        case WM_PAINT: {
            const PaintDC dc(Handle());
            Paint(dc);
            return 0;
        }
        case WM_SETTEXT: {
            // The base handler stores the new text first; only then is the repaint requested.
            LRESULT r = Control::WndProc(msg, wparam, lparam);
            Invalidate();
            return r;
        }
        default:
            return Control::WndProc(msg, wparam, lparam);
    }
}

void EmbossedLabel::Paint(HDC dc) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    // Drawn off screen first, so the three layers never flicker.
    const MemoryDC mem(dc);
    const GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, client.right, client.bottom));
    // These objects and the font selection below are destroyed in reverse order at the end of
    // Paint, so both selections go before the bitmap and the memory DC.
    const SelectedObject selected_bitmap(mem, bitmap);
    ::FillRect(mem, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const SelectedObject selected_font(mem, GetFont().Handle());
    ::SetBkMode(mem, TRANSPARENT);
    const std::wstring text = platform::WideText(Text());
    const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER |
                        (alignment_ == Alignment::Center ? DT_CENTER
                         : alignment_ == Alignment::Right ? DT_RIGHT
                                                          : DT_LEFT);
    const int depth = Depth();
    const struct {
        int offset;
        Color color;
    } layers[] = {{-depth, highlight_}, {depth, shadow_}, {0, GetFont().color()}};
    // Each rectangle is narrowed by depth on both sides, so the shifted copies keep clear of the
    // left and right edges.
    for (const auto& layer : layers) {
        RECT r = client;
        ::OffsetRect(&r, layer.offset, layer.offset);
        ::InflateRect(&r, -depth, 0);
        ::SetTextColor(mem, ColorToRGB(layer.color));
        ::DrawTextW(mem, text.c_str(), -1, &r, format);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
}

}  // namespace vcl

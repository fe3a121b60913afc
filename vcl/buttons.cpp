/*
 * Implements two buttons that show a bitmap glyph. SpeedButton is a control that paints itself and
 * tracks the mouse itself; BitBtn is a standard push button that gets its bitmap through a
 * common-controls image list. SpeedButton keeps its own copy of the glyph, which may hold several
 * images of equal width side by side, and repaints on every property change; mouse capture and its
 * pressed and hot flags decide the face it draws. Both take the bitmap's bottom-left pixel as the
 * transparent colour.
 */
#include "vcl/buttons.h"

#include <windowsx.h>

#include "platform/win32/wide.h"
#include "vcl/gdi.h"

// The linker places this symbol at the start of the module's image, so its address is the
// HINSTANCE of the module that contains this code.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

HBITMAP LoadModuleBitmap(const char* name) {
    return ::LoadBitmapW(reinterpret_cast<HINSTANCE>(&__ImageBase), platform::WideText(name).c_str());
}

SpeedButton::SpeedButton(Component* owner) : Control(owner) { SetBounds(0, 0, 23, 22); }

SpeedButton::~SpeedButton() = default;

void SpeedButton::CreateParams(vcl::CreateParams& params) { params.class_name = OwnWindowClass(); }

void SpeedButton::SetGlyph(HBITMAP bitmap) {
    // CopyImage makes a new bitmap, so the caller keeps its own bitmap to free.
    glyph_.Reset(bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : nullptr);
    Invalidate();
}

void SpeedButton::SetNumGlyphs(int count) {
    // Keeping this at least 1 prevents a division by zero when PaintFace splits the bitmap width.
    num_glyphs_ = count < 1 ? 1 : count;
    Invalidate();
}

void SpeedButton::SetFlat(bool on) {
    flat_ = on;
    Invalidate();
}

void SpeedButton::SetLayout(ButtonLayout layout) {
    layout_ = layout;
    Invalidate();
}

void SpeedButton::SetMargin(int margin) {
    margin_ = margin;
    Invalidate();
}

void SpeedButton::SetSpacing(int spacing) {
    spacing_ = spacing;
    Invalidate();
}

void SpeedButton::Click() { Control::Click(); }

void SpeedButton::SetPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    Invalidate();
}

void SpeedButton::MouseDown(int x, int y) {
    if (OnMouseDown) OnMouseDown(this, x, y);
}

void SpeedButton::MouseUp(int, int) {}

LRESULT SpeedButton::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            // A disabled button passes the click on without capturing the mouse.
            if (!Enabled()) break;
            ::SetCapture(Handle());
            tracking_ = true;
            SetPressed(true);
            MouseDown(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_MOUSEMOVE: {
            POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            RECT r;
            ::GetClientRect(Handle(), &r);
            // While the button is held, the pressed look follows the pointer in and out of the
            // button.
            if (tracking_) SetPressed(::PtInRect(&r, p) != FALSE);
            if (!hot_) {
                hot_ = true;
                // TME_LEAVE asks for a single WM_MOUSELEAVE; hot_ stops the request from repeating
                // until that message clears it.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
                ::TrackMouseEvent(&track);
                Invalidate();
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            hot_ = false;
            Invalidate();
            return 0;
        case WM_LBUTTONUP: {
            if (!tracking_) break;
            tracking_ = false;
            POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            RECT r;
            ::GetClientRect(Handle(), &r);
            // Releasing the mouse outside the button cancels the click.
            bool click = ::PtInRect(&r, p) != FALSE;
            SetPressed(false);
            if (::GetCapture() == Handle()) ::ReleaseCapture();
            if (click) Click();
            MouseUp(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lparam is the window that now has the capture; losing the capture to another window
            // drops the press without a click.
            if (tracking_ && reinterpret_cast<HWND>(lparam) != Handle()) {
                tracking_ = false;
                SetPressed(false);
            }
            break;
        case WM_ENABLE:
            Invalidate();
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            const PaintDC dc(Handle());
            Paint(dc);
            return 0;
        }
        default:
            break;
    }
    return Control::WndProc(msg, wparam, lparam);
}

void SpeedButton::Paint(HDC dc) { PaintFace(dc); }

void SpeedButton::PaintFace(HDC dc) {
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    // A pressed button looks sunk, a raised edge is drawn unless the button is flat, and a flat
    // button shows a thin raised edge only while hot and enabled.
    if (pressed_) ::DrawEdge(dc, &r, flat_ ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat_) ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    else if (hot_ && Enabled()) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);

    int gw = 0, gh = 0;
    BITMAP bm{};
    // A 32x16 bitmap with 2 glyphs gives 16x16 images.
    if (glyph_ && ::GetObjectW(glyph_, sizeof bm, &bm)) gw = bm.bmWidth / num_glyphs_, gh = bm.bmHeight;
    const std::wstring text = platform::WideText(Text());
    const SelectedObject font(dc, GetFont().Handle());
    SIZE ts{0, 0};
    if (!text.empty()) ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ts);
    // The spacing applies only when there are both a glyph and text.
    int gap = (gw && !text.empty()) ? spacing_ : 0;
    bool horizontal = layout_ == ButtonLayout::GlyphLeft || layout_ == ButtonLayout::GlyphRight;
    int total = horizontal ? gw + gap + ts.cx : gh + gap + ts.cy;
    int extent = horizontal ? r.right : r.bottom;
    // A negative margin centres the block: a 23-wide button with a 16-wide glyph and no text, laid
    // out GlyphLeft, starts at (23 - 16) / 2 = 3.
    int start = margin_ < 0 ? (extent - total) / 2 : margin_;
    int shift = pressed_ ? 1 : 0;
    // Both parts start centred on both axes; the layout then moves them only along its own axis.
    POINT glyph{(r.right - gw) / 2, (r.bottom - gh) / 2}, caption{(r.right - ts.cx) / 2, (r.bottom - ts.cy) / 2};
    switch (layout_) {
        case ButtonLayout::GlyphLeft: glyph.x = start, caption.x = start + gw + gap; break;
        case ButtonLayout::GlyphRight: caption.x = start, glyph.x = start + ts.cx + gap; break;
        case ButtonLayout::GlyphTop: glyph.y = start, caption.y = start + gh + gap; break;
        case ButtonLayout::GlyphBottom: caption.y = start, glyph.y = start + ts.cy + gap; break;
    }
    if (gw) {
        const MemoryDC mem(dc);
        const SelectedObject selected(mem, glyph_);
        // The second image serves the disabled state when the bitmap has more than one.
        int image = (!Enabled() && num_glyphs_ > 1) ? 1 : 0;
        // The bottom-left pixel of the chosen image gives the colour left out.
        COLORREF transparent = ::GetPixel(mem, image * gw, gh - 1);
        ::TransparentBlt(dc, glyph.x + shift, glyph.y + shift, gw, gh, mem, image * gw, 0, gw, gh, transparent);
    }
    if (!text.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        ::TextOutW(dc, caption.x + shift, caption.y + shift, text.c_str(), static_cast<int>(text.size()));
    }
}

}  // namespace vcl

namespace vcl {

BitBtn::BitBtn(Component* owner) : Button(owner) {}

BitBtn::~BitBtn() {
    if (images_) ::ImageList_Destroy(images_);
}

void BitBtn::SetGlyph(HBITMAP bitmap) {
    if (images_) ::ImageList_Destroy(images_);
    images_ = nullptr;
    BITMAP bm{};
    if (bitmap && ::GetObjectW(bitmap, sizeof bm, &bm)) {
        COLORREF transparent;
        {
            const MemoryDC mem(nullptr);
            const SelectedObject selected(mem, bitmap);
            // The block ends the bitmap's selection into the memory DC before ImageList_AddMasked
            // uses it.
            transparent = ::GetPixel(mem, 0, bm.bmHeight - 1);
        }
        // The list is as wide as the whole bitmap, so it holds one image; pixels of the
        // transparent colour are masked out.
        images_ = ::ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0);
        ::ImageList_AddMasked(images_, bitmap, transparent);
    }
    // Recreating the window lets CreateWnd hand the new list to it; with no bitmap, the new window
    // has no image.
    if (HandleAllocated()) RecreateWnd();
}

void BitBtn::CreateWnd() {
    Button::CreateWnd();
    if (!images_) return;
    BUTTON_IMAGELIST list{};
    list.himl = images_;
    // The image sits at the left, 4 pixels in from the edge.
    list.margin = {4, 0, 0, 0};
    list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
}

}  // namespace vcl

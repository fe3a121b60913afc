/*
 * A speed button that takes Tab focus, draws a focus rectangle and responds to Space and Enter,
 * plus an edit that creates such a button. The button sits flush against the edit's right edge
 * with the same top and height, and its clicks go to OnButtonClick. The button's properties are
 * exposed through a TCustomSBButtonProperties object, created last in the constructor.
 */
#include "controls/btnedit.h"

TSBSpeedButton::TSBSpeedButton(vcl::Component* owner) : vcl::SpeedButton(owner) { SetTabStop(true); }

LRESULT TSBSpeedButton::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_GETDLGCODE: {
            // Enter is this button's, not the dialog's default button's.
            const auto* key = reinterpret_cast<const MSG*>(lparam);
            // lparam may be null when the query carries no message, so it is checked before use.
            return key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0;
        }
        case WM_KEYDOWN:
            if (wparam != VK_SPACE && wparam != VK_RETURN) break;
            // When disabled the key is still consumed: it returns 0 without reaching the base
            // class.
            if (Enabled()) Click();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The repaint lets Paint add or remove the focus rectangle.
            Invalidate();
            break;
        default:
            break;
    }
    return vcl::SpeedButton::WndProc(msg, wparam, lparam);
}

void TSBSpeedButton::Paint(HDC dc) {
    PaintFace(dc);
    if (!Focused()) return;
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::InflateRect(&r, -2, -2);
    ::DrawFocusRect(dc, &r);
}

TCustomSBBtnEdit::TCustomSBBtnEdit(vcl::Component* owner) : vcl::Edit(owner) {
    button_ = new TSBSpeedButton(this);
    // The button starts square, as wide and tall as the edit.
    button_->SetBounds(0, 0, Height(), Height());
    button_->OnClick = [this](vcl::Control*) { ButtonClick(); };
    button_->SetFlat(true);
    // CreateButtonProperties is virtual but is called inside a constructor, so this always builds
    // the base TCustomSBButtonProperties. SetBounds skips the button until btn_ is set here.
    btn_ = CreateButtonProperties();
}

TCustomSBBtnEdit::~TCustomSBBtnEdit() { delete btn_; }

TCustomSBButtonProperties* TCustomSBBtnEdit::CreateButtonProperties() { return new TCustomSBButtonProperties(button_); }

// Always throws. Btn() is the only way to reach the properties.
void TCustomSBBtnEdit::SetBtn(TCustomSBButtonProperties*) { throw vcl::Error("You can't set this property!"); }

void TCustomSBBtnEdit::SetParent(vcl::Control* parent) {
    vcl::Edit::SetParent(parent);
    // Only the first non-null parent is passed on. Later reparenting of the edit leaves the button
    // where it was.
    if (parent && !button_parented_) {
        button_->SetParent(parent);
        button_parented_ = true;
    }
}

void TCustomSBBtnEdit::SetBounds(int left, int top, int width, int height) {
    vcl::Edit::SetBounds(left, top, width, height);
    // The button's x is Left() + Width(), just outside the edit. Its width comes from the
    // properties and its height follows the edit.
    if (btn_) button_->SetBounds(Left() + Width(), Top(), btn_->Width(), Height());
}

void TCustomSBBtnEdit::ButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
}

void TCustomSBBtnEdit::LoadGlyph(const char* resource) {
    const vcl::GdiObject<HBITMAP> glyph(vcl::LoadModuleBitmap(resource));
    btn_->SetGlyph(glyph, 2);
}

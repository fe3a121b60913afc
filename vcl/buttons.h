// A push button this library paints itself: a glyph strip (normal, disabled
// images side by side; the bottom-left pixel's colour is transparent), an
// optional caption, flat or raised look. It never takes the focus.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "vcl/stdctrls.h"

namespace vcl {

enum class ButtonLayout { GlyphLeft, GlyphRight, GlyphTop, GlyphBottom };

class SpeedButton : public Control {
public:
    explicit SpeedButton(Component* owner);
    ~SpeedButton() override;

    void SetGlyph(HBITMAP bitmap);  // takes a copy
    HBITMAP Glyph() const { return glyph_; }
    int NumGlyphs() const { return num_glyphs_; }
    void SetNumGlyphs(int count);
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    ButtonLayout Layout() const { return layout_; }
    void SetLayout(ButtonLayout layout);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    std::string Hint;
    bool ShowHint = false, ParentShowHint = true, ParentFont = true;

    bool Pressed() const { return pressed_; }  // shown pressed under the mouse
    void Click() override;

    std::function<void(SpeedButton*, int x, int y)> OnMouseDown;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    virtual void MouseDown(int x, int y);
    virtual void MouseUp(int x, int y);
    virtual void Paint(HDC dc);
    void PaintFace(HDC dc);

private:
    void SetPressed(bool pressed);

    GdiObject<HBITMAP> glyph_;
    int num_glyphs_ = 1;
    bool flat_ = false, pressed_ = false, tracking_ = false, hot_ = false;
    ButtonLayout layout_ = ButtonLayout::GlyphLeft;
    int margin_ = -1, spacing_ = 4;
};

// A push button with a glyph left of its caption (the glyph's bottom-left pixel
// colour is transparent).
class BitBtn : public Button {
public:
    explicit BitBtn(Component* owner);
    ~BitBtn() override;
    void SetGlyph(HBITMAP bitmap);  // takes a copy

protected:
    void CreateWnd() override;

private:
    HIMAGELIST images_ = nullptr;
};

// Loads a bitmap resource of the module that holds this code.
HBITMAP LoadModuleBitmap(const char* name);

}  // namespace vcl

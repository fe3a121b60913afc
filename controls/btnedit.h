// A one-line edit with a small button standing just right of it.
#pragma once

#include <functional>
#include <string>

#include "vcl/buttons.h"
#include "vcl/control.h"

// The button beside the field: next after it in the Tab order; Space or Enter
// presses it while it shows the focus rectangle.
class TSBSpeedButton : public vcl::SpeedButton {
public:
    explicit TSBSpeedButton(vcl::Component* owner);

protected:
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    void Paint(HDC dc) override;
};

// The published face of the edit's button: every property reads and writes the
// button itself.
class TCustomSBButtonProperties {
public:
    explicit TCustomSBButtonProperties(TSBSpeedButton* button) : button_(button) {}
    virtual ~TCustomSBButtonProperties() = default;

    std::string Caption() const { return button_->Text(); }
    void SetCaption(const std::string& text) { button_->SetText(text); }
    bool Enabled() const { return button_->Enabled(); }
    void SetEnabled(bool on) { button_->SetEnabled(on); }
    std::string Hint() const { return button_->Hint; }
    void SetHint(const std::string& hint) { button_->Hint = hint; }
    vcl::ButtonLayout Layout() const { return button_->Layout(); }
    void SetLayout(vcl::ButtonLayout layout) { button_->SetLayout(layout); }
    int Margin() const { return button_->Margin(); }
    void SetMargin(int margin) { button_->SetMargin(margin); }
    bool ParentFont() const { return button_->ParentFont; }
    void SetParentFont(bool on) { button_->ParentFont = on; }
    bool ParentShowHint() const { return button_->ParentShowHint; }
    void SetParentShowHint(bool on) { button_->ParentShowHint = on; }
    bool ShowHint() const { return button_->ShowHint; }
    void SetShowHint(bool on) { button_->ShowHint = on; }
    int Spacing() const { return button_->Spacing(); }
    void SetSpacing(int spacing) { button_->SetSpacing(spacing); }
    bool Visible() const { return button_->Visible(); }
    void SetVisible(bool on) { button_->SetVisible(on); }
    int Width() const { return button_->Width(); }
    void SetWidth(int width) { button_->SetBounds(button_->Left(), button_->Top(), width, button_->Height()); }
    bool Flat() const { return button_->Flat(); }
    void SetFlat(bool on) { button_->SetFlat(on); }
    void SetGlyph(HBITMAP bitmap, int count) {
        button_->SetGlyph(bitmap);
        button_->SetNumGlyphs(count);
    }

private:
    TSBSpeedButton* button_;
};

class TCustomSBBtnEdit : public vcl::Edit {
public:
    explicit TCustomSBBtnEdit(vcl::Component* owner);
    ~TCustomSBBtnEdit() override;

    TSBSpeedButton* Button() const { return button_; }
    TCustomSBButtonProperties* Btn() const { return btn_; }
    [[noreturn]] void SetBtn(TCustomSBButtonProperties*);  // read-only in use

    void SetParent(vcl::Control* parent) override;
    void SetBounds(int left, int top, int width, int height) override;

    std::function<void(vcl::Control*)> OnButtonClick;

protected:
    virtual TCustomSBButtonProperties* CreateButtonProperties();
    virtual void ButtonClick();
    // Gives the button a glyph resource of the module: normal and disabled images.
    void LoadGlyph(const char* resource);

private:
    TSBSpeedButton* button_ = nullptr;
    bool button_parented_ = false;
    TCustomSBButtonProperties* btn_ = nullptr;
};

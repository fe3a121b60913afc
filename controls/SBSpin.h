// Whole-number edit with an up/down button pair inside its right edge.
#pragma once

#include <functional>

#include "vcl/buttons.h"
#include "vcl/form.h"

// A speed button that repeats its click while held: after 400 ms, then every 100 ms.
class TTimerSpeedButton : public vcl::SpeedButton {
public:
    // The owner is passed on to vcl::SpeedButton; repeat_timer_ stays null until code outside this
    // header sets it.
    explicit TTimerSpeedButton(vcl::Component* owner);
    bool FocusRect() const { return focus_rect_; }
    void SetFocusRect(bool on);
    bool AllowTimer() const { return allow_timer_; }
    // Only stores the flag, with no repaint or other side effect.
    void SetAllowTimer(bool on) { allow_timer_ = on; }
    // Returns repeat_timer_ as it is, so callers must allow for null.
    vcl::Timer* RepeatTimer() const { return repeat_timer_; }

protected:
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;
    void Paint(HDC dc) override;

private:
    void TimerExpired();

    vcl::Timer* repeat_timer_ = nullptr;
    bool focus_rect_ = false;
    // Starts false; AllowTimer and SetAllowTimer read and write it directly.
    bool allow_timer_ = false;
};

// Holds two TTimerSpeedButton pointers, up_ and down_, plus the one that has the focus, and a
// separate control that takes the keyboard focus.
class TSBSpinButton : public vcl::Control {
public:
    explicit TSBSpinButton(vcl::Component* owner);

    // UpButton, DownButton and FocusedButton return raw pointers that start as nullptr.
    TTimerSpeedButton* UpButton() const { return up_; }
    TTimerSpeedButton* DownButton() const { return down_; }
    TTimerSpeedButton* FocusedButton() const { return focused_; }
    vcl::Control* FocusControl() const { return focus_control_; }
    void SetFocusControl(vcl::Control* control);
    // No bitmap loads the module's "SpinUp" / "SpinDown".
    void SetUpGlyph(HBITMAP bitmap);
    // Same rule as SetUpGlyph, for the lower button and "SpinDown".
    void SetDownGlyph(HBITMAP bitmap);

    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

    // Both callbacks are empty by default, and calling an empty std::function throws
    // std::bad_function_call, so test them before invoking.
    std::function<void(TSBSpinButton*)> OnUpClick;
    std::function<void(TSBSpinButton*)> OnDownClick;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    void Resize() override;
    void Notification(vcl::Component* component, vcl::Operation operation) override;

private:
    TTimerSpeedButton* CreateButton();
    void AdjustButtonSize();
    void SetFocusBtn(TTimerSpeedButton* button);
    void ButtonMouseDown(TTimerSpeedButton* button);
    void SetGlyph(TTimerSpeedButton* button, HBITMAP bitmap, const char* resource);

    TTimerSpeedButton* up_ = nullptr;
    TTimerSpeedButton* down_ = nullptr;
    TTimerSpeedButton* focused_ = nullptr;
    // Starts null; SetFocusControl sets it.
    vcl::Control* focus_control_ = nullptr;
};

class TSBSpinEdit : public vcl::Edit {
public:
    explicit TSBSpinEdit(vcl::Component* owner);

    int MinValue() const { return min_value_; }
    // The setters store values as given.
    void SetMinValue(int value) { min_value_ = value; }
    int MaxValue() const { return max_value_; }
    void SetMaxValue(int value) { max_value_ = value; }
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    bool EditorEnabled() const { return editor_enabled_; }
    void SetEditorEnabled(bool on) { editor_enabled_ = on; }
    TSBSpinButton* Button() const { return button_; }

    // Text that is no 32-bit number reads as MinValue.
    int Value() const;
    // The text read back through Value follows the rule stated above it.
    void SetValue(int value);
    int CheckValue(int value) const;
    int GetMinHeight();

    virtual void UpClick();
    virtual void DownClick();
    virtual bool IsValidChar(wchar_t key) const;  // a typed character, in UTF-16

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

private:
    void SetEditRect();

    // Nothing here keeps min_value_ <= max_value_ or increment_ above zero. Both bounds start at 0
    // and the step at 1.
    int min_value_ = 0, max_value_ = 0, increment_ = 1;
    TSBSpinButton* button_ = nullptr;
    // Starts true; SetEditorEnabled changes only this flag.
    bool editor_enabled_ = true;
};

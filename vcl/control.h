// Controls: one window handle each, created on demand and re-creatable, with the
// bounds, enabled and visible state kept while no window exists.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/component.h"
#include "vcl/gdi.h"

namespace vcl {

// A colour: an RGB value, or a system colour index with the top bit set.
using Color = DWORD;
constexpr Color SystemColor(int index) { return 0x80000000u | static_cast<DWORD>(index); }
constexpr Color clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr Color clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr Color clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr Color clWindow = SystemColor(COLOR_WINDOW);
COLORREF ColorToRGB(Color color);

// Cursor ids of the application's cursor table; 0 is the window class's own.
constexpr int crDefault = 0;
void RegisterCursor(int id, HCURSOR cursor);  // the first registration of an id wins
HCURSOR CursorOf(int id);

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// The screen's pixels per inch; descriptions are written for 96.
int ScreenDpi();

// A font as an object: face, height, style and colour. Heights are pixels (negative:
// the character height without internal leading), as a description at 96 dpi
// states them. A face that is not installed is replaced by a similar one.
class Font {
public:
    Font();  // MS Sans Serif 8 pt, height -11
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    void SetSize(int points);  // at 96 dpi
    unsigned Style() const { return style_; }
    void SetStyle(unsigned style);
    bool Underline() const { return (style_ & fsUnderline) != 0; }
    void SetUnderline(bool on) { SetStyle(on ? style_ | fsUnderline : style_ & ~fsUnderline); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Face, height and style of another font; the colour stays.
    void AssignShape(const Font& other);
    HFONT Handle();  // valid until the next change
    // The face used for drawing: Name(), or its stand-in when it is not installed.
    std::string InstalledName() const;

    // Told when face, height or style change.
    std::function<void()> OnChange;

private:
    void Changed();

    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    unsigned style_ = 0;
    Color color_ = clWindowText;
    GdiObject<HFONT> handle_;  // made when first asked for
};

struct CreateParams {
    std::string class_name;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND owner = nullptr;  // a top-level window's owner
};

// Where a control sits in its parent when the parent lays its children out.
enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Alignment { Left, Center, Right };

class Control;
class PopupMenu;

// Hears when a control's window is made and before it goes for a new one, and when
// the control itself goes: whoever hooks the window follows it to its new handle.
class WindowWatcher {
public:
    virtual void WindowCreated(Control*) {}
    virtual void WindowDestroying(Control*) {}
    virtual void ControlGone(Control*) {}

protected:
    ~WindowWatcher() = default;
};

class Control : public Component {
public:
    explicit Control(Component* owner);
    ~Control() override;

    HWND Handle();  // creates the window (and its parent's) when needed
    bool HandleAllocated() const { return wnd_ != nullptr; }
    void DestroyHandle();
    void RecreateWnd();
    void AddWindowWatcher(WindowWatcher* watcher);
    void RemoveWindowWatcher(WindowWatcher* watcher);
    static Control* FromHandle(HWND wnd);

    Control* Parent() const { return parent_; }
    virtual void SetParent(Control* parent);
    HWND ParentWindow() const { return parent_wnd_; }
    void SetParentWindow(HWND wnd);  // a window this library does not wrap
    const std::vector<Control*>& Controls() const { return controls_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);
    int ClientWidth();
    int ClientHeight();

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    std::string Text() const;
    void SetText(const std::string& text);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool on);
    int Cursor() const { return cursor_; }
    void SetCursor(int id) { cursor_ = id; }
    Font& GetFont() { return font_; }
    // Whether the control draws with its parent's font; setting a face, height or
    // style of its own ends that.
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool on);
    // The control's own id among its parent's children (WM_COMMAND, GetDlgItem).
    int Id() const { return id_; }
    // This control or one inside it with the id; null when there is none.
    Control* FindById(int id);

    Align GetAlign() const { return align_; }
    void SetAlign(Align align);
    // Places the aligned children: top and bottom first, then left and right, the
    // rest of the client area to the client-aligned one.
    void AlignControls();
    // Grows or shrinks bounds and own font by multiplier / divisor.
    virtual void ScaleBy(int multiplier, int divisor);

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();
    void Invalidate();
    LRESULT Perform(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);

    // Opens on right click, Shift+F10 and the menu key.
    PopupMenu* GetPopupMenu() const { return popup_menu_; }
    void SetPopupMenu(PopupMenu* menu);

    std::function<void(Control*)> OnClick;

    // Files dragged from the shell (Explorer, the file manager) may be dropped on
    // the window; OnDropFiles hears their full paths, in the order given.
    bool AcceptFiles() const { return accept_files_; }
    void SetAcceptFiles(bool on);
    std::function<void(Control*, const std::vector<std::string>& files)> OnDropFiles;

protected:
    void Notification(Component* component, Operation operation) override;
    // Where a popup menu opened from the keyboard goes (screen coordinates); false
    // leaves it at the control's top-left corner.
    virtual bool KeyboardMenuPoint(POINT&) { return false; }
    virtual void CreateParams(vcl::CreateParams& params);
    virtual void CreateWnd();   // the window is made here; overrides add set-up after it
    virtual void DestroyWnd();  // the window goes here; overrides add clean-up after it
    virtual LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam);
    LRESULT DefaultHandler(UINT msg, WPARAM wparam, LPARAM lparam);

    virtual void Resize() {}
    virtual void DoEnter() {}  // after the window took the focus
    virtual void DoExit() {}   // after the window lost the focus
    virtual void Click();
    virtual void Command(WORD) {}           // a notification the parent passed back
    virtual LRESULT Notify(NMHDR*) { return 0; }  // WM_NOTIFY the parent passed back
    virtual void FontChanged();             // after the font's face, height or style changed
    // The top-level control hears of every change of the focus among its controls.
    virtual void FocusMoved(Control*) {}
    virtual HBRUSH CtlColor(HDC) { return nullptr; }

private:
    static LRESULT CALLBACK StdWndProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
    void CreateHandle();
    void HandleGone();
    void ReadBounds();
    HWND ParentHandle();
    void TakeParentFont();

    HWND wnd_ = nullptr;
    WNDPROC default_proc_ = nullptr;
    Control* parent_ = nullptr;
    HWND parent_wnd_ = nullptr;
    std::vector<Control*> controls_;
    std::vector<WindowWatcher*> watchers_;
    PopupMenu* popup_menu_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true, visible_ = true, tab_stop_ = false, accept_files_ = false;
    int cursor_ = crDefault;
    int id_;
    Align align_ = Align::None;
    bool parent_font_ = true, taking_parent_font_ = false;
    std::string text_;
    Font font_;
};

// One-line edit.
class Edit : public Control {
public:
    explicit Edit(Component* owner);
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool on);
    bool AutoSelect() const { return auto_select_; }
    void SetAutoSelect(bool on) { auto_select_ = on; }
    void SelectAll();
    std::function<void(Control*)> OnChange;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    void Command(WORD code) override;
    void DoEnter() override;

private:
    bool read_only_ = false;
    bool auto_select_ = true;
};

// Static text that sizes itself to its text unless told otherwise.
class Label : public Control {
public:
    explicit Label(Component* owner);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    void SetCaption(const std::string& text);
    Control* FocusControl() const { return focus_control_; }
    void SetFocusControl(Control* control) { focus_control_ = control; }
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    void AdjustSize();

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void Command(WORD code) override;
    void FontChanged() override;
    HBRUSH CtlColor(HDC dc) override;
    void Notification(Component* component, Operation operation) override;

private:
    bool auto_size_ = true;
    Alignment alignment_ = Alignment::Left;
    Control* focus_control_ = nullptr;
};

// Reports an error that reached a message handler (a message box through
// platform::ShowMessageBox); nothing propagates into the system's code.
void ShowException(const std::exception& error);

// The window class of windows this library paints itself.
const char* OwnWindowClass();

}  // namespace vcl

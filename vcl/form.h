// Forms (top-level, or child of a window this library does not wrap), timers, the
// message pump, and building a form from a description written in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/actions.h"
#include "vcl/control.h"

namespace vcl {

enum ModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };
enum class CloseAction { None, Hide, Free };
// The frame: resizable, a dialog frame, a fixed single line, or none at all.
enum class BorderStyle { Sizeable, Dialog, Single, None };
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
// Where the form opens: at its designed bounds, or centred on the screen.
enum class Position { Designed, ScreenCenter };

class Button;
class MainMenu;

class Form : public Control {
public:
    explicit Form(Component* owner);
    ~Form() override;

    // Runs a modal loop until ModalResult becomes non-zero and CloseQuery agrees.
    int ShowModal();
    int GetModalResult() const { return modal_result_; }
    void SetModalResult(int result) { modal_result_ = result; }
    void Show();
    BorderStyle GetBorderStyle() const { return border_style_; }
    void SetBorderStyle(BorderStyle style) { border_style_ = style; }
    unsigned BorderIcons() const { return border_icons_; }
    void SetBorderIcons(unsigned icons) { border_icons_ = icons; }
    void SetPosition(Position position) { position_ = position; }
    // Sizes the window so that its client area is width x height.
    void SetClientSize(int width, int height);
    void SetIcon(HICON icon);  // not owned
    // The control that gets the focus whenever the form is activated; the last one
    // focused once the user moved on.
    Control* ActiveControl() const { return active_control_; }
    void SetActiveControl(Control* control);
    // Whether the loader scales the form to the screen's dpi (it is described at 96).
    bool Scaled() const { return scaled_; }
    void SetScaled(bool on) { scaled_ = on; }
    void ScaleBy(int multiplier, int divisor) override;
    void Close();
    // Destroys the form once the messages already queued for it are handled.
    void Release();
    virtual bool CloseQuery();
    // The menu bar; null removes it, also while the form shows.
    MainMenu* GetMenu() const { return menu_; }
    void SetMenu(MainMenu* menu);
    // Runs the shortcut of the form's main menu or action lists; whether one ran.
    bool ExecuteShortCut(ShortCut shortcut);

    // Runs OnCreate; FormLoader::Finish calls it after the description is read.
    void DoCreate();

    std::function<void(Form*)> OnCreate;
    std::function<void(Form*)> OnDestroy;
    std::function<void(Form*, bool& can_close)> OnCloseQuery;
    std::function<void(Form*, CloseAction& action)> OnClose;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
    void FocusMoved(Control* focused) override;
    void Notification(Component* component, Operation operation) override;

private:
    void WindowStyle(DWORD& style, DWORD& ex_style) const;
    void PlaceOnScreen();
    void DetachMenu();
    // The enabled, visible button that Enter (or Escape) presses.
    Button* FindButton(bool cancel);

    BorderStyle border_style_ = BorderStyle::Sizeable;
    unsigned border_icons_ = biSystemMenu | biMinimize | biMaximize;
    Position position_ = Position::Designed;
    int client_width_ = 0, client_height_ = 0;  // 0: the bounds say the window's size
    HICON icon_ = nullptr;
    HWND owner_ = nullptr;
    Control* active_control_ = nullptr;
    MainMenu* menu_ = nullptr;
    int modal_result_ = mrNone;
    bool modal_ = false, scaled_ = true;
};

// A window timer; OnTimer runs from whichever message loop is pumping.
class Timer : public Component {
public:
    explicit Timer(Component* owner);
    ~Timer() override;
    UINT Interval() const { return interval_; }
    void SetInterval(UINT ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    std::function<void(Timer*)> OnTimer;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void Update();

    UINT interval_ = 1000;
    bool enabled_ = true;
    UINT_PTR id_ = 0;
};

// An icon resource of the module that holds this code, at the system's size; the
// system keeps it for the module's lifetime.
HICON LoadModuleIcon(const char* name);

// Handles every message waiting in the thread's queue, then returns. Shortcut keys
// go to the active form's actions and menu first.
void ProcessMessages();
// The accelerator step of every message loop: a key message that is a shortcut of
// the active form runs it; true when the message was used up.
bool HandleShortCut(const MSG& message);

// Reads a form description written in code. Components are created in order, with
// the form as owner, and flagged as loading while their properties are set.
// Finish() then resolves references, calls Loaded() on every component in creation
// order, and finally runs the form's creation handler.
class FormLoader {
public:
    explicit FormLoader(Form& form);

    template <class T, class Setup>
    T* Add(const std::string& name, Setup&& setup) {
        T* component = new T(&form_);
        component->SetName(name);
        component->BeginLoading();
        setup(*component);
        read_.push_back(component);
        return component;
    }

    // A component nested in `parent`'s entry: read like the others, then handed
    // to its parent through the description path.
    template <class T, class Setup>
    T* AddNested(Component* parent, const std::string& name, Setup&& setup) {
        T* component = Add<T>(name, std::forward<Setup>(setup));
        component->ReadParent(parent);
        return component;
    }

    // A reference to another component, resolved once everything is read.
    void Reference(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }

    void Finish();

private:
    Form& form_;
    std::vector<Component*> read_;
    std::vector<std::function<void()>> fixups_;
};

}  // namespace vcl

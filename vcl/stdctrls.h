// Push buttons, group boxes and panels.
#pragma once

#include "vcl/form.h"

namespace vcl {

// A push button. Click sets the form's modal result (when it has one of its own)
// before OnClick runs. The default button answers Enter, the cancel button Escape;
// while a button has the focus, Enter presses that one instead.
class Button : public Control {
public:
    explicit Button(Component* owner);

    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    int ModalResult() const { return modal_result_; }
    void SetModalResult(int result) { modal_result_ = result; }
    void Click() override;
    // The button shows the action's caption and state and runs it when clicked.
    Action* GetAction() const { return link_.Get(); }
    void SetAction(Action* action);

    // Drawn as the button Enter presses: the focused button, or the default one
    // while the focus is on something that is no button.
    void UpdateActive(Control* focused);
    bool Active() const { return active_; }

protected:
    void CreateParams(vcl::CreateParams& params) override;
    void Command(WORD code) override;
    void Notification(Component* component, Operation operation) override;

private:
    void ActionChanged();

    ActionLink link_;
    bool default_ = false, cancel_ = false, active_ = false;
    int modal_result_ = mrNone;
};

// A frame with a caption around a group of controls.
class GroupBox : public Control {
public:
    explicit GroupBox(Component* owner);

protected:
    void CreateParams(vcl::CreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;
};

// A plain container without bevel; with an Align it fills a side of its parent.
class Panel : public Control {
public:
    explicit Panel(Component* owner);

protected:
    void CreateParams(vcl::CreateParams& params) override;
};

// Every control below root (root included), depth first.
template <class Visit>
void ForEachControl(Control* root, Visit&& visit) {
    visit(root);
    for (Control* child : root->Controls()) ForEachControl(child, visit);
}

}  // namespace vcl

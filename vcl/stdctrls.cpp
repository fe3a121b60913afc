/*
 * Implements push buttons, group boxes and panels by filling CreateParams for the system BUTTON
 * class and handling a few messages. A button's drawn default state lives in active_ and follows
 * the focus through UpdateActive. Clicks, whether from BN_CLICKED or a direct call, end in Click,
 * which sets the top form's modal result and then runs the linked action or the base click.
 */
#include "vcl/stdctrls.h"

namespace vcl {

// ---- Button

Button::Button(Component* owner) : Control(owner), link_(this, [this] { ActionChanged(); }) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void Button::CreateParams(vcl::CreateParams& params) {
    params.class_name = "BUTTON";
    // Taken from active_, so a recreated window keeps its default look.
    params.style = active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void Button::SetDefault(bool on) {
    default_ = on;
    UpdateActive(nullptr);
}

void Button::UpdateActive(Control* focused) {
    // With no focus the default flag decides; the focused button is active; a default button is
    // active only while the focus is off all buttons.
    const bool active = focused ? focused == this || (default_ && !dynamic_cast<Button*>(focused)) : default_;
    if (active == active_) return;
    active_ = active;
    // TRUE redraws at once; without a window, CreateParams applies the style later.
    if (HandleAllocated()) ::SendMessageW(Handle(), BM_SETSTYLE, active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Button::Click() {
    Control* top = this;
    while (top->Parent()) top = top->Parent();
    // The result is set before the action or OnClick runs.
    if (auto* form = dynamic_cast<Form*>(top); form && modal_result_ != mrNone) form->SetModalResult(modal_result_);
    if (Action* action = link_.Get()) action->Execute();
    else Control::Click();
}

void Button::SetAction(Action* action) { link_.Set(action); }

void Button::ActionChanged() {
    Action* action = link_.Get();
    SetText(action->Caption());
    SetEnabled(action->Enabled());
}

void Button::Notification(Component* component, Operation operation) {
    // Drops the link when its action is removed, so no stale pointer is kept.
    if (operation == Operation::Remove) link_.Removed(component);
    Control::Notification(component, operation);
}

void Button::Command(WORD code) {
    if (code == BN_CLICKED) Click();
}

// ---- GroupBox

GroupBox::GroupBox(Component* owner) : Control(owner) { SetBounds(0, 0, 185, 105); }

void GroupBox::CreateParams(vcl::CreateParams& params) {
    params.class_name = "BUTTON";
    params.style = BS_GROUPBOX | WS_CLIPCHILDREN;
    // Lets dialog tab navigation step into the children.
    params.ex_style = WS_EX_CONTROLPARENT;
}

LRESULT GroupBox::WndProc(UINT msg, WPARAM wparam, LPARAM lparam) {
    // The system draws only the frame and the caption; the inside is ours to fill,
    // since the parent clips its children out.
    if (msg == WM_ERASEBKGND) {
        RECT r;
        ::GetClientRect(Handle(), &r);
        ::FillRect(reinterpret_cast<HDC>(wparam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
        // Nonzero tells the system the background is erased.
        return 1;
    }
    return Control::WndProc(msg, wparam, lparam);
}

// ---- Panel

Panel::Panel(Component* owner) : Control(owner) { SetBounds(0, 0, 185, 41); }

void Panel::CreateParams(vcl::CreateParams& params) {
    Control::CreateParams(params);
    // Keeps the base params but replaces the style outright.
    params.style = WS_CLIPCHILDREN;
    params.ex_style = WS_EX_CONTROLPARENT;
}

}  // namespace vcl

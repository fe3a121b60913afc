/*
 * Turns shortcut values into display text and key messages into shortcut values, and implements
 * actions, the lists that own them, and the links through which buttons and menu items follow an
 * action. An action in a list is recorded in the list's vector and takes itself out when
 * destroyed, and the list deletes whatever is left when it goes. Each change of caption, shortcut
 * or enabled state calls every registered client callback. An ActionLink registers its own
 * callback and a free notification, so it lets go of the action when the action is freed.
 */
#include "vcl/actions.h"

#include <algorithm>

#include "platform/win32/wide.h"

namespace vcl {

namespace {

std::string KeyName(UINT key) {
    switch (key) {
        case VK_INSERT: return "Ins";
        case VK_DELETE: return "Del";
        default: break;
    }
    // Digits and letters have virtual-key codes equal to their characters, so the code is its own
    // name: 'A' (0x41) gives "A".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // For example, VK_F10 gives "F" + (VK_F10 - VK_F1 + 1), which is "F10".
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    // The keyboard's own name; extended keys (Insert, Delete, arrows) need the flag.
    LONG scan = static_cast<LONG>(::MapVirtualKeyW(key, 0)) << 16;
    switch (key) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
        case VK_RIGHT: case VK_DOWN:
            // Bit 24 of the value GetKeyNameText reads marks an extended key; without it these
            // keys are named as their numeric keypad twins.
            scan |= 1 << 24;
            break;
        default: break;
    }
    wchar_t name[64] = {};
    return ::GetKeyNameTextW(scan, name, 64) > 0 ? platform::NarrowText(name) : "";
}

}  // namespace

std::string ShortCutText(ShortCut shortcut) {
    // For example, scCtrl | 'A' = 0x4041 gives key 0x41 and the text "Ctrl+A"; modifiers always
    // come out in Shift, Ctrl, Alt order.
    const UINT key = shortcut & 0xFF;
    if (!key) return "";
    std::string text;
    if (shortcut & scShift) text += "Shift+";
    if (shortcut & scCtrl) text += "Ctrl+";
    if (shortcut & scAlt) text += "Alt+";
    return text + KeyName(key);
}

ShortCut ShortCutOfKey(WPARAM virtual_key) {
    ShortCut shortcut = static_cast<ShortCut>(virtual_key & 0xFF);
    // GetKeyState sets the high bit of its SHORT for a key that is down, which makes the value
    // negative.
    if (::GetKeyState(VK_SHIFT) < 0) shortcut |= scShift;
    if (::GetKeyState(VK_CONTROL) < 0) shortcut |= scCtrl;
    if (::GetKeyState(VK_MENU) < 0) shortcut |= scAlt;
    return shortcut;
}

// ---- Action

Action::Action(Component* owner) : Component(owner) {}

Action::~Action() {
    if (list_) list_->Forget(this);
}

void Action::SetActionList(ActionList* list) {
    if (list == list_) return;
    // This is worked out before list_ changes, because a null list means going back to the old
    // list's owner.
    Component* next_owner = list ? list : list_->Owner();
    if (list_) list_->Forget(this);
    list_ = list;
    if (list_) list_->actions_.push_back(this);
    ChangeOwner(next_owner);
}

Component* Action::ParentComponent() const { return list_; }

void Action::SetParentComponent(Component* parent) { SetActionList(dynamic_cast<ActionList*>(parent)); }

void Action::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void Action::SetShortCut(ShortCut shortcut) {
    if (shortcut == shortcut_) return;
    shortcut_ = shortcut;
    Changed();
}

void Action::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Changed();
}

bool Action::Execute() {
    if (!enabled_ || !OnExecute) return false;
    auto handler = OnExecute;  // survives the handler freeing the action
    handler(this);
    return true;
}

void Action::AddClient(std::function<void()>* changed) { clients_.push_back(changed); }

void Action::RemoveClient(std::function<void()>* changed) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), changed), clients_.end());
}

void Action::Changed() {
    // A copy, so a client that removes itself while it is being called leaves the loop intact.
    const auto clients = clients_;
    for (auto* changed : clients) (*changed)();
}

// ---- ActionList

ActionList::ActionList(Component* owner) : Component(owner) {}

// Freed here, while the list can still hear them go.
ActionList::~ActionList() {
    while (!actions_.empty()) delete actions_.back();
}

void ActionList::Forget(Action* action) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), action), actions_.end());
}

bool ActionList::ExecuteShortCut(ShortCut shortcut) {
    for (Action* action : actions_)
        if (action->GetShortCut() == shortcut && action->Enabled()) return action->Execute();
    return false;
}

// ---- ActionLink

ActionLink::ActionLink(Component* client, std::function<void()> changed)
    : client_(client), changed_(std::move(changed)) {}

ActionLink::~ActionLink() { Set(nullptr); }

void ActionLink::Set(Action* action) {
    // Moving to another action first undoes both registrations with the old one; the changed_ call
    // below makes the client show the new action's state at once.
    if (action == action_) return;
    if (action_) {
        action_->RemoveClient(&changed_);
        action_->RemoveFreeNotification(client_);
    }
    action_ = action;
    if (action_) {
        action_->AddClient(&changed_);
        action_->FreeNotification(client_);
        changed_();
    }
}

void ActionLink::Removed(Component* component) {
    // Only the pointer is cleared: the action is being freed, so it is not asked to remove the
    // client.
    if (component == action_) action_ = nullptr;
}

}  // namespace vcl

// Actions: a command with a caption, a shortcut and an enabled state that buttons
// and menu items show and run. An action list owns its actions.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/component.h"

namespace vcl {

// A key with modifiers: the virtual-key code in the low byte, the modifiers above.
using ShortCut = unsigned;
constexpr ShortCut scNone = 0;
constexpr ShortCut scShift = 0x2000;
constexpr ShortCut scCtrl = 0x4000;
constexpr ShortCut scAlt = 0x8000;
// "Ctrl+A", "Ctrl+Insert", "Shift+F10"; empty for scNone.
std::string ShortCutText(ShortCut shortcut);
// The shortcut a WM_KEYDOWN / WM_SYSKEYDOWN stands for with the modifiers held now.
ShortCut ShortCutOfKey(WPARAM virtual_key);

class ActionList;

class Action : public Component {
public:
    explicit Action(Component* owner);
    ~Action() override;

    ActionList* GetActionList() const { return list_; }
    // Hands the action to the list, which then owns it (null: back to the list's owner).
    void SetActionList(ActionList* list);
    Component* ParentComponent() const override;
    void SetParentComponent(Component* parent) override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    ShortCut GetShortCut() const { return shortcut_; }
    void SetShortCut(ShortCut shortcut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Runs OnExecute when the action is enabled; whether it ran.
    bool Execute();
    std::function<void(Action*)> OnExecute;

    // Whoever shows the action hears of changes to caption, shortcut and state.
    void AddClient(std::function<void()>* changed);
    void RemoveClient(std::function<void()>* changed);

private:
    void Changed();

    ActionList* list_ = nullptr;
    std::string caption_;
    ShortCut shortcut_ = scNone;
    bool enabled_ = true;
    std::vector<std::function<void()>*> clients_;
};

class ActionList : public Component {
public:
    explicit ActionList(Component* owner);
    ~ActionList() override;

    const std::vector<Action*>& Actions() const { return actions_; }
    // Runs the enabled action with the shortcut; whether one ran.
    bool ExecuteShortCut(ShortCut shortcut);

private:
    friend class Action;
    void Forget(Action* action);

    std::vector<Action*> actions_;
};

// A button's or menu item's tie to an action: it follows the action's caption and
// state, and lets go when the action is freed.
class ActionLink {
public:
    ActionLink(Component* client, std::function<void()> changed);
    ~ActionLink();
    ActionLink(const ActionLink&) = delete;
    ActionLink& operator=(const ActionLink&) = delete;

    Action* Get() const { return action_; }
    void Set(Action* action);
    // Call from the client's Notification: drops the action when it goes.
    void Removed(Component* component);

private:
    Component* client_;
    std::function<void()> changed_;
    Action* action_ = nullptr;
};

}  // namespace vcl

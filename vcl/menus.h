// Main menus and popup menus: trees of items, each shown for an action or with a
// caption, shortcut and click handler of its own. A caption "-" is a separator.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/actions.h"

namespace vcl {

class Menu;

class MenuItem : public Component {
public:
    explicit MenuItem(Component* owner);
    ~MenuItem() override;

    // The item shows the action's caption, shortcut and state and runs it.
    Action* GetAction() const { return link_.Get(); }
    void SetAction(Action* action);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    ShortCut GetShortCut() const { return shortcut_; }
    void SetShortCut(ShortCut shortcut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsSeparator() const { return caption_ == "-"; }

    // Sub-items, in order.
    const std::vector<MenuItem*>& Items() const { return items_; }
    void Add(MenuItem* item);
    void Remove(MenuItem* item);
    MenuItem* ParentItem() const { return parent_; }
    // A menu or an item; a description nests items this way.
    Component* ParentComponent() const override;
    void SetParentComponent(Component* parent) override;

    // Runs the action, or OnClick when the item has none.
    void Click();
    std::function<void(MenuItem*)> OnClick;

    // Runs the enabled item below this one with the shortcut; whether one ran. An
    // item whose action has gone runs nothing and leaves the key alone.
    bool ExecuteShortCut(ShortCut shortcut);
    // The item a menu command id stands for; null when none.
    static MenuItem* FromCommand(UINT id);

protected:
    void Notification(Component* component, Operation operation) override;

private:
    friend class Menu;
    void ActionChanged();
    void Update();  // the item's entry in its parent's menu
    void AppendTo(HMENU menu);
    void Fill(HMENU menu);
    void ForgetHandles();
    Menu* TopMenu() const;

    ActionLink link_;
    std::string caption_;
    ShortCut shortcut_ = scNone;
    bool enabled_ = true;
    std::vector<MenuItem*> items_;
    MenuItem* parent_ = nullptr;
    Menu* menu_ = nullptr;  // set on the root item of a menu
    UINT command_;
    HMENU handle_ = nullptr;  // the sub-items' menu
};

class Menu : public Component {
public:
    explicit Menu(Component* owner);
    ~Menu() override;

    // The invisible root; its sub-items are the menu's top entries.
    MenuItem* Items() { return &root_; }
    HMENU Handle();
    bool ExecuteShortCut(ShortCut shortcut) { return root_.ExecuteShortCut(shortcut); }

protected:
    virtual HMENU CreateMenuHandle() = 0;
    // After the menu got a new handle or a top entry changed.
    virtual void MenuChanged() {}

private:
    friend class MenuItem;
    void Rebuild();  // after items came or went

    MenuItem root_;
};

class Form;

// The menu bar of a form (Form::SetMenu).
class MainMenu : public Menu {
public:
    explicit MainMenu(Component* owner);
    ~MainMenu() override;
    Form* GetForm() const { return form_; }

protected:
    HMENU CreateMenuHandle() override;
    void MenuChanged() override;

private:
    friend class Form;
    Form* form_ = nullptr;
};

// A context menu; a control shows it on right click and on Shift+F10 or the menu
// key (Control::SetPopupMenu).
class PopupMenu : public Menu {
public:
    explicit PopupMenu(Component* owner);
    ~PopupMenu() override;
    // Shows the menu at the screen point, for `owner`'s window; returns once the
    // user chose (the chosen item has run) or dismissed it.
    void Popup(int x, int y, HWND owner);
    std::function<void(PopupMenu*)> OnPopup;

protected:
    HMENU CreateMenuHandle() override;
};

}  // namespace vcl

/*
 * Builds Win32 menu handles from trees of MenuItem and keeps them in step with the items. Each
 * item takes a command id from a process-wide map when constructed, so a chosen command id leads
 * back to its item through FromCommand, and Click runs the item's action or OnClick. Caption,
 * shortcut and enabled changes are patched into the parent's existing handle by Update, while
 * adding or removing items, or turning an item into or out of a separator, makes the top Menu
 * rebuild its whole handle tree. MainMenu puts its handle on its form's window; PopupMenu tracks
 * its handle at a screen point.
 */
#include "vcl/menus.h"

#include <algorithm>
#include <map>

#include "platform/win32/wide.h"
#include "vcl/form.h"

namespace vcl {

namespace {

// An item's text: its caption, and its shortcut after a tab.
std::wstring ItemText(const std::string& caption, ShortCut shortcut) {
    // The tab makes Windows show the shortcut text in its own right-hand column of the menu.
    return platform::WideText(shortcut == scNone ? caption : caption + "\t" + ShortCutText(shortcut));
}

// A function-local static, so the map exists before the first MenuItem registers, whatever the
// order of static initialisation.
std::map<UINT, MenuItem*>& Commands() {
    static std::map<UINT, MenuItem*> commands;
    return commands;
}

// Ids above those of dialog buttons and below 0xF000, where system commands start.
UINT NewCommand() {
    static UINT next = 0x100;
    while (Commands().count(next)) next = next >= 0xEFFF ? 0x100 : next + 1;
    // The counter is not advanced here; the constructor registers the id at once, so the next call
    // finds it taken and moves on.
    return next;
}

}  // namespace

// ---- MenuItem

MenuItem::MenuItem(Component* owner)
    : Component(owner), link_(this, [this] { ActionChanged(); }), command_(NewCommand()) {
    Commands()[command_] = this;
}

MenuItem::~MenuItem() {
    // Unregistering first keeps FromCommand from ever returning a freed item.
    Commands().erase(command_);
    // Children are not deleted, since their owner frees them; clearing their parent_ stops their
    // destructors from calling Remove on this freed item.
    for (MenuItem* item : items_) item->parent_ = nullptr;
    items_.clear();
    if (parent_) parent_->Remove(this);
}

MenuItem* MenuItem::FromCommand(UINT id) {
    auto it = Commands().find(id);
    return it == Commands().end() ? nullptr : it->second;
}

void MenuItem::SetAction(Action* action) { link_.Set(action); }

// Called by the link when its action changes, so the link holds an action here.
void MenuItem::ActionChanged() {
    Action* action = link_.Get();
    caption_ = action->Caption();
    shortcut_ = action->GetShortCut();
    enabled_ = action->Enabled();
    Update();
}

void MenuItem::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    // Tested before the assignment: if the old or the new caption is "-", the entry changes kind,
    // which SetMenuItemInfoW cannot patch, so the whole menu is rebuilt.
    const bool separator = IsSeparator() || caption == "-";
    caption_ = caption;
    if (separator) {
        if (Menu* menu = TopMenu()) menu->Rebuild();
    } else {
        Update();
    }
}

void MenuItem::SetShortCut(ShortCut shortcut) {
    shortcut_ = shortcut;
    Update();
}

void MenuItem::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}

void MenuItem::Add(MenuItem* item) {
    // An item has one parent at a time, so it leaves its old one first.
    if (item->parent_) item->parent_->Remove(item);
    item->parent_ = this;
    items_.push_back(item);
    if (Menu* menu = TopMenu()) menu->Rebuild();
}

void MenuItem::Remove(MenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    // An item that is not a child is ignored.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    item->ForgetHandles();  // they go with the menu they were part of
    if (Menu* menu = TopMenu()) menu->Rebuild();
}

Component* MenuItem::ParentComponent() const {
    // Only the root has menu_, so top entries report the Menu rather than the invisible root.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

void MenuItem::SetParentComponent(Component* parent) {
    if (auto* menu = dynamic_cast<Menu*>(parent)) menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<MenuItem*>(parent)) item->Add(this);
    else if (parent_) parent_->Remove(this);
}

void MenuItem::Click() {
    if (Action* action = link_.Get()) {
        action->Execute();
    } else if (OnClick) {
        auto handler = OnClick;  // survives the handler freeing the item
        handler(this);
    }
}

bool MenuItem::ExecuteShortCut(ShortCut shortcut) {
    if (shortcut == scNone) return false;
    // Iterates a copy, since a handler run by Click may add or remove items.
    for (MenuItem* item : std::vector<MenuItem*>(items_)) {
        if (!item->enabled_) continue;
        // A disabled item hides its whole subtree, and an item with sub-items only searches them.
        if (!item->items_.empty()) {
            if (item->ExecuteShortCut(shortcut)) return true;
        } else if (item->shortcut_ == shortcut && (item->link_.Get() || item->OnClick)) {
            item->Click();
            return true;
        }
    }
    return false;
}

void MenuItem::Notification(Component* component, Operation operation) {
    if (operation == Operation::Remove) link_.Removed(component);
    Component::Notification(component, operation);
}

Menu* MenuItem::TopMenu() const {
    const MenuItem* item = this;
    while (item->parent_) item = item->parent_;
    return item->menu_;
}

void MenuItem::AppendTo(HMENU menu) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    if (IsSeparator()) {
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_SEPARATOR;
        ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
        return;
    }
    if (!items_.empty()) {
        handle_ = ::CreatePopupMenu();
        Fill(handle_);
    }
    std::wstring text = ItemText(caption_, shortcut_);
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | (handle_ ? MIIM_SUBMENU : 0);
    info.wID = command_;
    // Windows copies the text during the insert, so the local string only needs to outlive that
    // call.
    info.dwTypeData = text.data();
    info.fState = enabled_ ? MFS_ENABLED : MFS_GRAYED;
    info.hSubMenu = handle_;
    ::InsertMenuItemW(menu, ::GetMenuItemCount(menu), TRUE, &info);
}

void MenuItem::Fill(HMENU menu) {
    for (MenuItem* item : items_) item->AppendTo(menu);
}

void MenuItem::ForgetHandles() {
    // Only the pointers are dropped; DestroyMenu on the top handle destroys the submenus with it.
    handle_ = nullptr;
    for (MenuItem* item : items_) item->ForgetHandles();
}

void MenuItem::Update() {
    // Before the parent's menu is built there is nothing to patch; AppendTo reads the current
    // values later.
    if (!parent_ || !parent_->handle_ || IsSeparator()) return;
    std::wstring text = ItemText(caption_, shortcut_);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.dwTypeData = text.data();
    info.fState = enabled_ ? MFS_ENABLED : MFS_GRAYED;
    ::SetMenuItemInfoW(parent_->handle_, command_, FALSE, &info);
    // Only top entries, whose parent is the root, tell the menu, so a menu bar gets redrawn.
    if (parent_->menu_) parent_->menu_->MenuChanged();
}

// ---- Menu

Menu::Menu(Component* owner) : Component(owner), root_(nullptr) { root_.menu_ = this; }

Menu::~Menu() {
    // The items are the owner's; they only lose their place in this menu.
    for (MenuItem* item : std::vector<MenuItem*>(root_.items_)) root_.Remove(item);
    if (root_.handle_) ::DestroyMenu(root_.handle_);
    root_.handle_ = nullptr;
}

HMENU Menu::Handle() {
    if (!root_.handle_) {
        root_.handle_ = CreateMenuHandle();
        root_.Fill(root_.handle_);
    }
    return root_.handle_;
}

void Menu::Rebuild() {
    HMENU old = root_.handle_;
    if (!old) return;
    // Clearing the root's handle makes Handle() build a new tree; it is attached through
    // MenuChanged before the old one is destroyed, so the form never holds a destroyed menu.
    root_.ForgetHandles();
    Handle();
    MenuChanged();
    ::DestroyMenu(old);
}

// ---- MainMenu

MainMenu::MainMenu(Component* owner) : Menu(owner) {}

MainMenu::~MainMenu() {
    if (form_) form_->SetMenu(nullptr);
}

HMENU MainMenu::CreateMenuHandle() { return ::CreateMenu(); }

void MainMenu::MenuChanged() {
    // A form inside another window shows no menu bar.
    if (!form_ || !form_->HandleAllocated() || form_->ParentWindow()) return;
    if (::GetMenu(form_->Handle()) != Handle()) ::SetMenu(form_->Handle(), Handle());
    ::DrawMenuBar(form_->Handle());
}

// ---- PopupMenu

PopupMenu::PopupMenu(Component* owner) : Menu(owner) {}

PopupMenu::~PopupMenu() = default;

HMENU PopupMenu::CreateMenuHandle() { return ::CreatePopupMenu(); }

void PopupMenu::Popup(int x, int y, HWND owner) {
    if (OnPopup) OnPopup(this);
    // With TPM_RETURNCMD the chosen id is returned, not posted; a dismissal returns 0, which
    // FromCommand never finds because ids start at 0x100.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        Handle(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
    if (MenuItem* item = MenuItem::FromCommand(command)) item->Click();
}

}  // namespace vcl

// Actions, and the buttons and menus that show them: captions, shortcuts and states
// followed, shortcuts through the modal loop, menus chosen by a user, and what is
// left when the actions go.
#include "vcl/actions.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/controls/window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using sctest::PumpUntil;

// Each case pairs modifier bits or-ed with a virtual key with its text: Shift comes before Ctrl,
// then the key's name, and scNone gives the empty string.
TEST(ShortCutText, NamesModifiersAndKeys) {
    const struct {
        vcl::ShortCut shortcut;
        const char* text;
    } cases[] = {
        {vcl::scNone, ""},
        {vcl::scCtrl | 'A', "Ctrl+A"},
        {vcl::scCtrl | VK_F4, "Ctrl+F4"},
        {vcl::scShift | VK_F10, "Shift+F10"},
        {vcl::scCtrl | VK_INSERT, "Ctrl+Ins"},
        {vcl::scShift | vcl::scCtrl | 'N', "Shift+Ctrl+N"},
        {vcl::scAlt | '1', "Alt+1"},
        {VK_DELETE, "Del"},
    };
    // The shortcut value is streamed with a failing check so the report shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(vcl::ShortCutText(c.shortcut), c.text) << c.shortcut;
}

// A form with a button and a menu entry bound to one action of its list.
class ActionTest : public sctest::FormTest {
protected:
    // The action starts with the form as owner and is moved into the list by SetActionList; the
    // first test checks that the list becomes its owner, which is what lets deleting the list free
    // it.
    void SetUp() override {
        FormTest::SetUp();
        list = new vcl::ActionList(form);
        action = new vcl::Action(form);
        action->SetActionList(list);
        action->SetCaption("&Load");
        action->SetShortCut(vcl::scCtrl | 'L');
        action->OnExecute = [this](vcl::Action*) { ++runs; };
        button = new vcl::Button(form);
        button->SetBounds(10, 10, 75, 25);
        button->SetParent(form);
        // The button and the menu entry are bound after caption and shortcut are set, so they pick
        // up the existing values; the tests then change the action and see them follow.
        button->SetAction(action);
        menu = new vcl::MainMenu(form);
        auto* file = new vcl::MenuItem(form);
        file->SetCaption("&File");
        menu->Items()->Add(file);
        item = new vcl::MenuItem(form);
        item->SetAction(action);
        file->Add(item);
        form->SetMenu(menu);
    }
    // The File submenu as the window holds it, read from the system's menu rather than the vcl
    // objects, so the tests see what a user sees.
    HMENU FileMenu() { return ::GetSubMenu(::GetMenu(form->Handle()), 0); }
    // A real click driven from the user script's side while this thread pumps messages; the extra
    // 100 ms pump, with a condition that never holds, lets the button's queued messages arrive
    // before the test checks runs.
    void ClickButton() {
        HWND wnd = button->Handle();
        UserScript user([wnd](User& u) { u.Click(wnd); });
        PumpUntil([&] { return user.Done(); }, 5000);
        PumpUntil([] { return false; }, 100);  // the click's messages handled
        // Finish gives the script's error text, which is empty when every step went through.
        EXPECT_EQ(user.Finish(), "");
    }

    vcl::ActionList* list = nullptr;
    vcl::Action* action = nullptr;
    vcl::Button* button = nullptr;
    vcl::MainMenu* menu = nullptr;
    vcl::MenuItem* item = nullptr;
    // Counts OnExecute calls of the fixture's action, whether from the click, the menu entry,
    // Execute or a shortcut.
    int runs = 0;
};

TEST_F(ActionTest, TheButtonAndTheMenuEntryFollowTheActionAndRunIt) {
    User u;
    EXPECT_EQ(u.Text(button->Handle()), "&Load");
    EXPECT_EQ(u.MenuEntries(FileMenu()), (std::vector<std::string>{"&Load\tCtrl+L"}));
    EXPECT_EQ(action->GetActionList(), list);
    EXPECT_EQ(action->Owner(), list) << "the list owns its actions";

    action->SetCaption("&Reload");
    action->SetShortCut(vcl::scShift | vcl::scCtrl | 'R');
    EXPECT_EQ(u.Text(button->Handle()), "&Reload");
    EXPECT_EQ(u.MenuEntries(FileMenu()), (std::vector<std::string>{"&Reload\tShift+Ctrl+R"}));

    // There are two routes to one action: the click goes through the button's window, while
    // item->Click goes directly through the menu item.
    ClickButton();
    EXPECT_EQ(runs, 1);
    item->Click();
    EXPECT_EQ(runs, 2);

    action->SetEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(button->Handle()));
    EXPECT_FALSE(u.MenuEntryEnabled(FileMenu(), "Reload"));
    // A disabled action neither runs from Execute nor takes its shortcut, and both report false.
    // runs stays at 2 until the action is enabled again, when the shortcut makes it 3.
    EXPECT_FALSE(action->Execute());
    EXPECT_FALSE(form->ExecuteShortCut(vcl::scShift | vcl::scCtrl | 'R'));
    action->SetEnabled(true);
    EXPECT_TRUE(::IsWindowEnabled(button->Handle()));
    EXPECT_TRUE(u.MenuEntryEnabled(FileMenu(), "Reload"));
    EXPECT_TRUE(form->ExecuteShortCut(vcl::scShift | vcl::scCtrl | 'R'));
    EXPECT_EQ(runs, 3);
}

TEST_F(ActionTest, FreeingTheActionListLeavesTheButtonAndTheMenuEntryInert) {
    delete list;  // and with it the action
    // Freeing the action clears the links that pointed to it, so the button and the menu entry
    // hold null rather than a dangling action.
    EXPECT_EQ(button->GetAction(), nullptr);
    EXPECT_EQ(item->GetAction(), nullptr);
    ClickButton();  // nothing runs, nothing breaks
    item->Click();
    EXPECT_FALSE(form->ExecuteShortCut(vcl::scCtrl | 'L'));
    EXPECT_EQ(runs, 0);
    // The button keeps the caption the action last gave it.
    EXPECT_EQ(User().Text(button->Handle()), "&Load");
}

TEST_F(ActionTest, FreeingOneActionLeavesTheListAndItsOtherActions) {
    auto* other = new vcl::Action(form);
    other->SetActionList(list);
    int other_runs = 0;
    other->OnExecute = [&](vcl::Action*) { ++other_runs; };
    other->SetShortCut(vcl::scCtrl | 'A');
    // Only the fixture's action goes: the list must keep just other, and other's shortcut must
    // still reach it through the form.
    delete action;
    EXPECT_EQ(list->Actions(), (std::vector<vcl::Action*>{other}));
    EXPECT_EQ(button->GetAction(), nullptr);
    ClickButton();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(form->ExecuteShortCut(vcl::scCtrl | 'A'));
    EXPECT_EQ(other_runs, 1);
}

// A dialog with a main menu of actions, a separator and an entry of its own, as
// the product's windows have.
struct MenuDialog {
    // The form has no owner, so the destructor deletes it, and with it the button, list, actions
    // and menu items it owns.
    MenuDialog() {
        form = new vcl::Form(nullptr);
        form->SetText("Menu dialog");
        form->SetPosition(vcl::Position::ScreenCenter);
        form->SetClientSize(300, 150);
        // The focus on a button: in a text field Ctrl+A is the field's own key.
        auto* button = new vcl::Button(form);
        button->SetText("Button");
        button->SetBounds(8, 8, 75, 25);
        button->SetParent(form);
        auto* list = new vcl::ActionList(form);
        // The run counts are atomics because the user script's thread reads them while the modal
        // loop on the test thread increments them.
        select_all = NewAction(list, "Select &all", vcl::scCtrl | 'A', select_all_runs);
        select_none = NewAction(list, "Select &none", vcl::scCtrl | 'N', select_none_runs);
        auto* menu = new vcl::MainMenu(form);
        vcl::MenuItem* file = NewItem(menu->Items(), "&File");
        // An entry that takes an action gets an empty caption and shows the action's; a caption of
        // "-" makes a separator.
        NewItem(file, "")->SetAction(select_all);
        NewItem(file, "-");
        vcl::MenuItem* exit = NewItem(file, "E&xit");
        exit->SetShortCut(vcl::scCtrl | VK_F4);
        // Setting the modal result ends ShowModal with mrOk, which the test checks after Ctrl+F4.
        exit->OnClick = [this](vcl::MenuItem*) { form->SetModalResult(vcl::mrOk); };
        vcl::MenuItem* edit_menu = NewItem(menu->Items(), "&Edit");
        NewItem(edit_menu, "")->SetAction(select_none);
        form->SetMenu(menu);
    }
    ~MenuDialog() { delete form; }
    // runs is captured by reference, so it must live as long as the action; the struct's own
    // counters do.
    vcl::Action* NewAction(vcl::ActionList* list, const char* caption, vcl::ShortCut shortcut, std::atomic<int>& runs) {
        auto* action = new vcl::Action(form);
        action->SetActionList(list);
        action->SetCaption(caption);
        action->SetShortCut(shortcut);
        action->OnExecute = [&runs](vcl::Action*) { ++runs; };
        return action;
    }
    vcl::MenuItem* NewItem(vcl::MenuItem* parent, const char* caption) {
        auto* item = new vcl::MenuItem(form);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }

    vcl::Form* form;
    vcl::Action* select_all;
    vcl::Action* select_none;
    std::atomic<int> select_all_runs{0}, select_none_runs{0};
};

TEST(Menus, TheMenuBarShowsEntriesSeparatorsAndShortcutsWhichWorkInTheModalLoop) {
    MenuDialog d;
    // Disabled before the dialog shows, so the script can check both the greyed entry and that
    // Ctrl+N does nothing.
    d.select_none->SetEnabled(false);
    std::vector<std::string> bar, file, edit;
    bool none_enabled = true;
    UserScript user([&](User& u) {
        HWND dlg = u.WaitWindow("Menu dialog");
        HMENU menu = ::GetMenu(dlg);
        bar = u.MenuEntries(menu);
        file = u.MenuEntries(::GetSubMenu(menu, 0));
        edit = u.MenuEntries(::GetSubMenu(menu, 1));
        none_enabled = u.MenuEntryEnabled(::GetSubMenu(menu, 1), "Select none");
        // The condition never holds, so this waits the full 2000 ms to give a wrongly enabled
        // action time to run; select_none_runs is checked as 0 at the end.
        u.CtrlKey('N', [] { return false; }, 2000);  // disabled: nothing runs
        // Ctrl+A has to reach the action through the modal loop with the focus on the button,
        // giving the first run; the menu choice below gives the second.
        u.CtrlKey('A', [&] { return d.select_all_runs > 0; });
        // The choice from the menu bar, as a user makes it.
        u.OpenMenuBar(dlg, "File");
        u.ChooseMenuItem("Select all");
        if (!u.WaitFor([&] { return d.select_all_runs > 1; }))
            throw fixtures::DriverError("the menu entry did not run");
        // Ctrl+F4 is Exit's shortcut, whose OnClick ends the modal loop, so the dialog hides and
        // then goes.
        u.CtrlKey(VK_F4, [&] { return !::IsWindowVisible(dlg); });
        u.WaitGone("Menu dialog");
    });
    // ShowModal runs the loop on this thread while the script drives it from its own; what the
    // script gathered is checked only after Finish reports no error.
    EXPECT_EQ(d.form->ShowModal(), vcl::mrOk);
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit"}));
    EXPECT_EQ(file, (std::vector<std::string>{"Select &all\tCtrl+A", "-", "E&xit\tCtrl+F4"}));
    EXPECT_EQ(edit, (std::vector<std::string>{"Select &none\tCtrl+N"}));
    EXPECT_FALSE(none_enabled);
    EXPECT_EQ(d.select_all_runs, 2);
    EXPECT_EQ(d.select_none_runs, 0);
}

TEST_F(ActionTest, APopupMenuOfActionsRunsTheChosenOneAndNotADisabledOne) {
    auto* popup = new vcl::PopupMenu(form);
    auto* disabled = new vcl::Action(form);
    disabled->SetActionList(list);
    disabled->SetCaption("&Disabled");
    disabled->SetEnabled(false);
    int disabled_runs = 0;
    disabled->OnExecute = [&](vcl::Action*) { ++disabled_runs; };
    // A null entry stands for a separator, so the popup holds Load, a separator and Disabled, in
    // that order.
    for (vcl::Action* a : {action, static_cast<vcl::Action*>(nullptr), disabled}) {
        auto* entry = new vcl::MenuItem(form);
        if (a) entry->SetAction(a);
        else entry->SetCaption("-");
        popup->Items()->Add(entry);
    }
    auto* panel = new vcl::Panel(form);
    panel->SetBounds(100, 100, 200, 100);
    panel->SetParent(form);
    panel->SetPopupMenu(popup);
    HWND wnd = panel->Handle();
    std::vector<std::string> shown;
    // Each right-click opens the popup anew: the first only reads its entries, the second tries
    // the disabled entry, which must not run, and the third chooses Load.
    UserScript user([&](User& u) {
        u.RightClick(wnd);
        shown = u.ReadOpenMenu();
        u.RightClick(wnd);
        u.ChooseMenuItem("Disabled");
        u.RightClick(wnd);
        u.ChooseMenuItem("Load");
    });
    // The timeout is longer than ClickButton's because the script opens the menu three times.
    EXPECT_TRUE(PumpUntil([&] { return user.Done(); }, 15000));
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"&Load\tCtrl+L", "-", "&Disabled"}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(disabled_runs, 0);
}

}  // namespace

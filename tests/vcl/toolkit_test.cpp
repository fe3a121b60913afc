// The toolkit's pieces for real dialogs: push buttons through the modal loop, the
// page control, fonts handed down and scaled, frames and placement, alignment and
// who frees what.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/controls/window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using sctest::FormTest;
using sctest::PumpUntil;

// A dialog with a field, a default OK and a cancel button, as the product's dialogs have.
struct Dialog {
    // Creation order fixes the Tab order: the field first, then OK, then Cancel. OK also carries
    // mrOk and Cancel mrCancel, so whichever one gets pressed ends the modal loop with its own
    // result.
    Dialog() {
        form = new vcl::Form(nullptr);
        form->SetText("Toolkit dialog");
        form->SetBorderStyle(vcl::BorderStyle::Dialog);
        form->SetBorderIcons(vcl::biSystemMenu);
        form->SetPosition(vcl::Position::ScreenCenter);
        form->SetClientSize(300, 120);
        edit = new vcl::Edit(form);
        edit->SetBounds(8, 8, 200, 21);
        edit->SetParent(form);
        ok = new vcl::Button(form);
        ok->SetBounds(140, 88, 75, 25);
        ok->SetText("OK");
        ok->SetDefault(true);
        ok->SetModalResult(vcl::mrOk);
        ok->SetParent(form);
        cancel = new vcl::Button(form);
        cancel->SetBounds(220, 88, 75, 25);
        cancel->SetText("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(vcl::mrCancel);
        cancel->SetParent(form);
    }
    ~Dialog() { delete form; }
    vcl::Form* form;
    vcl::Edit* edit;
    vcl::Button* ok;
    vcl::Button* cancel;
};

// Each case builds a fresh Dialog, lets the script act on the shown window, and checks three
// things: the value ShowModal returns, that the script finished cleanly, and how often OK's click
// handler ran.
TEST(Buttons, EnterEscapeAndTheFocusedButtonDecideTheModalResult) {
    const struct {
        const char* what;
        std::function<void(User&, HWND)> act;
        int result;
    } cases[] = {
        {"Enter in the field presses the default button", [](User& u, HWND) { u.Key(VK_RETURN); }, vcl::mrOk},
        {"Escape presses the cancel button", [](User& u, HWND) { u.Key(VK_ESCAPE); }, vcl::mrCancel},
        {"Enter on a focused button presses that one",
         [](User& u, HWND dlg) {
             // Two Tabs move the focus from the field past OK to Cancel, following creation order;
             // the wait confirms Cancel really has it before Enter is sent.
             u.Key(VK_TAB);
             u.Key(VK_TAB);
             HWND cancel = u.Child(dlg, "Button", "Cancel");
             EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == cancel; }));
             u.Key(VK_RETURN);
         },
         vcl::mrCancel},
        {"a click", [](User& u, HWND dlg) { u.Click(u.Child(dlg, "Button", "OK")); }, vcl::mrOk},
        {"the close box cancels", [](User& u, HWND dlg) { u.CloseBox(dlg); }, vcl::mrCancel},
    };
    for (const auto& c : cases) {
        Dialog d;
        int clicks = 0;
        // Counts OK's handler so that the cases reaching mrOk through Enter or a click can be told
        // apart from the paths that cancel without touching OK.
        d.ok->OnClick = [&](vcl::Control*) { ++clicks; };
        UserScript user([&](User& u) {
            HWND dlg = u.WaitWindow("Toolkit dialog");
            HWND edit = u.Child(dlg, "Edit");
            // The field is expected to hold the focus when the dialog opens; otherwise the Enter
            // and Tab cases would start from the wrong control.
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == edit; })) << c.what;
            c.act(u, dlg);
            u.WaitGone("Toolkit dialog");
        });
        // ShowModal returns only after the script has closed the dialog, so its value is the modal
        // result set by the control that ended the loop.
        EXPECT_EQ(d.form->ShowModal(), c.result) << c.what;
        EXPECT_EQ(user.Finish(), "") << c.what;
        // Enter in the field and a click both go through OK's handler exactly once; Escape, Enter
        // on Cancel and the close box leave it at zero.
        EXPECT_EQ(clicks, c.result == vcl::mrOk ? 1 : 0) << c.what;
    }
}

TEST(Buttons, EveryControlHasItsOwnId) {
    Dialog d;
    // The form's handle is requested before any id is read, so the ids are compared only after the
    // windows exist.
    d.form->Handle();
    EXPECT_NE(d.ok->Id(), d.cancel->Id());
    EXPECT_NE(d.ok->Id(), d.edit->Id());
    for (vcl::Control* c :
         {static_cast<vcl::Control*>(d.edit), static_cast<vcl::Control*>(d.ok), static_cast<vcl::Control*>(d.cancel)}) {
        EXPECT_EQ(::GetDlgItem(d.form->Handle(), c->Id()), c->Handle());
        EXPECT_EQ(d.form->FindById(c->Id()), c);
        // The ids must also differ from IDOK and IDCANCEL, the command ids Windows sends for the
        // default and cancel keys.
        EXPECT_NE(c->Id(), IDOK);
        EXPECT_NE(c->Id(), IDCANCEL);
    }
}

// The owner form is shown and made active before ShowModal, so the check below can tie the
// dialog's owner to the window that was active.
TEST(Form, DialogFrameClientSizeCentringAndOwner) {
    vcl::Form* owner = new vcl::Form(nullptr);
    owner->SetText("Owner");
    owner->SetBounds(10, 10, 200, 150);
    owner->Show();
    ::SetActiveWindow(owner->Handle());
    Dialog d;
    HWND seen_owner = nullptr;
    RECT client{}, window{};
    UserScript user([&](User& u) {
        HWND dlg = u.WaitWindow("Toolkit dialog");
        // The owner and both rectangles are read while the dialog is still on screen, before
        // Escape closes it.
        seen_owner = ::GetWindow(dlg, GW_OWNER);
        ::GetClientRect(dlg, &client);
        ::GetWindowRect(dlg, &window);
        u.Key(VK_ESCAPE);
        u.WaitGone("Toolkit dialog");
    });
    d.form->ShowModal();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(seen_owner, owner->Handle()) << "owned by the window that was active";
    // The client area is exactly the 300 x 120 passed to SetClientSize, so the frame is added
    // outside it.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 120);
    const int centre_x = (window.left + window.right) / 2, centre_y = (window.top + window.bottom) / 2;
    // A difference of one pixel is allowed because halving an odd width or height in integers can
    // land either side of the true centre.
    EXPECT_LE(std::abs(centre_x - ::GetSystemMetrics(SM_CXSCREEN) / 2), 1);
    EXPECT_LE(std::abs(centre_y - ::GetSystemMetrics(SM_CYSCREEN) / 2), 1);
    const LONG_PTR style = ::GetWindowLongPtrA(d.form->Handle(), GWL_STYLE);
    const LONG_PTR ex_style = ::GetWindowLongPtrA(d.form->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    // The Dialog border with only biSystemMenu gives a caption and a system menu but no minimize
    // box, maximize box or sizing frame.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(ex_style & WS_EX_DLGMODALFRAME);
    delete owner;
}

class PageControlTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        pages = new vcl::PageControl(form);
        pages->SetBounds(4, 4, 300, 170);
        pages->SetParent(form);
        // Tabs follow the order in which the sheets join the page control: First, Second, Third.
        for (const char* caption : {"First", "Second", "Third"}) {
            auto* sheet = new vcl::TabSheet(form);
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
            sheets.push_back(sheet);
        }
    }
    // Reads the captions the tab control actually shows, so a hidden sheet drops out of this list.
    std::vector<std::string> Tabs() { return User().Tabs(pages->Handle()); }
    vcl::PageControl* pages = nullptr;
    std::vector<vcl::TabSheet*> sheets;
};

TEST_F(PageControlTest, PagesInOrderTheFirstActiveAndAHiddenTab) {
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_TRUE(::IsWindowVisible(sheets[0]->Handle()));
    EXPECT_FALSE(::IsWindowVisible(sheets[1]->Handle()));
    // After the first tab is hidden, tab indexes and page indexes diverge: tab 0 is Second and tab
    // 1 is Third, while First keeps page 0.
    sheets[0]->SetTabVisible(false);
    pages->SetActivePage(sheets[1]);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Second", "Third"}));
    EXPECT_EQ(User().SelectedTab(pages->Handle()), 0);
    EXPECT_EQ(sheets[0]->PageIndex(), 0) << "a hidden tab keeps its page";
    EXPECT_EQ(pages->PageOfTab(1), sheets[2]);
    EXPECT_FALSE(::IsWindowVisible(sheets[0]->Handle()));
    EXPECT_TRUE(::IsWindowVisible(sheets[1]->Handle()));
    // The sheets fill the page control's display area.
    RECT display;
    ::GetClientRect(pages->Handle(), &display);
    ::SendMessageA(pages->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // TCM_ADJUSTRECT with FALSE turns the control's client rectangle into its display area, and
    // the active sheet must match that area.
    EXPECT_EQ(sheets[1]->Left(), display.left);
    EXPECT_EQ(sheets[1]->Width(), display.right - display.left);
}

TEST_F(PageControlTest, AClickOnATabShowsItsPage) {
    int changes = 0;
    pages->OnChange = [&](vcl::PageControl*) { ++changes; };
    HWND tabs = pages->Handle();
    // The tab control's handle is taken before the script starts, so the script only clicks a
    // window that already exists.
    UserScript user([&](User& u) { u.PickTab(tabs, "Third"); });
    EXPECT_TRUE(PumpUntil([&] { return user.Done(); }, 10000));
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    // One click on a tab raises OnChange exactly once.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(::IsWindowVisible(sheets[2]->Handle()));
    EXPECT_FALSE(::IsWindowVisible(sheets[0]->Handle()));
}

TEST_F(FormTest, FontsPassDownUnlessAControlSetsItsOwnAndScaleTogether) {
    EXPECT_EQ(form->GetFont().Name(), "MS Sans Serif");
    EXPECT_EQ(form->GetFont().Height(), -11);
    auto* panel = new vcl::Panel(form);
    panel->SetParent(form);
    auto* inherits = new vcl::Label(form);
    inherits->SetParent(panel);
    auto* own = new vcl::Label(form);
    own->GetFont().SetName("Arial");
    own->GetFont().SetHeight(-32);
    own->GetFont().SetStyle(vcl::fsBold | vcl::fsItalic);
    own->SetParent(panel);
    // Setting only a colour on a label still leaves ParentFont true, so the later change of face
    // still reaches this label.
    inherits->GetFont().SetColor(RGB(0, 0, 255));  // a colour of its own keeps the parent's shape
    // The face is changed after the labels are placed under the panel, so the new name must travel
    // down through the panel to the label.
    form->GetFont().SetName("Tahoma");
    EXPECT_TRUE(inherits->ParentFont());
    EXPECT_EQ(inherits->GetFont().Name(), "Tahoma");
    EXPECT_EQ(inherits->GetFont().color(), RGB(0, 0, 255));
    EXPECT_FALSE(own->ParentFont());
    EXPECT_EQ(own->GetFont().Name(), "Arial");

    panel->SetBounds(10, 20, 100, 40);
    // A scale of 144/96 is 1.5: the own font goes from -32 to -48, and the panel from left 10,
    // width 100 to left 15, width 150.
    form->ScaleBy(144, 96);
    EXPECT_EQ(form->GetFont().Height(), -17);  // -16.5, rounded away from zero
    EXPECT_EQ(inherits->GetFont().Height(), -17);
    EXPECT_EQ(own->GetFont().Height(), -48);
    EXPECT_EQ(panel->Left(), 15);
    EXPECT_EQ(panel->Width(), 150);
    // What a face that is not installed is drawn with is one that is.
    vcl::Font missing;
    missing.SetName("No Such Face Anywhere");
    // An uninstalled face reports a different installed name, meaning some substitute face, not
    // the requested one.
    EXPECT_NE(missing.InstalledName(), "No Such Face Anywhere");
}

TEST_F(FormTest, PanelsFillTheSidesTheyAreAlignedTo) {
    const struct {
        vcl::Align align;
        RECT expected;  // left, top, right, bottom inside the form's 600 x 400
    } cases[] = {
        {vcl::Align::Top, {0, 0, 600, 30}},
        {vcl::Align::Bottom, {0, 370, 600, 400}},
        {vcl::Align::Left, {0, 30, 50, 370}},
        {vcl::Align::Right, {550, 30, 600, 370}},
        {vcl::Align::Client, {50, 30, 550, 370}},
    };
    std::vector<vcl::Panel*> panels;
    // The expected rectangles rely on the order in which the panels are added. Top and Bottom take
    // the full 600 width first, Left and Right then split the 30..370 band between them, and
    // Client gets what is left.
    for (const auto& c : cases) {
        auto* panel = new vcl::Panel(form);
        panel->SetBounds(0, 0, 50, 30);
        panel->SetAlign(c.align);
        panel->SetParent(form);
        panels.push_back(panel);
    }
    for (size_t i = 0; i < panels.size(); ++i) {
        RECT r = sctest::RectIn(panels[i]->Handle());
        EXPECT_EQ(r.left, cases[i].expected.left) << i;
        EXPECT_EQ(r.top, cases[i].expected.top) << i;
        EXPECT_EQ(r.right, cases[i].expected.right) << i;
        EXPECT_EQ(r.bottom, cases[i].expected.bottom) << i;
    }
}

TEST(Ownership, TheOwnerFreesItsControlsWhateverTheirParentAndTheDestroyHandlerSeesThemAll) {
    auto* form = new vcl::Form(nullptr);
    form->SetBorderStyle(vcl::BorderStyle::None);
    auto* box = new vcl::GroupBox(form);
    box->SetParent(form);
    auto* inside = new vcl::Edit(form);
    inside->SetParent(box);
    inside->SetText("still here");
    HWND edit_wnd = inside->Handle();
    std::string seen;
    bool window_alive = false;
    form->OnDestroy = [&](vcl::Form*) {
        seen = inside->Text();
        window_alive = ::IsWindow(edit_wnd) != FALSE;
    };
    // Deleting the group box frees only the box itself. The edit is left with no parent, and the
    // form still owns it, which is why one component remains.
    delete box;  // a parent only lets its children go
    EXPECT_EQ(inside->Parent(), nullptr);
    EXPECT_EQ(form->Components().size(), 1u);
    inside->SetParent(form);
    // The handle is read again after reparenting, so the checks below refer to the window the edit
    // has under the form.
    edit_wnd = inside->Handle();
    delete form;
    EXPECT_EQ(seen, "still here");
    // The destroy handler runs while the owned edit and its window still exist; only after it
    // returns does deleting the form destroy that window.
    EXPECT_TRUE(window_alive);
    EXPECT_FALSE(::IsWindow(edit_wnd));
}

}  // namespace

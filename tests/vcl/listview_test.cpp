// The report-style list view as the product's windows use it: columns, rows with
// sub-items and data, check boxes that come and go, selection, painting held back
// while rows are filled, scrolling, and the notifications and context menu that
// reach the list through its parent.
#include "vcl/listview.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/controls/window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/update_lock.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using sctest::PumpUntil;

// Fixture: a form with a panel and a list view owned by the form, with two columns added before
// any window exists. Each test chooses when to parent the list to the panel, which lets it check
// what is set before the window exists and what is set after.
class ListViewTest : public sctest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // On a panel, as in the extractor: its notifications pass through the panel.
        panel = new vcl::Panel(form);
        panel->SetBounds(10, 10, 560, 360);
        panel->SetParent(form);
        list = new vcl::ListView(form);
        list->SetBounds(8, 8, 520, 300);
        list->AddColumn("Title", 428);
        list->AddColumn("Size (Mb)", 60, vcl::Alignment::Right);
    }
    // Row i gets the caption "Song i" and one sub-item "i.00"; for example, row 2 shows "Song 2"
    // and "2.00".
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            vcl::ListItem* row = list->AddItem("Song " + std::to_string(i));
            row->AddSubItem(std::to_string(i) + ".00");
        }
    }
    // Runs the user's steps while this thread handles the list's messages.
    void Drive(std::function<void(User&, HWND)> steps) {
        // The handle is taken here on the test thread before the script starts, and PumpUntil
        // keeps this thread handling the list's messages for up to 10 seconds while the script
        // acts; Finish returns an empty string when the script raised no driver error.
        HWND wnd = list->Handle();
        UserScript user([&](User& u) { steps(u, wnd); });
        EXPECT_TRUE(PumpUntil([&] { return user.Done(); }, 10000));
        EXPECT_EQ(user.Finish(), "");
    }
    // Reads the format, width and caption of a live column; the caption lands in the caller's
    // buffer, and a failed LVM_GETCOLUMNA is reported through EXPECT_TRUE.
    LVCOLUMNA Column(int index, char* text, int size) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = size;
        EXPECT_TRUE(::SendMessageA(list->Handle(), LVM_GETCOLUMNA, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&column)));
        return column;
    }

    vcl::Panel* panel = nullptr;
    vcl::ListView* list = nullptr;
};

TEST_F(ListViewTest, ColumnsKeepCaptionWidthAndAlignmentWhenTheyComeBeforeOrAfterTheWindow) {
    list->SetParent(panel);
    // Added after the list is parented, while the first two columns were added before, so the loop
    // checks that both paths reach the control.
    list->AddColumn("Later", 50, vcl::Alignment::Center);
    const struct {
        const char* caption;
        int width, format;
    } expected[] = {{"Title", 428, LVCFMT_LEFT}, {"Size (Mb)", 60, LVCFMT_RIGHT}, {"Later", 50, LVCFMT_CENTER}};
    for (int i = 0; i < 3; ++i) {
        char text[64] = {};
        LVCOLUMNA column = Column(i, text, sizeof text);
        EXPECT_STREQ(text, expected[i].caption);
        EXPECT_EQ(column.cx, expected[i].width) << i;
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, expected[i].format) << i;
    }
    list->Column(1)->SetWidth(80);
    list->Column(2)->SetAlignment(vcl::Alignment::Right);
    list->Column(2)->SetCaption("Renamed");
    char text[64] = {};
    EXPECT_EQ(Column(1, text, sizeof text).cx, 80);
    EXPECT_EQ(Column(2, text, sizeof text).fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    EXPECT_STREQ(text, "Renamed");
    // Scaling by 144/96 multiplies each width by 1.5: the first column goes from 428 to 642, and
    // the second, already set to 80, goes to 120.
    list->ScaleBy(144, 96);
    EXPECT_EQ(::SendMessageA(list->Handle(), LVM_GETCOLUMNWIDTH, 0, 0), 642);
    EXPECT_EQ(list->Column(1)->Width(), 120);
}

TEST_F(ListViewTest, RowsShowCaptionsAndSubItemsKeepTheirDataAndRenumberOnDelete) {
    int data[4] = {};
    // Data is an opaque pointer kept for each row; the test checks only that it stays with its
    // row.
    for (int i = 0; i < 3; ++i) {  // before the window exists
        vcl::ListItem* row = list->AddItem("Song " + std::to_string(i));
        row->AddSubItem(std::to_string(i) + ".50");
        row->SetData(&data[i]);
    }
    list->SetParent(panel);
    vcl::ListItem* last = list->AddItem("Song 3");  // and after
    last->AddSubItem("3.50");
    last->SetData(&data[3]);
    User u;
    EXPECT_EQ(u.ListItems(list->Handle()), (std::vector<std::string>{"Song 0", "Song 1", "Song 2", "Song 3"}));
    EXPECT_EQ(u.ListItems(list->Handle(), 1), (std::vector<std::string>{"0.50", "1.50", "2.50", "3.50"}));
    list->Item(2)->SetCaption("Changed");
    // Sub-item 0 is the first sub-item, shown in column 1.
    list->Item(2)->SetSubItem(0, "9.99");
    EXPECT_EQ(u.ListItems(list->Handle())[2], "Changed");
    EXPECT_EQ(u.ListItems(list->Handle(), 1)[2], "9.99");

    // Deleting row 1 moves the later rows down one place: Index is renumbered to the new position,
    // and each row keeps its data, so row 1 now holds &data[2].
    list->DeleteItem(1);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(u.ListItems(list->Handle()), (std::vector<std::string>{"Song 0", "Changed", "Song 3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->Item(i)->Index(), i);
    EXPECT_EQ(list->Item(1)->Data(), &data[2]);
    EXPECT_EQ(list->Item(2)->Data(), &data[3]);
    list->Item(0)->Delete();
    EXPECT_EQ(list->Item(0)->Caption(), "Changed");
    // An index past the end throws vcl::Error instead of being ignored.
    EXPECT_THROW(list->DeleteItem(5), vcl::Error);
    list->Clear();
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_TRUE(u.ListItems(list->Handle()).empty());
}

TEST_F(ListViewTest, StylesFollowTheirPropertiesOnTheLiveWindow) {
    list->SetParent(panel);
    HWND wnd = list->Handle();
    auto ex_style = [&] { return static_cast<DWORD>(::SendMessageA(wnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); };
    auto style = [&] { return static_cast<DWORD>(::GetWindowLongPtrA(wnd, GWL_STYLE)); };
    EXPECT_TRUE(style() & LVS_REPORT);
    // Each case switches a property on and then off on the live window and reads the style bit
    // back; single selection is the inverse of SetMultiSelect, and read-only captions means
    // LVS_EDITLABELS is absent.
    const struct {
        const char* what;
        std::function<void(bool)> set;
        std::function<bool()> shown;
    } cases[] = {
        {"grid lines", [&](bool on) { list->SetGridLines(on); }, [&] { return (ex_style() & LVS_EX_GRIDLINES) != 0; }},
        {"whole-row selection", [&](bool on) { list->SetRowSelect(on); },
         [&] { return (ex_style() & LVS_EX_FULLROWSELECT) != 0; }},
        {"check boxes", [&](bool on) { list->SetCheckBoxes(on); },
         [&] { return (ex_style() & LVS_EX_CHECKBOXES) != 0; }},
        {"single selection", [&](bool on) { list->SetMultiSelect(!on); },
         [&] { return (style() & LVS_SINGLESEL) != 0; }},
        {"read-only captions", [&](bool on) { list->SetReadOnly(on); }, [&] { return !(style() & LVS_EDITLABELS); }},
    };
    for (const auto& c : cases) {
        c.set(true);
        EXPECT_TRUE(c.shown()) << c.what;
        c.set(false);
        EXPECT_FALSE(c.shown()) << c.what;
    }
    // A new window gets them too.
    list->SetGridLines(true);
    list->SetMultiSelect(false);
    // RecreateWnd destroys and rebuilds the control, so the handle is fetched again and the styles
    // must come from the stored properties.
    list->RecreateWnd();
    wnd = list->Handle();
    EXPECT_TRUE(ex_style() & LVS_EX_GRIDLINES);
    EXPECT_TRUE(style() & LVS_SINGLESEL);
}

TEST_F(ListViewTest, TicksByTheUserReachTheListAndSurviveCheckBoxesSwitchedOffAndOn) {
    // Switched on before any rows or window exist, so the first window is created with check
    // boxes.
    list->SetCheckBoxes(true);
    AddRows(4);
    list->SetParent(panel);
    std::vector<int> changed;
    // May be called for several rows and with a null row (logged as -1); the test requires only
    // that row 1 appears.
    list->OnChange = [&](vcl::ListView* sender, vcl::ListItem* row) {
        EXPECT_EQ(sender, list);
        changed.push_back(row ? row->Index() : -1);
    };
    Drive([](User& u, HWND wnd) { u.ClickListCheckBox(wnd, 1); });
    EXPECT_TRUE(list->Item(1)->Checked());
    EXPECT_FALSE(list->Item(0)->Checked());
    EXPECT_NE(std::find(changed.begin(), changed.end(), 1), changed.end()) << "the tick was notified to the list";
    list->Item(3)->SetChecked(true);

    // The ticks live on the ListItems: with the boxes off, no box shows, but Checked keeps its
    // value, and a tick set while the boxes are off is stored as well.
    list->SetCheckBoxes(false);
    User u;
    HWND wnd = list->Handle();
    EXPECT_FALSE(::SendMessageA(wnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(u.ListChecked(wnd, i)) << "no boxes shown, row " << i;
    EXPECT_TRUE(list->Item(1)->Checked()) << "the tick stays with the row";
    list->Item(0)->SetChecked(true);  // while the boxes are off

    list->SetCheckBoxes(true);
    // Row 1 ticked by the user, row 3 by code while the boxes were on, and row 0 while they were
    // off.
    const bool expected[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(u.ListChecked(wnd, i), expected[i]) << i;
        EXPECT_EQ(list->Item(i)->Checked(), expected[i]) << i;
    }
    // And a new window keeps them as well.
    list->RecreateWnd();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(u.ListChecked(list->Handle(), i), expected[i]) << i;
}

TEST_F(ListViewTest, MultipleAndSingleSelection) {
    AddRows(5);
    list->SetParent(panel);
    Drive([](User& u, HWND wnd) {
        u.ClickListItem(wnd, 3);
        if (!u.WaitFor([&] { return u.ListSelected(wnd, 3); })) throw fixtures::DriverError("row 3 not selected");
    });
    // One click both selects and focuses row 3.
    EXPECT_EQ(list->Selected(), list->Item(3));
    EXPECT_EQ(list->ItemFocused(), list->Item(3));
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 5);
    // With several rows selected, Selected returns the first of them, row 0.
    EXPECT_EQ(list->Selected(), list->Item(0));
    Drive([](User& u, HWND wnd) {
        u.ClickListItem(wnd, 2);  // a plain click selects that row alone
        if (!u.WaitFor([&] { return !u.ListSelected(wnd, 0); })) throw fixtures::DriverError("row 0 stayed selected");
    });
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Item(2)->Selected());

    // Switching to single selection while row 2 is selected; selecting row 4 below then replaces
    // it, and the count stays at 1.
    list->SetMultiSelect(false);
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 1) << "nothing to select all of with single selection";
    list->Item(4)->SetSelected(true);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(list->Selected(), list->Item(4));
}

TEST_F(ListViewTest, NothingIsPaintedUntilTheOutermostEndUpdate) {
    list->SetParent(panel);
    HWND wnd = list->Handle();
    // Pumps for 200 ms (the predicate never holds) so the empty list is fully painted before the
    // reference snapshot.
    PumpUntil([] { return false; }, 200);
    const std::vector<DWORD> empty = sctest::Snapshot(wnd);
    // Updates nest as a count: both BeginUpdate calls need a matching EndUpdate before painting
    // resumes.
    list->BeginUpdate();
    list->BeginUpdate();
    AddRows(10);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(sctest::Snapshot(wnd), empty) << "rows painted during an update";
    list->EndUpdate();
    EXPECT_TRUE(list->Updating());
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(sctest::Snapshot(wnd), empty) << "painted after the inner EndUpdate";
    list->EndUpdate();
    EXPECT_FALSE(list->Updating());
    EXPECT_TRUE(PumpUntil([&] { return sctest::Snapshot(wnd) != empty; }, 2000))
        << "not painted after the last EndUpdate";
    EXPECT_EQ(User().ListItems(wnd).size(), 10u);
    // An extra EndUpdate leaves the count at zero instead of taking it below.
    list->EndUpdate();  // one too many does no harm
    EXPECT_FALSE(list->Updating());
}

TEST_F(ListViewTest, AnUpdateLockHoldsPaintingWhileItLivesHoweverTheFillingEnds) {
    list->SetParent(panel);
    HWND wnd = list->Handle();
    try {
        // The lock begins an update on construction and ends it in its destructor, which runs when
        // the exception leaves the try block; the rows added before the throw stay in the list.
        const vcl::UpdateLock lock(*list);
        AddRows(10);
        EXPECT_TRUE(list->Updating());
        throw std::runtime_error("a row that cannot be made");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(list->Updating());
    EXPECT_EQ(User().ListItems(wnd).size(), 10u);
}

TEST_F(ListViewTest, MakeVisibleScrollsTheRowIntoView) {
    AddRows(200);
    list->SetParent(panel);
    HWND wnd = list->Handle();
    // LVM_GETITEMRECT reads the kind of rectangle wanted from left on input; a row counts as in
    // view when its bounds lie vertically inside the client area.
    auto in_view = [&](int row) {
        RECT r{}, client{};
        r.left = LVIR_BOUNDS;
        ::SendMessageA(wnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        ::GetClientRect(wnd, &client);
        return r.top >= 0 && r.bottom <= client.bottom;
    };
    // Row 150 of 200 starts out of sight; making it visible scrolls the top index past 100, and
    // making row 0 visible scrolls back to the very top.
    EXPECT_FALSE(in_view(150));
    list->Item(150)->MakeVisible();
    EXPECT_TRUE(in_view(150));
    EXPECT_GT(::SendMessageA(wnd, LVM_GETTOPINDEX, 0, 0), 100);
    list->Item(0)->MakeVisible();
    EXPECT_TRUE(in_view(0));
    EXPECT_EQ(::SendMessageA(wnd, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, ARightClickOrShiftF10OpensTheListsContextMenuAndTheChosenEntryRuns) {
    AddRows(3);
    list->SetParent(panel);
    auto* menu = new vcl::PopupMenu(form);
    std::vector<std::string> clicked;
    // "-" becomes a separator entry, and every entry records its caption, accelerator marks
    // included, when chosen.
    for (const char* caption : {"&First", "-", "&Second"}) {
        auto* item = new vcl::MenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [&clicked](vcl::MenuItem* sender) { clicked.push_back(sender->Caption()); };
        menu->Items()->Add(item);
    }
    // Counts openings: two right clicks and the context-menu key give 3.
    int popups = 0;
    menu->OnPopup = [&](vcl::PopupMenu*) { ++popups; };
    list->SetPopupMenu(menu);
    std::vector<std::string> shown;
    bool opened_at_row = false;
    Drive([&](User& u, HWND wnd) {
        // The first opening is only read: the second right click replaces it, and Second is chosen
        // from the new menu.
        u.RightClickAt(wnd, 40, 30);
        shown = u.ReadOpenMenu();
        u.RightClickAt(wnd, 40, 30);
        u.ChooseMenuItem("Second");
        // From the keyboard: at the selected row.
        u.ContextMenuKey(wnd);
        RECT row{}, popup{};
        row.left = LVIR_LABEL;
        DWORD_PTR selected = 0, found = 0;  // asked with a bound, as the list's thread is in the menu's loop
        ::SendMessageTimeoutA(wnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_NORMAL, 2000,
                              &selected);
        ::SendMessageTimeoutA(wnd, LVM_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&row), SMTO_NORMAL, 2000,
                              &found);
        ::MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&row), 2);
        ::GetWindowRect(::FindWindowA("#32768", nullptr), &popup);
        // The popup's top-left corner must fall inside the selected row's label rectangle;
        // MapWindowPoints converts that rectangle's two corners to screen coordinates to match
        // GetWindowRect.
        opened_at_row = popup.top >= row.top && popup.top <= row.bottom && popup.left >= row.left &&
                        popup.left <= row.right;
        u.ChooseMenuItem("First");
    });
    EXPECT_TRUE(opened_at_row);
    EXPECT_EQ(shown, (std::vector<std::string>{"&First", "-", "&Second"}));
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Second", "&First"}));
}

}  // namespace

// Rows the owner keeps: a song list as the windows hold it, ticks included.
class OwnerRowsTest : public ListViewTest {
protected:
    // The owner's copy of a row: its title and whether it is ticked.
    struct Song {
        std::string title;
        bool ticked;
    };
    void SetUp() override {
        ListViewTest::SetUp();
        // In owner-data mode the list stores no rows. OnRowText answers each row and column and
        // counts the requests in asked; column 0 gives the title, and other columns give "row.00".
        // OnRowChecked and OnRowCheck read and write the ticks in songs, and at() throws for a row
        // outside songs.
        list->SetOwnerData(true);
        list->OnRowText = [this](int row, int column) {
            ++asked;
            const Song& song = songs.at(static_cast<std::size_t>(row));
            return column == 0 ? song.title : std::to_string(row) + ".00";
        };
        list->OnRowChecked = [this](int row) { return songs.at(static_cast<std::size_t>(row)).ticked; };
        list->OnRowCheck = [this](int row, bool on) { songs.at(static_cast<std::size_t>(row)).ticked = on; };
    }
    void Fill(int count) {
        // Titles are numbered by position in songs, so later calls continue the numbering (a
        // second Fill(5) starts at "Chanson n° 5"); the list is then told the new total.
        for (int i = 0; i < count; ++i) songs.push_back({"Chanson n° " + std::to_string(songs.size()), false});
        list->SetRowCount(static_cast<int>(songs.size()));
    }
    std::vector<Song> songs;
    int asked = 0;
};

TEST_F(OwnerRowsTest, OnlyTheRowsInSightAreAskedForAndTheTextsAreTheOwners) {
    Fill(10000);
    list->SetParent(panel);
    HWND wnd = list->Handle();
    EXPECT_TRUE(::GetWindowLongPtrA(wnd, GWL_STYLE) & LVS_OWNERDATA);
    // Waits until no update region is left, meaning the first paint is done; fewer than 200 text
    // requests for 10000 rows show that only the visible rows were asked for.
    EXPECT_TRUE(PumpUntil([&] { return ::GetUpdateRect(wnd, nullptr, FALSE) == FALSE; }, 5000));
    EXPECT_EQ(::SendMessageA(wnd, LVM_GETITEMCOUNT, 0, 0), 10000);
    EXPECT_GT(asked, 0) << "the painted rows were asked for";
    EXPECT_LT(asked, 200) << "rows out of sight were asked for";
    songs.resize(3);
    list->SetRowCount(3);
    User u;
    EXPECT_EQ(u.ListItems(wnd), (std::vector<std::string>{"Chanson n° 0", "Chanson n° 1", "Chanson n° 2"}));
    EXPECT_EQ(u.ListItems(wnd, 1), (std::vector<std::string>{"0.00", "1.00", "2.00"}));
    songs[1].title = "Renamed";
    // The list reads texts from the owner only when asked, so RowsChanged is needed for the new
    // title to appear.
    list->RowsChanged();
    EXPECT_EQ(u.ListItems(wnd)[1], "Renamed");
}

TEST_F(OwnerRowsTest, TicksByMouseKeyboardAndCodeLiveInTheOwnersDataAndSurviveBoxesSwitchedOffAndOn) {
    list->SetCheckBoxes(true);
    list->SetMultiSelect(false);
    Fill(4);
    list->SetParent(panel);
    int changes = 0;
    // In owner-data mode there are no ListItem objects, so every change is reported with a null
    // row.
    list->OnChange = [&](vcl::ListView*, vcl::ListItem* row) {
        EXPECT_EQ(row, nullptr);
        ++changes;
    };
    // Row 1 is ticked through its box, and row 2 through Space once it is selected; Down only
    // moves the selection to row 3 and leaves the ticks alone.
    Drive([](User& u, HWND wnd) {
        u.ClickListCheckBox(wnd, 1);
        u.ClickListItem(wnd, 2);
        if (!u.WaitFor([&] { return u.ListSelected(wnd, 2); })) throw fixtures::DriverError("row 2 not selected");
        u.Key(VK_SPACE);
        if (!u.WaitFor([&] { return u.ListChecked(wnd, 2); })) throw fixtures::DriverError("space did not tick row 2");
        u.Key(VK_DOWN);
        if (!u.WaitFor([&] { return u.ListSelected(wnd, 3); })) throw fixtures::DriverError("down did not move");
    });
    const bool after_user[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(songs[static_cast<std::size_t>(i)].ticked, after_user[i]) << i;
    EXPECT_GT(changes, 0);
    EXPECT_EQ(list->SelectedRows(), std::vector<int>{3});
    EXPECT_EQ(list->FocusedRow(), 3);

    // Changed in the owner's data and then shown by RowsChanged; the switch of the boxes off and
    // on, and the new window, must read the ticks back from songs.
    songs[0].ticked = true;  // by the owner, then shown
    list->RowsChanged();
    HWND wnd = list->Handle();
    User u;
    list->SetCheckBoxes(false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(u.ListChecked(wnd, i)) << "no boxes shown, row " << i;
    list->SetCheckBoxes(true);
    const bool expected[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(u.ListChecked(wnd, i), expected[i]) << i;
    list->RecreateWnd();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(u.ListChecked(list->Handle(), i), expected[i]) << i;
}

TEST_F(OwnerRowsTest, SelectionByPositionAndRowsAddedOrTakenAway) {
    Fill(5);
    list->SetParent(panel);
    list->SetRowSelected(1, true);
    list->SetRowSelected(3, true);
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list->SelCount(), 2);
    // Rows appended at the end leave the selected positions unchanged.
    Fill(5);  // appended: the selection stays
    EXPECT_EQ(list->ItemCount(), 10);
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1, 3}));
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 10);
    songs.resize(2);
    list->SetRowCount(2);  // rows taken away take their selection with them
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0, 1}));
    // Row -1 stands for every row, so this clears the whole selection.
    list->SetRowSelected(-1, false);
    EXPECT_TRUE(list->SelectedRows().empty());
    EXPECT_FALSE(list->RowSelected(0));
}

TEST_F(OwnerRowsTest, TypingTheStartOfATitleSelectsItsRowAndOtherKeysFindNothing) {
    list->SetMultiSelect(false);
    Fill(3);
    // Rows 3 and 4 have titles that begin with accented or uncommon letters, to test typed
    // searching beyond plain ASCII.
    songs.push_back({"Zoë", false});
    songs.push_back({"Été", false});
    list->SetRowCount(static_cast<int>(songs.size()));
    list->SetParent(panel);
    Drive([](User& u, HWND wnd) {
        u.ClickListItem(wnd, 1);
        if (!u.WaitFor([&] { return u.ListSelected(wnd, 1); })) throw fixtures::DriverError("row 1 not selected");
        // Typed from row 1, Z selects row 3, the first title starting with that letter.
        u.Key('Z');
        if (!u.WaitFor([&] { return u.ListSelected(wnd, 3); })) throw fixtures::DriverError("Z did not find Zoë");
        u.CtrlKey('A', [] { return true; });  // no title starts with its character
    });
    // The Ctrl+A that found nothing left the selection on row 3.
    EXPECT_EQ(list->SelectedRows(), std::vector<int>{3});
}

/*
 * Tests the button edit and the file and folder edits built on it. BtnEditTest checks that the
 * button sits against the edit's right edge at the edit's height, stays parented to the form,
 * takes enabled and visible state only from Btn(), and reports clicks with the edit as sender.
 * FileEditTest runs the same tests on the open and save edits: the first file name picks the
 * dialog's initial folder, typed text is read live while focused and committed to the dialog when
 * focus leaves, and options reach the dialog. One test opens the real dialog and cancels it from a
 * thread timer. PathEditTest works on a temporary folder made in SetUp and removed in TearDown.
 */
#include "controls/fileedit.h"

#include <string>

#include "tests/controls/window_fixture.h"

namespace {

using sctest::FormTest;
using sctest::RectIn;

// Text longer than MAX_PATH - 1 characters comes back truncated.
std::string WindowText(HWND wnd) {
    char text[MAX_PATH] = "";
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// The trailing backslash or drive colon is kept; a bare name yields an empty string.
TEST(ExtractFilePath, KeepsTheSeparator) {
    EXPECT_EQ(ExtractFilePath("C:\\Music\\a.mp3"), "C:\\Music\\");
    EXPECT_EQ(ExtractFilePath("C:a.mp3"), "C:");
    EXPECT_EQ(ExtractFilePath("a.mp3"), "");
}

class BtnEditTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        edit = new TCustomSBBtnEdit(form);
        edit->SetParent(form);
    }
    TCustomSBBtnEdit* edit = nullptr;
};

// The button's left edge is the edit's right edge, e.g. 8 + 417 = 425 in the first row, and its
// height follows the edit.
TEST_F(BtnEditTest, ButtonTouchesTheRightEdge) {
    EXPECT_EQ(edit->Btn()->Width(), 21);  // as high as the edit when made
    edit->Btn()->SetWidth(21);
    struct Case { int left, top, width, height, button_width; } cases[] = {
        {8, 30, 417, 21, 21}, {20, 100, 200, 24, 30}, {0, 0, 50, 21, 16}};
    for (const Case& c : cases) {
        edit->Btn()->SetWidth(c.button_width);
        edit->SetBounds(c.left, c.top, c.width, c.height);
        RECT button = RectIn(edit->Button()->Handle());
        EXPECT_EQ(button.left, c.left + c.width);
        EXPECT_EQ(button.top, c.top);
        EXPECT_EQ(button.right - button.left, c.button_width);
        EXPECT_EQ(button.bottom - button.top, c.height);
        EXPECT_EQ(RectIn(edit->Handle()).right, button.left);
    }
}

// Moving the edit into a panel leaves the button's parent as the form.
TEST_F(BtnEditTest, ButtonStaysWithTheFirstParent) {
    auto* panel = new vcl::Control(form);
    panel->SetBounds(0, 200, 300, 100);
    panel->SetParent(form);
    edit->SetParent(panel);
    EXPECT_EQ(::GetParent(edit->Handle()), panel->Handle());
    EXPECT_EQ(::GetParent(edit->Button()->Handle()), form->Handle());
}

// Hiding and disabling the edit leaves the button untouched; only Btn()'s own setters change it.
TEST_F(BtnEditTest, OnlyBtnStateReachesTheButton) {
    edit->SetEnabled(false);
    edit->SetVisible(false);
    EXPECT_TRUE(::IsWindowEnabled(edit->Button()->Handle()));
    EXPECT_TRUE(::IsWindowVisible(edit->Button()->Handle()));
    edit->Btn()->SetEnabled(false);
    edit->Btn()->SetVisible(false);
    EXPECT_FALSE(::IsWindowEnabled(edit->Button()->Handle()));
    EXPECT_FALSE(::IsWindowVisible(edit->Button()->Handle()));
}

// FAIL() is reached only if SetBtn does not throw. The click is a down/up pair sent straight to
// the button, and the event's sender must be the edit, not the button.
TEST_F(BtnEditTest, BtnCannotBeSetAndClicksReachTheEvent) {
    try {
        edit->SetBtn(nullptr);
        FAIL();
    } catch (const vcl::Error& e) {
        EXPECT_STREQ(e.what(), "You can't set this property!");
    }
    int clicks = 0;
    edit->OnButtonClick = [&](vcl::Control* sender) {
        EXPECT_EQ(sender, edit);
        ++clicks;
    };
    HWND button = edit->Button()->Handle();
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->Btn()->Flat());
}

template <class Edit>
class FileEditTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        edit = new Edit(form);
        edit->SetBounds(8, 30, 300, 21);
        edit->SetParent(form);
        other = new vcl::Edit(form);
        other->SetBounds(8, 80, 100, 21);
        other->SetParent(form);
    }
    Edit* edit = nullptr;
    vcl::Edit* other = nullptr;
};

using FileEdits = ::testing::Types<TSBOpenFileEdit, TSBSaveFileEdit>;
TYPED_TEST_SUITE(FileEditTest, FileEdits);

// Only the first non-empty name sets InitialDir; later names on another drive, or an empty name,
// leave it. A root file gives "C:\\", keeping the backslash, and clearing the name keeps it too.
TYPED_TEST(FileEditTest, FirstFileNamePicksTheInitialFolder) {
    auto* edit = this->edit;
    struct Step { const char* name; const char* initial_dir; } first[] = {
        {"C:\\Music\\a.mp3", "C:\\Music"}, {"D:\\b.mp3", "C:\\Music"}, {"", "C:\\Music"}};
    for (const Step& s : first) {
        edit->SetFileName(s.name);
        EXPECT_EQ(WindowText(edit->Handle()), s.name);
        EXPECT_EQ(edit->FileName(), s.name);
        EXPECT_EQ(edit->DialogOptions()->InitialDir(), s.initial_dir);
    }
    auto* fresh = new TypeParam(this->form);
    fresh->SetFileName("C:\\a.mp3");
    EXPECT_EQ(fresh->DialogOptions()->InitialDir(), "C:\\");
    fresh->SetFileName("");
    EXPECT_EQ(fresh->Text(), "");
    EXPECT_EQ(fresh->DialogOptions()->InitialDir(), "C:\\");
}

// While focused, nothing is committed and FileName follows each edit of the window text; moving
// focus away commits the last text into the dialog's FileName.
TYPED_TEST(FileEditTest, TypedTextIsReadWhileFocusedAndCommittedOnLeaving) {
    auto* edit = this->edit;
    edit->SetFileName("C:\\Music\\old.mp3");
    ::SetFocus(edit->Handle());
    EXPECT_FALSE(edit->TextCommitted());
    ::SetWindowTextA(edit->Handle(), "C:\\Music\\typed.mp3");
    EXPECT_EQ(edit->FileName(), "C:\\Music\\typed.mp3");
    ::SetWindowTextA(edit->Handle(), "C:\\Music\\typed again.mp3");
    EXPECT_EQ(edit->FileName(), "C:\\Music\\typed again.mp3");
    ::SetWindowTextA(edit->Handle(), "C:\\Music\\last.mp3");
    ::SetFocus(this->other->Handle());
    EXPECT_TRUE(edit->TextCommitted());
    EXPECT_FALSE(edit->Committing());
    EXPECT_EQ(edit->Dialog()->FileName, "C:\\Music\\last.mp3");
}

// Multi-select is dropped from the options; InitialDir reaches the dialog without its trailing
// backslash. The 32x16 glyph holds two 16-pixel images.
TYPED_TEST(FileEditTest, OptionsDropMultiSelectAndForwardToTheDialog) {
    auto* options = this->edit->DialogOptions();
    options->SetOptions(OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    EXPECT_EQ(options->Options(), static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    options->SetFilter("Album Archives (*.mp3)|*.mp3");
    options->SetDefaultExt("mp3");
    options->SetInitialDir("C:\\Songs\\");
    EXPECT_EQ(this->edit->Dialog()->Filter, "Album Archives (*.mp3)|*.mp3");
    EXPECT_EQ(this->edit->Dialog()->DefaultExt, "mp3");
    EXPECT_EQ(this->edit->Dialog()->InitialDir(), "C:\\Songs");
    EXPECT_TRUE(options->ShowPlacesBar());
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectA(this->edit->Button()->Glyph(), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 16);
    EXPECT_EQ(this->edit->Button()->NumGlyphs(), 2);
}

// Reads the file name a file dialog of this thread opened on, then cancels it.
std::string g_dialog_file;
// Shared between the timer callback and the test, which clears the flag before each use.
bool g_dialog_seen = false;

// Skips invisible windows and those not of the standard dialog class, copies whichever file-name
// box exists, posts IDCANCEL, and returns FALSE to stop the enumeration at the first visible
// dialog.
BOOL CALLBACK FindDialog(HWND wnd, LPARAM) {
    char cls[32] = "";
    ::GetClassNameA(wnd, cls, sizeof cls);
    if (std::string(cls) != "#32770" || !::IsWindowVisible(wnd)) return TRUE;
    for (int id : {0x47c, 0x480}) {  // the file name box: combo, or plain edit
        if (HWND box = ::GetDlgItem(wnd, id)) {
            g_dialog_file = WindowText(box);
            g_dialog_seen = true;
        }
    }
    ::PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
}

// The click blocks in the modal dialog, whose message loop runs this thread timer every 200 ms
// until a dialog has been seen.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR id, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, 0);
    if (g_dialog_seen) ::KillTimer(nullptr, id);
}

TEST_F(BtnEditTest, TheDialogOpensOnTheCommittedNameAndCancelChangesNothing) {
    auto* edit = new TSBOpenFileEdit(form);
    edit->SetParent(form);
    edit->SetFileName("C:\\windows\\win.ini");
    ::SetFocus(edit->Handle());
    ::SetWindowTextA(edit->Handle(), "C:\\typed.mp3");
    g_dialog_seen = false;
    // The callback needs the dialog to be open, so the timer is set before the click that opens
    // it.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 200, AnswerDialog);
    HWND button = edit->Button()->Handle();
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(g_dialog_seen);
    // Only the text after the last backslash is compared; with no backslash, npos + 1 wraps to 0
    // and the whole text is compared.
    EXPECT_EQ(g_dialog_file.substr(g_dialog_file.find_last_of('\\') + 1), "win.ini");
    // The dialog took the focus, so the edit committed what was typed; the
    // cancel itself changed nothing.
    EXPECT_EQ(WindowText(edit->Handle()), "C:\\typed.mp3");
    EXPECT_EQ(edit->Dialog()->FileName, "C:\\typed.mp3");
}

// CreateDirectoryA fails harmlessly if the folder already exists; RemoveDirectoryA only removes it
// while it is empty.
class PathEditTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        edit = new TSBPathEdit(form);
        edit->SetParent(form);
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "sctest-folder";
        ::CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        ::RemoveDirectoryA(folder.c_str());
        FormTest::TearDown();
    }
    TSBPathEdit* edit = nullptr;
    std::string folder;
};

// An existing folder reads back with a trailing backslash whether or not it was given; a missing
// one reads back as written and is also passed as the dialog's selection.
TEST_F(PathEditTest, ExistingFoldersReadBackWithABackslash) {
    edit->SetPath(folder);
    EXPECT_EQ(WindowText(edit->Handle()), folder);
    EXPECT_EQ(edit->Path(), folder + "\\");
    edit->SetPath(folder + "\\");
    EXPECT_EQ(edit->Path(), folder + "\\");
    edit->SetPath("C:\\No\\Such\\Folder");
    EXPECT_EQ(edit->Path(), "C:\\No\\Such\\Folder");
    EXPECT_EQ(edit->DialogOptions()->Selection(), "C:\\No\\Such\\Folder");
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectA(edit->Button()->Glyph(), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 32);
}

// With status display off, only bfDirectoriesOnly remains, reaching the dialog as
// BIF_RETURNONLYFSDIRS.
TEST_F(PathEditTest, OptionsForwardToTheFolderDialog) {
    auto* options = edit->DialogOptions();
    options->SetCaption("Select directory");
    options->SetTitle("Select where to save your extracted songs");
    options->SetOptions(vcl::bfDirectoriesOnly);
    options->SetShowSelectionInStatus(false);
    EXPECT_EQ(edit->Dialog()->Caption, "Select directory");
    EXPECT_EQ(edit->Dialog()->Title, "Select where to save your extracted songs");
    EXPECT_EQ(edit->Dialog()->Options, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
}

}  // namespace

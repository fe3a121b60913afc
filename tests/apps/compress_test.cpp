// The compressor window, shown modally as RunCompressorApp shows it and driven by a
// user script from another thread; its settings in the real (Wine's) registry and
// the archives it writes read back by the reader.
#include "apps/compressfrm.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/reader.h"
#include "platform/codepage.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/module.h"

namespace {

using fixtures::User;
using fixtures::UserScript;

// The window title every user script waits for through MainWindow; the export test also waits for
// it to go.
constexpr char kCaption[] = "Songcrate - Compressor";
// Clean deletes this whole tree under both HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, so no stored
// field or per-user copy carries over from one test to the next.
constexpr char kProductKey[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Compressor";
// The key the window loads its fields from when constructed and writes them back to when it
// closes; PutInteger and GetInteger always use it.
constexpr char kSettingsKey[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Compressor\\Settings";
// Holds the system's RegisteredOwner value, which a first start takes as the wrapper name.
constexpr char kOwnerKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Writes a REG_SZ under HKEY_LOCAL_MACHINE, creating the key if needed. The size counts the
// terminating zero, so "W" writes 2 bytes. The result is ignored, so a failed write shows up only
// in a later expectation.
void PutString(const char* key, const char* name, const std::string& text) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// Always writes into the settings key, as a 4-byte REG_DWORD.
void PutInteger(const char* name, DWORD value) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSettingsKey, name, REG_DWORD, &value, sizeof value);
}

// RRF_RT_REG_SZ limits the read to string values, so a missing value, a value of another type or
// one longer than 1024 bytes gives false and leaves text as it was.
bool GetString(const char* key, const char* name, std::string& text) {
    char data[1024] = "";
    DWORD size = sizeof data;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return false;
    // Text is assigned only on success; RegisteredOwner relies on this to keep saved_ empty when
    // there was no owner.
    text = data;
    return true;
}

// Like GetString but for a REG_DWORD in the settings key; value is only meaningful when true is
// returned.
bool GetInteger(const char* name, DWORD& value) {
    DWORD size = sizeof value;
    return ::RegGetValueA(HKEY_LOCAL_MACHINE, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

// Opening the key for reading is the whole test; the handle is closed at once.
bool KeyExists(const char* key) {
    HKEY handle;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    ::RegCloseKey(handle);
    return true;
}

// The system's registered owner, set for one test and put back afterwards.
class RegisteredOwner {
public:
    // The current value is saved before it is touched. A null owner deletes the value, so the
    // window sees a system with no registered owner.
    explicit RegisteredOwner(const char* owner) {
        had_ = GetString(kOwnerKey, "RegisteredOwner", saved_);
        if (owner)
            PutString(kOwnerKey, "RegisteredOwner", owner);
        else
            ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kOwnerKey, "RegisteredOwner");
    }
    // Puts back exactly what was there: the saved text, or no value at all when none existed, so a
    // test run with an owner leaves none behind on a system that had none.
    ~RegisteredOwner() {
        if (had_)
            PutString(kOwnerKey, "RegisteredOwner", saved_);
        else
            ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kOwnerKey, "RegisteredOwner");
    }

private:
    // Whether a RegisteredOwner value existed when the object was made; decides between rewriting
    // and deleting in the destructor.
    bool had_ = false;
    std::string saved_;
};

// Each test starts and ends with no product settings in either hive, so values a closing window
// writes cannot leak into the next test.
class CompressorTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // The deletes' results are ignored: the tree is often not there yet.
    static void Clean() {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kProductKey);
    }

    // Song files in the scratch folder: name and size.
    std::vector<std::string> MakeSongs(const std::vector<std::pair<std::string, size_t>>& songs) {
        // Paths are built as dir / name, so every song lies directly in the test's scratch folder.
        std::vector<std::string> paths;
        // Each file gets its own seed, 1 for the first, 2 for the second and so on.
        unsigned seed = 1;
        for (const auto& [name, size] : songs) {
            paths.push_back(dir / name);
            fixtures::WriteFile(paths.back(), fixtures::SongBytes(size, seed++));
        }
        return paths;
    }
    // A stored wrapper identity and album, so the window opens ready to pack.
    void StoreFields(const std::string& archive) {
        // Written before the window is constructed, so it loads these fields and only the song
        // list is missing before Compress can come on.
        PutString(kSettingsKey, "Archive", archive);
        PutString(kSettingsKey, "Wrapper", "Packer Pete");
        PutInteger("WrapperID", 4242);
        PutString(kSettingsKey, "Artist", "Night Trio");
        PutString(kSettingsKey, "Album", "Blue Hours");
    }

    // A scratch folder of this test; the songs, archives and folders the tests make all go in it.
    fixtures::TempDir dir;
};

// Waits, with the driver's default timeout, for the main window to appear on the form's thread.
HWND MainWindow(User& u) { return u.WaitWindow(kCaption); }
HWND SongList(User& u, HWND window) { return u.Child(window, "SysListView32"); }

// The list's row count is read again on each pass, so rows added or removed during the loop are
// followed; the indices come out in ascending order.
std::vector<int> SelectedRows(User& u, HWND list) {
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(u.ListItems(list).size()); ++i)
        if (u.ListSelected(list, i)) rows.push_back(i);
    return rows;
}

// A Ctrl shortcut, and the step fails unless it shows its effect.
void Shortcut(User& u, WORD vk, const std::function<bool()>& done) {
    // CtrlKey gets the predicate as well, then WaitFor gives the effect time. The message names
    // the key by number, e.g. "Ctrl+115 had no effect" for VK_F4.
    u.CtrlKey(vk, done);
    if (!u.WaitFor(done)) throw fixtures::DriverError("Ctrl+" + std::to_string(vk) + " had no effect");
}

// Exit through its shortcut, as the File menu offers it.
void Exit(User& u, HWND window) {
    // Success is the window hidden rather than destroyed: ShowModal returns and the form object
    // stays alive for the test to inspect.
    Shortcut(u, VK_F4, [&] { return !::IsWindowVisible(window); });
}

// Presses Compress once the window's timer has enabled it.
void PressCompress(User& u, HWND window) {
    // Compress is enabled by the window's timer, so the button may still be grey just after the
    // fields were filled; one second is allowed.
    HWND button = u.Child(window, "Button", "&Compress");
    if (!u.WaitFor([&] { return u.Enabled(button); }, 1000)) throw fixtures::DriverError("Compress never came on");
    u.Click(button);
}

// Shows the window, presses Compress, answers the message box that ends the run
// and closes the window; gives the box's "caption: text".
std::string CompressAndAnswer(TCompressForm& form) {
    // The script runs on another thread and fills shown while ShowModal blocks this one; shown is
    // read only after Finish has joined that script.
    std::string shown;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        PressCompress(u, window);
        shown = u.AnswerMessageBox("OK", 30000);
        Exit(u, window);
    });
    // Returns only after the script's Exit has hidden the window.
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    return shown;
}

// A step on a window whose thread may be busy a while (the open dialog reading a
// folder of a thousand files): busy counts as not yet.
bool Settled(const std::function<bool()>& step) {
    // Only the driver's own errors count as not yet; any other exception still escapes.
    try {
        return step();
    } catch (const fixtures::DriverError&) {
        return false;
    }
}

// The menu of the window's menu bar entry at index.
HMENU BarMenu(HWND window, int index) { return ::GetSubMenu(::GetMenu(window), index); }
// Bar positions in the order the menus test checks: File, Edit, Help.
constexpr int kFile = 0, kEdit = 1, kHelp = 2;

// Runs once with an owner and once with none; each pass makes two forms, the second proving the
// first one's values were stored and are reused.
TEST_F(CompressorTest, FirstStartTakesTheRegisteredOwnerAndARandomIdThatTheSecondStartKeeps) {
    // One owner setting and the wrapper name the first start must show for it.
    struct Case {
        const char* owner;  // null: the system has none
        const char* shown;
    };
    // The second case shows "You" as the name when the system has no registered owner.
    for (const Case& c : {Case{"Ada Lovelace", "Ada Lovelace"}, Case{nullptr, "You"}}) {
        // Clean at the start of each pass because the first pass's closing window stored its
        // values.
        Clean();
        // Lives to the end of the pass; destroyed after changed below, so changed first restores
        // this owner and then this object restores the system's original one.
        RegisteredOwner owner(c.owner);
        std::string firstName;
        // -1 cannot pass the range checks below, so an unread value would fail.
        int firstId = -1;
        {
            TCompressForm form(nullptr);
            firstName = form.WrapperEdit->Text();
            firstId = form.WrapperIDEdit->Value();
            EXPECT_EQ(firstName, c.shown);
            // The random ID lies in [0, 1000000).
            EXPECT_GE(firstId, 0);
            EXPECT_LT(firstId, 1000000);
            // Reading created nothing: the values are written when the window closes.
            EXPECT_FALSE(KeyExists(kSettingsKey));
            // Closing at once is enough: the window writes its fields when it closes.
            UserScript user([&](User& u) { Exit(u, MainWindow(u)); });
            form.ShowModal();
            EXPECT_EQ(user.Finish(), "");
        }
        std::string stored;
        DWORD storedId = 0;
        EXPECT_TRUE(GetString(kSettingsKey, "Wrapper", stored) && stored == c.shown) << stored;
        // The stored DWORD must give back the ID the window showed.
        EXPECT_TRUE(GetInteger("WrapperID", storedId) && static_cast<int>(storedId) == firstId);

        // With a different owner now set, a second start that asked the system again would show
        // another name.
        RegisteredOwner changed("Somebody Else");  // the second start no longer asks the system
        TCompressForm second(nullptr);
        EXPECT_EQ(second.WrapperEdit->Text(), firstName);
        EXPECT_EQ(second.WrapperIDEdit->Value(), firstId);
    }
}

// No window is shown, so nothing is stored and each construction is a first start; 20 ms apart, at
// least two of the three IDs must differ.
TEST_F(CompressorTest, TwoFirstStartsDrawDifferentIds) {
    std::set<int> ids;
    for (int i = 0; i < 3; ++i) {
        TCompressForm form(nullptr);
        ids.insert(form.WrapperIDEdit->Value());
        ::Sleep(20);
    }
    EXPECT_GT(ids.size(), 1u);
}

TEST_F(CompressorTest, AddsEveryFileChosenInTheOpenDialogAndSelectsAndRemovesRows) {
    // Sizes of 1 MiB, 2.5 MiB and 1000 bytes; the size column shows megabytes with two decimals,
    // hence "1.00", "2.50" and "0.00".
    const auto songs = MakeSongs({{"one.mp3", 1048576}, {"two.mp3", 2621440}, {"three.mp3", 1000}});
    // dir / "" gives the folder with a trailing separator; stored as Directory, it is where the
    // open dialog starts.
    const std::string folder = dir / "";
    PutString(kSettingsKey, "Directory", folder);
    TCompressForm form(nullptr);
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        // Ctrl+Ins opens the modal open dialog, which disables the main window; that disabling is
        // the sign the shortcut worked.
        Shortcut(u, VK_INSERT, [&] { return ::IsWindowEnabled(window) == FALSE; });
        HWND open = u.WaitWindow("Add files to archive");
        // Several names at once, as the dialog's name field takes them.
        u.Type(u.Child(::GetDlgItem(open, 0x47c), "Edit"), "\"one.mp3\" \"two.mp3\" \"three.mp3\"");
        u.Key(VK_RETURN);
        u.WaitGone("Add files to archive");
        // The window takes input again once the dialog has returned, which may take
        // the system a while after the dialog has gone.
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(window) && u.Answers(list); }, 15000));
        // Up to WaitFor's default time for all three rows to arrive.
        ASSERT_TRUE(u.WaitFor([&] { return u.ListItems(list).size() == 3; })) << u.ListItems(list).size();
        std::vector<std::string> paths = u.ListItems(list);
        // Both lists are sorted because this test does not fix the order in which the dialog hands
        // over the files.
        std::vector<std::string> expected = songs;
        std::sort(paths.begin(), paths.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(paths, expected);
        std::vector<std::string> sizes = u.ListItems(list, 1);
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (std::vector<std::string>{"0.00", "1.00", "2.50"}));

        // Select all; "Invert selection" clears; "Select none" flips. The user clicks
        // into the list first: in a text field Ctrl+A selects the field's text.
        u.ClickListItem(list, 0);
        ASSERT_TRUE(u.WaitFor([&] { return u.Focus(list) == list; }));
        Shortcut(u, 'A', [&] { return SelectedRows(u, list).size() == 3; });
        Shortcut(u, 'I', [&] { return SelectedRows(u, list).empty(); });
        u.ClickListItem(list, 1);
        ASSERT_TRUE(u.WaitFor([&] { return SelectedRows(u, list) == std::vector<int>{1}; }));
        Shortcut(u, 'N', [&] { return SelectedRows(u, list) == std::vector<int>{0, 2}; });
        Shortcut(u, 'N', [&] { return SelectedRows(u, list) == std::vector<int>{1}; });

        // Removing the last row selects the new last one; removing all selects nothing.
        // The action follows the selection within a timer tick, as its menu item shows.
        const auto removable = [&] { return u.MenuEntryEnabled(BarMenu(window, kEdit), "Remove file(s)"); };
        u.ClickListItem(list, 2);
        ASSERT_TRUE(u.WaitFor([&] { return SelectedRows(u, list) == std::vector<int>{2}; }));
        ASSERT_TRUE(u.WaitFor(removable));
        // Row 2 of 3 removed: two rows remain and row 1, the new last, takes the selection.
        Shortcut(u, VK_DELETE, [&] { return u.ListItems(list).size() == 2; });
        EXPECT_EQ(SelectedRows(u, list), std::vector<int>{1});
        // All remaining rows selected and deleted, leaving the list empty.
        Shortcut(u, 'A', [&] { return SelectedRows(u, list).size() == 2; });
        ASSERT_TRUE(u.WaitFor(removable));
        Shortcut(u, VK_DELETE, [&] { return u.ListItems(list).empty(); });
        // With no rows the list's actions go grey within a timer tick.
        HMENU edit = BarMenu(window, kEdit);
        // A second for the timer to grey the list's actions; the others are then checked without
        // waiting.
        EXPECT_TRUE(u.WaitFor([&] { return !u.MenuEntryEnabled(edit, "Select all"); }, 1000));
        EXPECT_FALSE(u.MenuEntryEnabled(edit, "Remove file(s)"));
        EXPECT_FALSE(u.MenuEntryEnabled(edit, "Select none"));
        EXPECT_FALSE(u.MenuEntryEnabled(edit, "Invert selection"));
        // Adding stays possible with an empty list.
        EXPECT_TRUE(u.MenuEntryEnabled(edit, "Add file(s)"));
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    std::string directory;
    // The files came from the stored folder, so Directory is still that folder when the window
    // closes.
    EXPECT_TRUE(GetString(kSettingsKey, "Directory", directory));
    EXPECT_EQ(directory, folder);
}

TEST_F(CompressorTest, AddsAThousandFilesChosenAllAtOnceInTheirOrder) {
    std::vector<std::pair<std::string, size_t>> names;
    // Names song0000.mp3 to song0999.mp3, each file i bytes long, so a row's size can be checked
    // against its name.
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "song%04d.mp3", i);
        names.emplace_back(name, static_cast<size_t>(i));
    }
    const auto songs = MakeSongs(names);
    // The open dialog starts in the folder of the thousand songs.
    PutString(kSettingsKey, "Directory", dir / "");
    TCompressForm form(nullptr);
    // Written on the script thread, read after Finish.
    double seconds = 0;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        Shortcut(u, VK_INSERT, [&] { return ::IsWindowEnabled(window) == FALSE; });
        HWND open = u.WaitWindow("Add files to archive");
        // Every file of the folder: the first one clicked, Shift+End to the last, then Open.
        HWND files = u.Child(open, "SysListView32");
        // Until the dialog has read the folder its thread can be busy, which Settled turns into
        // not yet, for up to 30 seconds.
        ASSERT_TRUE(u.WaitFor([&] { return Settled([&] { return u.ListItems(files).size() == 1000; }); }, 30000));
        // The click is retried until row 0 shows as selected, because a click sent while the
        // dialog is busy can be lost.
        ASSERT_TRUE(u.WaitFor([&] {
            return Settled([&] {
                u.ClickListItem(files, 0);
                return u.WaitFor([&] { return u.ListSelected(files, 0); }, 1000);
            });
        }, 30000));
        // Row 999 selected means Shift+End reached the last file.
        const auto all = [&] { return Settled([&] { return u.ListSelected(files, 999); }); };
        // Shift+End is given up to a minute to select the range.
        u.ShiftKey(VK_END, all, 60000);
        ASSERT_TRUE(all());
        // The timing covers only the Open click and the window filling its list with 1000 rows.
        const auto start = std::chrono::steady_clock::now();
        u.Click(u.Child(open, "Button", "&Open"));
        ASSERT_TRUE(u.WaitFor([&] { return Settled([&] { return u.ListItems(list).size() == 1000; }); }, 60000));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    // Checked on the form itself after it closed, not through the window.
    ASSERT_EQ(form.SongsLV->ItemCount(), 1000);
    ASSERT_EQ(form.Songs().size(), 1000u);
    std::vector<std::string> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(form.Songs()[static_cast<std::size_t>(i)].Name);
        // Name is a full path; its last 8 characters are e.g. "0042.mp3", whose first 4 give 42,
        // the size MakeSongs gave song0042.mp3.
        EXPECT_EQ(form.Songs()[static_cast<std::size_t>(i)].Size,
                  std::stoi(rows.back().substr(rows.back().size() - 8, 4)));
    }
    // Sorted, so this compares the set of paths with the files made.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, songs);
    std::printf("adding 1000 files from the open dialog took %.2f s\n", seconds);
    // Stored with the test's result so the time appears in the test report.
    RecordProperty("add_1000_seconds", std::to_string(seconds));
}

TEST_F(CompressorTest, MenusShowTheActionsWithTheirShortcuts) {
    TCompressForm form(nullptr);
    // Rows added before the window shows, so the list's actions are available.
    form.AddSongFiles(MakeSongs({{"a.mp3", 10}, {"b.mp3", 20}}));
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        EXPECT_EQ(u.MenuEntries(::GetMenu(window)), (std::vector<std::string>{"&File", "&Edit", "&Help"}));
        EXPECT_EQ(u.MenuEntries(BarMenu(window, kFile)),
                  (std::vector<std::string>{"&Compress", "-", "&Exit\tCtrl+F4"}));
        const std::vector<std::string> edit{"&Add file(s)\tCtrl+Ins", "Remove file(s)\tCtrl+Del", "-",
                                            "Move &up\tCtrl+Up", "Move &down\tCtrl+Down", "&Sort by name\tCtrl+T", "-",
                                            "Select &all\tCtrl+A", "Select &none\tCtrl+N", "-",
                                            "&Invert selection\tCtrl+I"};
        EXPECT_EQ(u.MenuEntries(BarMenu(window, kEdit)), edit);
        EXPECT_EQ(u.MenuEntries(BarMenu(window, kHelp)), (std::vector<std::string>{"&About Songcrate Compressor"}));
        HWND list = SongList(u, window);
        // The list's right-click menu must list exactly the Edit menu's entries.
        u.RightClick(list);
        EXPECT_EQ(u.ReadOpenMenu(), edit);
        // The list's own menu works as the main menu does.
        u.RightClick(list);
        u.ChooseMenuItem("Select all");
        // Both rows selected through the popup menu.
        EXPECT_TRUE(u.WaitFor([&] { return SelectedRows(u, list).size() == 2; }));
        u.OpenMenuBar(window, "&Edit");
        u.ChooseMenuItem("Invert selection");
        EXPECT_TRUE(u.WaitFor([&] { return SelectedRows(u, list).empty(); }));
        u.OpenMenuBar(window, "&Help");
        u.ChooseMenuItem("About Songcrate Compressor");
        // The About box opened from the Help menu names the application with its part.
        HWND about = u.WaitWindow("About Songcrate Compressor");
        EXPECT_EQ(u.Text(u.Child(about, "", "Songcrate Compressor")), "Songcrate Compressor");
        u.Key(VK_ESCAPE);
        u.WaitGone("About Songcrate Compressor");
        // Back in front once the About box has given it back the input.
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(window) && ::GetForegroundWindow() == window; }));
        u.OpenMenuBar(window, "&File");
        // Exit chosen from the menu, as opposed to the Ctrl+F4 shortcut the other tests use.
        u.ChooseMenuItem("Exit");
        EXPECT_TRUE(u.WaitFor([&] { return !::IsWindowVisible(window); }));
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
}

// One fresh form per case; each case types all five fields and checks button, hint and the File
// menu's Compress entry together.
TEST_F(CompressorTest, CompressIsEnabledOnlyWhenEverythingIsFilledInAndSaysWhatIsMissing) {
    struct Case {
        const char* what;
        bool rows;
        // The texts typed into the five fields, in that order.
        std::string archive, wrapper, id, artist, album;
        bool enabled;
        // Empty when the button is enabled.
        std::string hint;  // shown under the button
    };
    // Lies in an existing folder, so the archive name alone is acceptable.
    const std::string archive = dir / "album.mp3";
    // An existing file, so that a path through it can be used as a folder that is a file.
    fixtures::WriteFile(dir / "notes.txt", "a file");
    // A single blank counts as filled in, and the wrapper ID is refused only when it is 0: -1 is
    // accepted.
    const std::vector<Case> cases{
        {"all filled in", true, archive, "W", "5", "A", "B", true, ""},
        {"no rows", false, archive, "W", "5", "A", "B", false, "Add the songs to pack."},
        {"no archive name", true, "", "W", "5", "A", "B", false, "Name the album archive under \"Save archive as\"."},
        {"a name without folder", true, "album.mp3", "W", "5", "A", "B", false, "Give the album archive's folder too."},
        {"a folder that does not exist", true, dir / "missing\\album.mp3", "W", "5", "A", "B", false,
         "The folder \"" + dir / "missing" + "\" does not exist."},
        {"a file for a folder", true, dir / "notes.txt\\album.mp3", "W", "5", "A", "B", false,
         "\"" + dir / "notes.txt" + "\" is a file, not a folder."},
        {"no wrapper name", true, archive, "", "5", "A", "B", false, "Fill in your wrapper name."},
        {"a blank counts", true, archive, " ", "5", " ", " ", true, ""},
        {"wrapper ID 0", true, archive, "W", "0", "A", "B", false,
         "Your wrapper ID must be a whole number other than 0."},
        {"wrapper ID -1", true, archive, "W", "-1", "A", "B", true, ""},
        {"no artist", true, archive, "W", "5", "", "B", false, "Fill in the artist."},
        {"no album", true, archive, "W", "5", "A", "", false, "Fill in the album."},
    };
    // Made once and added to each form that needs rows.
    const auto songs = MakeSongs({{"a.mp3", 10}});
    for (const Case& c : cases) {
        TCompressForm form(nullptr);
        // The "no rows" case adds nothing.
        if (c.rows) form.AddSongFiles(songs);
        UserScript user([&](User& u) {
            HWND window = MainWindow(u);
            u.Type(u.Field(window, "Save archive as"), c.archive);
            u.Type(u.Field(window, "Wrapper name (you)"), c.wrapper);
            u.Type(u.Field(window, "Your wrapper ID"), c.id);
            u.Type(u.Field(window, "Artist"), c.artist);
            u.Type(u.Field(window, "Album"), c.album);
            HWND button = u.Child(window, "Button", "&Compress");
            // The hint is the window right after the button in the child order.
            HWND hint = ::GetWindow(button, GW_HWNDNEXT);
            // The state a timer tick gives, and still the same a tick later.
            EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(button) == c.enabled && u.Text(hint) == c.hint; }, 1000))
                << c.what << ": " << u.Text(hint);
            ::Sleep(300);
            // Checked again 300 ms after it was first seen, so a state that held only for one
            // timer tick would fail.
            EXPECT_EQ(u.Enabled(button), c.enabled) << c.what;
            EXPECT_EQ(u.Text(hint), c.hint) << c.what;
            // The File menu's Compress entry follows the button's state.
            EXPECT_EQ(u.MenuEntryEnabled(BarMenu(window, kFile), "Compress"), c.enabled) << c.what;
            Exit(u, window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "") << c.what;
    }
}

// Packs three 1 MiB songs with the stored fields and reads the archive back.
TEST_F(CompressorTest, PacksTheListedSongsIntoAnArchiveTheReaderReads) {
    // Three songs of 1 MiB each.
    const auto songs = MakeSongs({{"one.mp3", 1048576}, {"two.mp3", 1048576}, {"three.mp3", 1048576}});
    const std::string archive = dir / "Night Trio - Blue Hours.mp3";
    StoreFields(archive);
    TCompressForm form(nullptr);
    form.AddSongFiles(songs);
    EXPECT_EQ(CompressAndAnswer(form), "Songcrate: Compression completed");
    // The run reported to its own window.
    EXPECT_EQ(form.BusyDlg->Max(), 3 * 1048576);
    EXPECT_EQ(form.BusyDlg->Position(), 3 * 1048576);
    // The writer's last report named the last song after its "Adding:".
    EXPECT_EQ(form.BusyDlg->Line1(), "Compressing  three.mp3");
    // A finished run leaves the list as it was.
    EXPECT_EQ(form.SongsLV->ItemCount(), 3) << "the rows stay after the run";

    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, "Night Trio");
    EXPECT_EQ(reader.Album, "Blue Hours");
    EXPECT_EQ(reader.Wrapper, "Packer Pete");
    EXPECT_EQ(reader.WrapperID, 4242);
    ASSERT_EQ(reader.Songs.size(), 3u);
    // The reader must return the songs in the order they were added.
    const char* names[] = {"one.mp3", "two.mp3", "three.mp3"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.Songs[i].Name, names[i]);
        EXPECT_EQ(reader.Songs[i].Size, 1048576);
    }
    const std::string bytes = fixtures::ReadFile(archive);
    // The second song's bytes, taken from its offset in the archive, must equal its source file.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(reader.Songs[1].Offset), 1048576), fixtures::ReadFile(songs[1]));
}

TEST_F(CompressorTest, AnExistingAlbumArchiveGetsTheSongsAddedAndKeepsItsAlbum) {
    const auto songs = MakeSongs({{"bonus.mp3", 70000}});
    const std::string archive = dir / "existing.mp3";
    // An album built by the fixtures and written as an existing archive.
    const fixtures::Album album = fixtures::WorkedExample();
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    StoreFields(archive);
    // Stored artist and album differ from the archive's, which must win.
    PutString(kSettingsKey, "Artist", "Other Band");
    PutString(kSettingsKey, "Album", "Other Album");
    TCompressForm form(nullptr);
    form.AddSongFiles(songs);
    EXPECT_EQ(CompressAndAnswer(form), "Songcrate: Compression completed");
    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, album.artist);
    EXPECT_EQ(reader.Album, album.album);
    // One song more than the album had, with the new one last.
    ASSERT_EQ(reader.Songs.size(), album.songs.size() + 1);
    EXPECT_EQ(reader.Songs.back().Name, "bonus.mp3");
    // Only the song and the archive remain: no other file is left in the folder.
    EXPECT_EQ(fixtures::FileNames(dir.Path()), (std::set<std::string>{"bonus.mp3", "existing.mp3"}));
}

TEST_F(CompressorTest, CancelLeavesNoNewArchiveAndAnExistingOneAsItWas) {
    // Cancel as the second song begins, held there however fast the copy.
    const auto songs = MakeSongs({{"big1.mp3", 16 << 20}, {"big2.mp3", 16 << 20}, {"big3.mp3", 16 << 20}});
    const std::string existing = dir / "existing.mp3";
    fixtures::Album album = fixtures::WorkedExample();
    fixtures::WriteFile(existing, fixtures::BuildArchive(album));
    // The existing archive's bytes before either run, compared after both.
    const std::string before = fixtures::ReadFile(existing);
    // The first run targets a new archive, the second the existing one.
    for (const std::string& archive : {dir / "new.mp3", existing}) {
        StoreFields(archive);
        TCompressForm form(nullptr);
        form.AddSongFiles(songs);
        // The line as the window writes it: the writer's "Adding: " cut at its colon.
        fixtures::ProgressLineHold hold(::GetCurrentThreadId(), "Compressing  big2.mp3");
        // Without the hook the test cannot stop the run at a known point.
        ASSERT_TRUE(hold.Hooked());
        UserScript user([&](User& u) {
            HWND window = MainWindow(u);
            PressCompress(u, window);
            // Gives null if the second song's line has not shown within 20 seconds.
            HWND cancel = hold.AwaitLine(20000);
            ASSERT_NE(cancel, nullptr) << "the second song's name never showed";
            EXPECT_FALSE(u.Enabled(window)) << "the window waits while it packs";
            u.Click(cancel);
            // Released only after Cancel was clicked, so the run cannot finish in between.
            hold.Release();
            u.WaitGone("Songcrate Compressor Progress", 10000);
            EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(window); }));
            Exit(u, window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "") << archive;
        // Checked on the form after it closed.
        EXPECT_TRUE(form.Cancelled);
        EXPECT_LT(form.BusyDlg->Position(), form.BusyDlg->Max()) << "cancelled before the end";
    }
    // The existing archive is byte for byte as before the cancelled run.
    EXPECT_EQ(fixtures::ReadFile(existing), before);
    const std::set<std::string> left = fixtures::FileNames(dir.Path());
    // No new.mp3 and no other leftover file.
    EXPECT_EQ(left, (std::set<std::string>{"big1.mp3", "big2.mp3", "big3.mp3", "existing.mp3"}));
}

TEST_F(CompressorTest, ARefusedRunSaysWhyAndChangesNothing) {
    const auto songs = MakeSongs({{"a.mp3", 5000}, {"b.mp3", 6000}});
    ::CreateDirectoryA((dir / "other").c_str(), nullptr);
    const std::string twin = dir / "other\\a.mp3";
    fixtures::WriteFile(twin, "another a");
    // An existing .mp3 that is no album archive; it must not be touched.
    const std::string notAnArchive = dir / "notes.mp3";
    fixtures::WriteFile(notAnArchive, "just some text, no album");
    ::CreateDirectoryA((dir / "folder.mp3").c_str(), nullptr);
    // A name the archive's code page cannot hold, in a folder of its own.
    const std::filesystem::path greek = dir.Path() / "greek" / std::filesystem::u8path("Ωδή.mp3");
    std::filesystem::create_directory(greek.parent_path());
    fixtures::WriteFileAt(greek, "ode");
    struct Case {
        const char* what;
        std::string archive;
        std::vector<std::string> files;
        std::string message;  // a part of it
    };
    // Each case gives the archive, the files to add and a part of the error message it must
    // produce.
    const std::vector<Case> cases{
        {"a file that is no album archive", notAnArchive, songs, "is not an album archive"},
        {"a folder", dir / "folder.mp3", songs, "is a folder"},
        {"two songs of one name", dir / "new.mp3", {songs[0], twin}, "Two of the files to pack are named"},
        {"a listed file that is gone", dir / "new.mp3", {songs[0], dir / "gone.mp3"}, "gone.mp3"},
        {"a song name the code page cannot hold", dir / "new.mp3", {songs[0], fixtures::Utf8(greek)},
         "The name of \"" + fixtures::Utf8(greek) + "\" cannot be stored in an album archive"},
    };
    for (const Case& c : cases) {
        // StoreFields each time so the case's archive is the one stored.
        StoreFields(c.archive);
        TCompressForm form(nullptr);
        form.AddSongFiles(c.files);
        SCOPED_TRACE(c.what);
        const std::string shown = CompressAndAnswer(form);
        // rfind at position 0 tests that the box's text starts with "Error: ".
        EXPECT_EQ(shown.rfind("Error: ", 0), 0u) << c.what << ": " << shown;
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << ": " << shown;
    }
    // The text file that is no archive was left as it was.
    EXPECT_EQ(fixtures::ReadFile(notAnArchive), "just some text, no album");
    // None of the refused runs created new.mp3 or any other file.
    EXPECT_EQ(fixtures::FileNames(dir.Path()),
              (std::set<std::string>{"a.mp3", "b.mp3", "other", "notes.mp3", "folder.mp3", "greek"}));
}

TEST_F(CompressorTest, PacksSongsFromAFolderOfAnyScriptIntoOneUnderTheirOwnNames) {
    // Chosen in the open dialog and typed as a user types them; stored in the
    // archive's code page (Windows-1252).
    const std::vector<std::string> names = {"01 Première.mp3", "Café.mp3", "Cafè.mp3"};
    // The same three names in the archive's code page, in the same order.
    const std::vector<std::string> stored = {"01 Premi\xE8re.mp3", "Caf\xE9.mp3", "Caf\xE8.mp3"};
    const struct {
        const char* songs;
        const char* albums;
    } cases[] = {{"Musík Café", "Ausgabe Déjà"}, {"Μουσική Ωδή", "Έξοδος Δέλτα"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.songs);
        // Clean per case so the first case's stored fields cannot leak into the second.
        Clean();
        const std::filesystem::path songs = dir.Path() / std::filesystem::u8path(c.songs);
        const std::filesystem::path archive =
            dir.Path() / std::filesystem::u8path(c.albums) / std::filesystem::u8path("Grüße - Zoë.mp3");
        std::filesystem::create_directories(songs);
        std::filesystem::create_directories(archive.parent_path());
        for (std::size_t i = 0; i < names.size(); ++i)
            fixtures::WriteFileAt(songs / std::filesystem::u8path(names[i]),
                                  fixtures::SongBytes(40000, static_cast<unsigned>(i)));
        // Written with the wide function and a trailing backslash, so a Greek folder name reaches
        // the window whole.
        const std::wstring folder = songs.native() + L"\\";
        // The size counts bytes of UTF-16 text including the terminating zero.
        ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, std::filesystem::u8path(kSettingsKey).c_str(), L"Directory",
                                    REG_SZ, folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        TCompressForm form(nullptr);
        std::string shown;
        UserScript user([&](User& u) {
            HWND window = MainWindow(u);
            HWND list = SongList(u, window);
            Shortcut(u, VK_INSERT, [&] { return ::IsWindowEnabled(window) == FALSE; });
            HWND open = u.WaitWindow("Add files to archive");
            u.Type(u.Child(::GetDlgItem(open, 0x47c), "Edit"),
                   "\"" + names[0] + "\" \"" + names[1] + "\" \"" + names[2] + "\"");
            u.Key(VK_RETURN);
            u.WaitGone("Add files to archive");
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(window) && u.Answers(list); }, 15000));
            ASSERT_TRUE(u.WaitFor([&] { return u.ListItems(list).size() == 3; }));
            std::vector<std::string> listed = u.ListItems(list), expected;
            for (const std::string& name : names)
                expected.push_back(fixtures::Utf8(songs / std::filesystem::u8path(name)));
            std::sort(listed.begin(), listed.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected);
            // 40000 bytes is about 0.038 MiB, shown as "0.04" for each file.
            EXPECT_EQ(u.ListItems(list, 1), std::vector<std::string>(3, "0.04")) << "each file's own size";
            u.Type(u.Field(window, "Save archive as"), fixtures::Utf8(archive));
            u.Type(u.Field(window, "Wrapper name (you)"), "Zoë");
            u.Type(u.Field(window, "Your wrapper ID"), "77");
            u.Type(u.Field(window, "Artist"), "Björk");
            u.Type(u.Field(window, "Album"), "Première");
            PressCompress(u, window);
            shown = u.AnswerMessageBox("OK", 30000);
            Exit(u, window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
        EXPECT_EQ(shown, "Songcrate: Compression completed");

        tunesheaf::TTunesheafExtractor reader(fixtures::Utf8(archive));
        ASSERT_TRUE(reader.ReadArchive(false));
        // The reader returns the code page's bytes, not UTF-8.
        EXPECT_EQ(reader.Artist, "Bj\xF6rk");
        EXPECT_EQ(reader.Album, "Premi\xE8re");
        EXPECT_EQ(reader.Wrapper, "Zo\xEB");
        std::vector<std::string> packed;
        for (const auto& song : reader.Songs) packed.push_back(song.Name);
        std::sort(packed.begin(), packed.end());
        std::vector<std::string> expected = stored;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(packed, expected);
        // What was typed is kept as typed.
        wchar_t artist[64] = {};
        DWORD size = sizeof artist;
        ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, std::filesystem::u8path(kSettingsKey).c_str(), L"Artist",
                                 RRF_RT_REG_SZ, nullptr, artist, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(fixtures::Utf8(artist), "Björk");
    }
}

// Escape is pressed in every field; the fields, the group and the typed values must all survive,
// and Compress must pack them.
TEST_F(CompressorTest, EscapeInAnyFieldLeavesTheWindowWholeAndTheTypedValuesArePacked) {
    const auto songs = MakeSongs({{"a.mp3", 5000}});
    const std::string archive = dir / "Typed Artist - Typed Album.mp3";
    // The stored archive name differs from the typed one, so the packed file proves the typed
    // value was used.
    StoreFields(dir / "stored.mp3");
    TCompressForm form(nullptr);
    form.AddSongFiles(songs);
    const struct {
        const char* caption;
        std::string typed;
    } fields[] = {{"Artist", "Typed Artist"},      {"Album", "Typed Album"},   {"Wrapper name (you)", "Typed Wrapper"},
                  {"Your wrapper ID", "777"},      {"Save archive as", archive}};
    std::string shown;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        // The group box around the fields.
        HWND group = u.Child(window, "Button", "Album and wrapper information");
        std::vector<HWND> inputs;
        for (const auto& f : fields) {
            inputs.push_back(u.Field(window, f.caption));
            u.Type(inputs.back(), f.typed);
            // A main window has nothing for Escape to cancel.
            u.Key(VK_ESCAPE);
        }
        // Typing after the last Escape shows that the keys before it were handled.
        u.Type(inputs.front(), "x");
        u.Type(inputs.front(), fields[0].typed);
        EXPECT_TRUE(::IsWindow(group) && u.Visible(group)) << "the group is still there";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_TRUE(::IsWindow(inputs[i]) && u.Visible(inputs[i])) << fields[i].caption;
            EXPECT_EQ(u.Text(inputs[i]), fields[i].typed) << fields[i].caption;
        }
        PressCompress(u, window);
        shown = u.AnswerMessageBox("OK", 30000);
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(shown, "Songcrate: Compression completed");
    // Read at the typed path, not the stored one.
    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, "Typed Artist");
    EXPECT_EQ(reader.Album, "Typed Album");
    EXPECT_EQ(reader.Wrapper, "Typed Wrapper");
    EXPECT_EQ(reader.WrapperID, 777);
}

// Tab walks the controls in order and wraps around; Shift+Tab walks them back.
TEST_F(CompressorTest, TabAndShiftTabVisitEveryControlInOrder) {
    StoreFields(dir / "album.mp3");
    TCompressForm form(nullptr);
    form.AddSongFiles(MakeSongs({{"a.mp3", 10}}));
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        HWND archive = u.Field(window, "Save archive as");
        // The expected focus order, from the list to Compress.
        const std::vector<HWND> order{list,
                                      u.Field(window, "Artist"),
                                      u.Field(window, "Album"),
                                      u.Field(window, "Wrapper name (you)"),
                                      u.Field(window, "Your wrapper ID"),
                                      archive,
                                      ::GetWindow(archive, GW_HWNDNEXT),  // its browse button
                                      u.Child(window, "Button", "&Compress")};
        // Used in the failure text for order[i - 1]; when that is the archive field, the text
        // names the browse button instead.
        const auto name = [&](HWND wnd) {
            return wnd == archive ? std::string("the archive's browse button") : u.Text(wnd);
        };
        u.ClickListItem(list, 0);
        ASSERT_TRUE(u.WaitFor([&] { return u.Focus(window) == list; }));
        // i % order.size() wraps the last step back to the list: eight Tabs from the list return
        // to it.
        for (std::size_t i = 1; i <= order.size(); ++i) {
            HWND next = order[i % order.size()];
            u.Key(VK_TAB);
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(window) == next; }, 2000)) << "Tab to " << name(order[i - 1]);
        }
        // Shift+Tab from the list goes to Compress first (order[7]) and then back down to the
        // list.
        for (std::size_t i = order.size(); i > 0; --i) {
            u.Key(VK_TAB, true);
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(window) == order[i - 1]; }, 2000)) << "Shift+Tab " << i;
        }
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
}

// Compress clicked up to 20 times while the progress dialog shows must give one run and one
// message box.
TEST_F(CompressorTest, NoSecondRunStartsWhileTheProgressDialogIsStillShown) {
    const auto songs = MakeSongs({{"a.mp3", 5000}, {"b.mp3", 6000}});
    const std::string archive = dir / "once.mp3";
    StoreFields(archive);
    TCompressForm form(nullptr);
    form.AddSongFiles(songs);
    // How many clicks landed while the progress dialog was still visible.
    int clicks = 0;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND button = u.Child(window, "Button", "&Compress");
        PressCompress(u, window);
        HWND progress = u.WaitWindow("Songcrate Compressor Progress");
        // Compress pressed again and again while the run's dialog shows (it stays a
        // second at least): well before it goes, so that no click is left over.
        for (; clicks < 20 && u.Visible(progress); ++clicks) {
            u.Click(button);
            ::Sleep(20);
        }
        EXPECT_EQ(u.AnswerMessageBox("OK", 30000), "Songcrate: Compression completed");
        // A second box within 1.5 seconds would mean a second run.
        EXPECT_THROW(u.AnswerMessageBox("OK", 1500), fixtures::DriverError) << "one run, one message";
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    // 20 means every click came while the dialog showed.
    EXPECT_EQ(clicks, 20) << "the dialog showed while Compress was pressed";
}

TEST_F(CompressorTest, EditingKeysInATextFieldEditTheTextAndLeaveTheRows) {
    StoreFields(dir / "album.mp3");
    TCompressForm form(nullptr);
    form.AddSongFiles(MakeSongs({{"a.mp3", 10}, {"b.mp3", 20}}));
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        // All rows selected first, so a key that reached the list would remove them.
        Shortcut(u, 'A', [&] { return SelectedRows(u, list).size() == 2; });
        HWND artist = u.Field(window, "Artist");
        u.Type(artist, "Night Trio");
        // The caret at the start, so Ctrl+Del has text to its right.
        u.Key(VK_HOME);
        // Ctrl+Del deletes text to the right of the caret (a word, or the rest of the line).
        u.CtrlKey(VK_DELETE, [&] { return u.Text(artist) != "Night Trio"; });
        // "Night Trio" is 10 characters; any shorter text means something was deleted.
        EXPECT_TRUE(u.WaitFor([&] { return u.Text(artist).size() < 10; })) << u.Text(artist);
        EXPECT_EQ(u.ListItems(list).size(), 2u) << "no row was removed";
        // Ctrl+A selects the field's text, not the rows.
        Shortcut(u, 'I', [&] { return SelectedRows(u, list).empty(); });
        u.Type(artist, "Blue");
        const auto allText = [&] {
            DWORD start = 0, end = 0;
            ::SendMessageA(artist, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            return start == 0 && end == 4;
        };
        u.CtrlKey('A', allText);
        EXPECT_TRUE(allText());
        // The rows stay unselected, so Ctrl+A acted only on the text.
        EXPECT_TRUE(SelectedRows(u, list).empty());
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
}

TEST_F(CompressorTest, AnExistingAlbumIsChosenWithoutAReplaceQuestionAndNeverPackedIntoItself) {
    const std::string archive = dir / "existing.mp3";
    // An album of one song, written as the existing archive.
    fixtures::Album album;
    album.songs = {{"01 Intro.mp3", fixtures::SongBytes(3000, 1)}};
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    const std::string before = fixtures::ReadFile(archive);
    // The stored archive is another name; the save dialog picks the existing one.
    StoreFields(dir / "new.mp3");
    TCompressForm form(nullptr);
    // The existing archive is itself one of the listed songs.
    form.AddSongFiles({MakeSongs({{"a.mp3", 5000}}).front(), archive});
    constexpr char kSaveAs[] = "Select where to save album archive";
    std::string shown;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND field = u.Field(window, "Save archive as");
        // The browse button is the window right after the field.
        u.Click(::GetWindow(field, GW_HWNDNEXT));  // the field's browse button
        HWND save = u.WaitWindow(kSaveAs);
        // The full path of the existing archive, typed into the save dialog's name box.
        u.Type(u.Child(::GetDlgItem(save, 0x47c), "Edit"), archive);
        u.Key(VK_RETURN);
        // Chosen at once: the songs are added to the album, nothing is replaced.
        u.WaitGone(kSaveAs);
        // The window takes input again once the dialog has returned, which may take
        // the system a while after the dialog has gone.
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(window) && u.Answers(field); }, 15000));
        EXPECT_EQ(u.Text(field), archive);
        PressCompress(u, window);
        shown = u.AnswerMessageBox("OK", 30000);
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    // The run is refused with exactly this message, because the archive is among the songs.
    EXPECT_EQ(shown, "Error: \"" + archive +
                         "\" is the album archive itself: an album cannot be one of its own songs. Take it off the "
                         "list, or save the album under another name.");
    // Refused runs leave the album's bytes as they were.
    EXPECT_TRUE(fixtures::ReadFile(archive) == before) << "the album is unchanged";
}

// The settings key readable but not writable, as HKEY_LOCAL_MACHINE is for a user
// without administrator rights; writable again afterwards.
class ReadOnlyKey {
public:
    // A failed change fails the test at once.
    explicit ReadOnlyKey(const char* path) : path_(path) { EXPECT_TRUE(Set("D:P(A;;KR;;;WD)")); }
    // The result is not checked; Clean in TearDown then deletes the key.
    ~ReadOnlyKey() { Set("D:P(A;;KA;;;WD)"); }

private:
    // Converts SDDL text to a security descriptor, opens the key for WRITE_DAC and replaces its
    // DACL; any failing step gives false.
    bool Set(const char* sddl) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
        HKEY key;
        bool done = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_, 0, WRITE_DAC, &key) == ERROR_SUCCESS;
        if (done) {
            done = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
            ::RegCloseKey(key);
        }
        ::LocalFree(sd);
        return done;
    }
    // Not owned: the string given to the constructor must outlive the object.
    const char* path_;
};

// With the machine's key locked, closing the window writes the typed fields to the same path under
// HKEY_CURRENT_USER instead.
TEST_F(CompressorTest, AUserWhoMayNotWriteTheMachinesSettingsKeepsWhatHeTyped) {
    StoreFields(dir / "album.mp3");
    // Locked after StoreFields, so the machine's key holds values to compare with.
    ReadOnlyKey locked(kSettingsKey);
    {
        TCompressForm form(nullptr);
        UserScript user([&](User& u) {
            HWND window = MainWindow(u);
            u.Type(u.Field(window, "Album"), "Typed Album");
            u.Type(u.Field(window, "Your wrapper ID"), "99");
            Exit(u, window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
    }
    char album[64] = "";
    DWORD size = sizeof album;
    // The same subkey path, read from the user's hive.
    EXPECT_EQ(::RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "Album", RRF_RT_REG_SZ, nullptr, album, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(album, "Typed Album");
    std::string machine;
    // The machine's key keeps the album StoreFields wrote.
    EXPECT_TRUE(GetString(kSettingsKey, "Album", machine) && machine == "Blue Hours") << "the machine's key unchanged";
    // The next start shows what was typed, and the rest from the machine's key.
    TCompressForm second(nullptr);
    EXPECT_EQ(second.AlbumEdit->Text(), "Typed Album");
    EXPECT_EQ(second.WrapperIDEdit->Value(), 99);
    EXPECT_EQ(second.ArtistEdit->Text(), "Night Trio");
}

// RunCompressorApp, taken from the built module, shows the window itself and returns once the user
// has closed it.
TEST_F(CompressorTest, TheExportRunsTheWindowUntilTheUserClosesIt) {
    StoreFields(dir / "x.mp3");
    // Loads the module whose export is called below.
    fixtures::Module module;
    using RunFn = void(__stdcall*)();
    // Looked up by name as a parameterless __stdcall function.
    auto run = module.Get<RunFn>("RunCompressorApp");
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        EXPECT_EQ(u.Text(u.Field(window, "Wrapper name (you)")), "Packer Pete");
        EXPECT_EQ(u.Text(u.Field(window, "Save archive as")), dir / "x.mp3");
        u.Type(u.Field(window, "Album"), "Green Days");
        // The close box, not the Exit shortcut, so closing by the frame also stores the fields.
        u.CloseBox(window);
        u.WaitGone(kCaption);
    });
    // Blocks on this thread until the script has closed the window.
    run();
    EXPECT_EQ(user.Finish(), "");
    std::string album;
    EXPECT_TRUE(GetString(kSettingsKey, "Album", album));
    // The album typed before closing was written to the settings key.
    EXPECT_EQ(album, "Green Days") << "closing saved the fields";
}

// The file name part of each path, as the song table stores it.
std::vector<std::string> NameParts(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(path.substr(path.find_last_of('\\') + 1));
    return names;
}

// The songs of an album in the order its song table holds them, as the window shows names.
std::vector<std::string> PackedOrder(const std::string& archive) {
    // Reads the archive's song table; a failed read is reported but still returns whatever songs
    // were read.
    tunesheaf::TTunesheafExtractor reader(archive);
    EXPECT_TRUE(reader.ReadArchive(false)) << archive;
    // Turns names stored in the archive's code page into the text the window's list shows, so they
    // compare with the names the steps expect.
    platform::TextConverter names;
    std::vector<std::string> packed;
    for (const auto& song : reader.Songs) packed.push_back(names.ToNativeForDisplay(song.Name));
    return packed;
}

// Delete with the caret in a field removes one character; with the list focused and a row selected
// it removes that row.
TEST_F(CompressorTest, DeleteOnTheListRemovesTheSelectedRowsAndInATextFieldDeletesText) {
    StoreFields(dir / "album.mp3");
    TCompressForm form(nullptr);
    const auto songs = MakeSongs({{"a.mp3", 10}, {"b.mp3", 20}, {"c.mp3", 30}});
    form.AddSongFiles(songs);
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        HWND artist = u.Field(window, "Artist");
        u.Type(artist, "Night Trio");
        u.Key(VK_HOME);
        u.Key(VK_DELETE);
        // Home then Delete removes the first character, "N".
        EXPECT_TRUE(u.WaitFor([&] { return u.Text(artist) == "ight Trio"; })) << u.Text(artist);
        EXPECT_EQ(u.ListItems(list).size(), 3u) << "no row was removed";
        u.ClickListItem(list, 1);
        // The list must have the focus and exactly row 1 selected before Delete is pressed.
        ASSERT_TRUE(u.WaitFor([&] { return u.Focus(list) == list && SelectedRows(u, list) == std::vector<int>{1}; }));
        // Waits for the timer to enable Remove after the click.
        ASSERT_TRUE(u.WaitFor([&] { return u.MenuEntryEnabled(BarMenu(window, kEdit), "Remove file(s)"); }));
        u.Key(VK_DELETE);
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(list).size() == 2; }));
        // b.mp3 removed; c.mp3 moves up to row 1 and takes the selection.
        EXPECT_EQ(SelectedRows(u, list), std::vector<int>{1}) << "the next row takes the selection";
        EXPECT_EQ(u.Text(artist), "ight Trio");
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    ASSERT_EQ(form.Songs().size(), 2u);
    // The form's own list keeps a.mp3 and c.mp3, in that order.
    EXPECT_EQ(form.Songs()[0].Name, songs[0]);
    EXPECT_EQ(form.Songs()[1].Name, songs[2]);
}

TEST_F(CompressorTest, TheAlbumIsWrittenInTheOrderShownAfterEveryKindOfMove) {
    // Song files in a folder of Greek letters; names a Windows user sorts with the
    // letter case aside and numbers by their value.
    const std::filesystem::path folder = dir.Path() / std::filesystem::u8path("Μουσική Ωδή");
    std::filesystem::create_directories(folder);
    // Sizes 3000, 1000, 2000, 5000 and 4000 bytes, all different, so the size sort gives one
    // order; each size is also the file's seed.
    const std::vector<std::pair<const char*, std::size_t>> files{{"track 10 Déjà vu.mp3", 3000},
                                                                  {"Track 2 Café.mp3", 1000},
                                                                  {"b Zoë.mp3", 2000},
                                                                  {"A Grüße.mp3", 5000},
                                                                  {"track 1.mp3", 4000}};
    std::vector<std::string> paths;
    for (const auto& [name, size] : files) {
        fixtures::WriteFileAt(folder / std::filesystem::u8path(name),
                              fixtures::SongBytes(size, static_cast<unsigned>(size)));
        paths.push_back(fixtures::Utf8(folder / std::filesystem::u8path(name)));
    }
    // Each step below types its own archive name; this one is never packed.
    StoreFields(dir / "unused.mp3");
    TCompressForm form(nullptr);
    form.AddSongFiles(paths);
    using Names = std::vector<std::string>;
    // One user action, the names it must leave shown and the two columns' sort arrows.
    struct Step {
        const char* what;
        std::function<void(User&, HWND window, HWND list, const Names& shown)> act;
        Names shown;
        // 0 no arrow, 1 after a first click on a header or Sort by name, -1 after a second click.
        int arrow[2];  // the columns' sort arrows afterwards
    };
    // Builds a step that waits for the Edit menu entry to be enabled, then presses Ctrl+key until
    // the list shows the step's names.
    const auto shortcut = [](WORD key, const char* entry) {
        return [key, entry](User& u, HWND window, HWND list, const Names& shown) {
            ASSERT_TRUE(u.WaitFor([&] { return u.MenuEntryEnabled(BarMenu(window, kEdit), entry); }, 1000)) << entry;
            u.CtrlKey(key, [&] { return NameParts(u.ListItems(list)) == shown; });
        };
    };
    // Sort by name puts A, b, track 1, Track 2, track 10: letter case aside and 2 before 10. The
    // size header sorts ascending by size (1000 up to 5000), then descending on a second click.
    // Moves and drags clear the arrows.
    const std::vector<Step> steps{
        {"the second row selected",
         [](User& u, HWND, HWND list, const Names&) { u.ClickListItem(list, 1); },
         {"track 10 Déjà vu.mp3", "Track 2 Café.mp3", "b Zoë.mp3", "A Grüße.mp3", "track 1.mp3"},
         {0, 0}},
        {"Ctrl+Down",
         shortcut(VK_DOWN, "Move down"),
         {"track 10 Déjà vu.mp3", "b Zoë.mp3", "Track 2 Café.mp3", "A Grüße.mp3", "track 1.mp3"},
         {0, 0}},
        {"Ctrl+Up",
         shortcut(VK_UP, "Move up"),
         {"track 10 Déjà vu.mp3", "Track 2 Café.mp3", "b Zoë.mp3", "A Grüße.mp3", "track 1.mp3"},
         {0, 0}},
        {"Ctrl+Up again",
         shortcut(VK_UP, "Move up"),
         {"Track 2 Café.mp3", "track 10 Déjà vu.mp3", "b Zoë.mp3", "A Grüße.mp3", "track 1.mp3"},
         {0, 0}},
        {"Sort by name",
         [](User& u, HWND window, HWND, const Names&) {
             u.OpenMenuBar(window, "&Edit");
             u.ChooseMenuItem("Sort by name");
         },
         {"A Grüße.mp3", "b Zoë.mp3", "track 1.mp3", "Track 2 Café.mp3", "track 10 Déjà vu.mp3"},
         {1, 0}},
        {"the last row dragged to the top",
         [](User& u, HWND, HWND list, const Names&) { u.DragListRow(list, 4, 0); },
         {"track 10 Déjà vu.mp3", "A Grüße.mp3", "b Zoë.mp3", "track 1.mp3", "Track 2 Café.mp3"},
         {0, 0}},
        {"the second row dragged below the last",
         [](User& u, HWND, HWND list, const Names&) { u.DragListRow(list, 1, 5); },
         {"track 10 Déjà vu.mp3", "b Zoë.mp3", "track 1.mp3", "Track 2 Café.mp3", "A Grüße.mp3"},
         {0, 0}},
        {"a click on the size header",
         [](User& u, HWND, HWND list, const Names&) { u.ClickListHeader(list, 1); },
         {"Track 2 Café.mp3", "b Zoë.mp3", "track 10 Déjà vu.mp3", "track 1.mp3", "A Grüße.mp3"},
         {0, 1}},
        {"a second click on it",
         [](User& u, HWND, HWND list, const Names&) { u.ClickListHeader(list, 1); },
         {"A Grüße.mp3", "track 1.mp3", "track 10 Déjà vu.mp3", "b Zoë.mp3", "Track 2 Café.mp3"},
         {0, -1}},
        {"a click on the title header",
         [](User& u, HWND, HWND list, const Names&) { u.ClickListHeader(list, 0); },
         {"A Grüße.mp3", "b Zoë.mp3", "track 1.mp3", "Track 2 Café.mp3", "track 10 Déjà vu.mp3"},
         {1, 0}},
        {"a second click on it",
         [](User& u, HWND, HWND list, const Names&) { u.ClickListHeader(list, 0); },
         {"track 10 Déjà vu.mp3", "Track 2 Café.mp3", "track 1.mp3", "b Zoë.mp3", "A Grüße.mp3"},
         {-1, 0}},
    };
    std::vector<std::pair<std::string, Names>> packed;  // each step's album and the order shown
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            step.act(u, window, list, step.shown);
            EXPECT_TRUE(u.WaitFor([&] { return NameParts(u.ListItems(list)) == step.shown; }))
                << step.what << ": " << ::testing::PrintToString(NameParts(u.ListItems(list)));
            EXPECT_EQ(u.ListSortArrow(list, 0), step.arrow[0]) << step.what;
            EXPECT_EQ(u.ListSortArrow(list, 1), step.arrow[1]) << step.what;
            // The sizes go with their songs.
            for (int row = 0; row < 5; ++row) EXPECT_EQ(u.ListItems(list, 1)[static_cast<std::size_t>(row)], "0.00");
            // The first step only selects a row and packs nothing, so packed holds one entry fewer
            // than steps.
            if (i == 0) continue;
            // "step 1.mp3", "step 2.mp3" and so on: one archive per step.
            const std::string archive = dir / ("step " + std::to_string(i) + ".mp3");
            u.Type(u.Field(window, "Save archive as"), archive);
            PressCompress(u, window);
            EXPECT_EQ(u.AnswerMessageBox("OK", 30000), "Songcrate: Compression completed") << step.what;
            // Records the archive and the order the list showed when it was packed.
            packed.emplace_back(archive, NameParts(u.ListItems(list)));
        }
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    ASSERT_EQ(packed.size(), steps.size() - 1);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        EXPECT_EQ(packed[i].second, steps[i + 1].shown) << steps[i + 1].what;
        // The archive's song table must hold the songs in the order shown at that step.
        EXPECT_EQ(PackedOrder(packed[i].first), steps[i + 1].shown) << steps[i + 1].what;
    }
}

// Escape during a drag leaves the rows as they were; the next drag then works from that order.
TEST_F(CompressorTest, EscapeDuringARowDragLeavesTheOrderAsItWas) {
    TCompressForm form(nullptr);
    const auto songs = MakeSongs({{"a.mp3", 10}, {"b.mp3", 20}, {"c.mp3", 30}});
    form.AddSongFiles(songs);
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        // While the row is dragged the list holds the mouse; Escape lets it go.
        const auto holding = [&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return ::GetGUIThreadInfo(::GetWindowThreadProcessId(list, nullptr), &info) && info.hwndCapture == list;
        };
        // The callback runs while the mouse button is still held during the drag.
        u.DragListRow(list, 2, 0, [&] {
            ASSERT_TRUE(u.WaitFor(holding));
            u.Key(VK_ESCAPE);
            EXPECT_TRUE(u.WaitFor([&] { return !holding(); })) << "Escape ends the drag";
        });
        // The next drag moves its row from the order the first one left.
        u.DragListRow(list, 1, 0);
        EXPECT_TRUE(u.WaitFor([&] {
            return u.ListItems(list) == std::vector<std::string>{songs[1], songs[0], songs[2]};
        })) << ::testing::PrintToString(u.ListItems(list));
        // Escape ended the drag only, not the window.
        EXPECT_TRUE(::IsWindowVisible(window)) << "Escape left the window open";
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
}

// x and X in two folders compare equal by name, so the sort must keep them in the order they were
// added.
TEST_F(CompressorTest, SortByNameKeepsNamesThatCompareEqualInTheirOrder) {
    // One name in two folders, in two letter cases: equal for a Windows user.
    std::vector<std::string> paths;
    // Sorted by file name alone: a (paths[3]), b (paths[1]), then x (paths[0]) before X
    // (paths[2]), as added.
    for (const char* name : {"Disc 2\\x.mp3", "Disc 1\\b.mp3", "Disc 1\\X.mp3", "Disc 2\\a.mp3"}) {
        const std::filesystem::path path = dir.Path() / std::filesystem::u8path(name);
        std::filesystem::create_directories(path.parent_path());
        fixtures::WriteFileAt(path, "song");
        paths.push_back(fixtures::Utf8(path));
    }
    TCompressForm form(nullptr);
    form.AddSongFiles(paths);
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        ASSERT_TRUE(u.WaitFor([&] { return u.MenuEntryEnabled(BarMenu(window, kEdit), "Sort by name"); }, 1000));
        u.ClickListItem(list, 0);
        // Ctrl+T is pressed until paths[3] is first.
        u.CtrlKey('T', [&] { return u.ListItems(list).front() == paths[3]; });
        EXPECT_TRUE(u.WaitFor([&] {
            return u.ListItems(list) == std::vector<std::string>{paths[3], paths[1], paths[0], paths[2]};
        })) << ::testing::PrintToString(u.ListItems(list));
        // Row 0, paths[0], was selected and is now at row 2.
        EXPECT_EQ(SelectedRows(u, list), std::vector<int>{2}) << "the selection goes with its row";
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
}

TEST_F(CompressorTest, SongsDroppedOnTheListAreAddedAndFoldersAreNamed) {
    const std::filesystem::path folder = dir.Path() / std::filesystem::u8path("Μουσική Ωδή");
    // The Δίσκος 2 folder is made here, so the loop below does not write a file with its name.
    std::filesystem::create_directories(folder / std::filesystem::u8path("Δίσκος 2"));
    std::vector<std::string> dropped;
    for (const char* name : {"Café Ωδή.mp3", "Δίσκος 2", "Zoë.mp3"}) {
        const std::filesystem::path path = folder / std::filesystem::u8path(name);
        // Existing paths are skipped, so the folder stays a folder.
        if (!std::filesystem::exists(path)) fixtures::WriteFileAt(path, fixtures::SongBytes(30000, 5));
        dropped.push_back(fixtures::Utf8(path));
    }
    TCompressForm form(nullptr);
    form.AddSongFiles(MakeSongs({{"first.mp3", 10}}));
    std::string shown;
    UserScript user([&](User& u) {
        HWND window = MainWindow(u);
        HWND list = SongList(u, window);
        // Two song files and a folder, dropped on the list in one go.
        u.DropFiles(list, dropped);
        // The folder is refused with a message box.
        shown = u.AnswerMessageBox("OK");
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(list).size() == 3; }));
        // The dropped files follow the existing row in drop order; the folder is left out.
        EXPECT_EQ(u.ListItems(list),
                  (std::vector<std::string>{dir / "first.mp3", dropped[0], dropped[2]}));
        // 10 bytes show as "0.00"; 30000 bytes, about 0.029 MiB, as "0.03".
        EXPECT_EQ(u.ListItems(list, 1), (std::vector<std::string>{"0.00", "0.03", "0.03"}));
        Exit(u, window);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(shown, "Error: \"" + dropped[1] + "\" is a folder; only files can be packed.");
    // The open dialog starts where the dropped songs lie.
    wchar_t stored[MAX_PATH] = {};
    DWORD size = sizeof stored;
    // Read with the wide function so the Greek folder name is compared whole.
    ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, std::filesystem::u8path(kSettingsKey).c_str(), L"Directory",
                             RRF_RT_REG_SZ, nullptr, stored, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(fixtures::Utf8(stored), fixtures::Utf8(folder) + "\\");
}

}  // namespace

// The extractor window in this process, where the volume's figures can be stood in
// for and a window can play the quick viewer that hosts the embedded form.
#include "apps/extractfrm.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/format.h"
#include "platform/faults.h"
#include "platform/fs.h"
#include "tests/controls/window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using sctest::PumpUntil;

// Each test starts with a fresh temporary folder that holds a four-song album archive and an empty
// "out" folder. The form under test reads that archive by path, so the bytes it lists are the ones
// written here.
class ExtractFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Songs of 1, 4096, 4097 and 0 bytes take 1, 1, 2 and 0 clusters of 4096.
        for (std::size_t size : {1, 4096, 4097, 0})
            album_.songs.push_back({"song" + std::to_string(size) + ".mp3", fixtures::SongBytes(size, 7)});
        archive_ = dir_ / "album.mp3";
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
        out_ = dir_ / "out";
        std::filesystem::create_directory(out_);
    }
    void TearDown() override { platform::SetFolderSpaceSource(nullptr); }

    // The user ticks every song (the last in row last) and clicks Extract; the window.
    static HWND TickAllAndExtract(User& u, int last) {
        HWND wnd = u.WaitWindow("Songcrate Extractor");
        HWND extract = u.Child(wnd, "Button", "Extract");
        // The predicate given with Ctrl+A checks that the key took effect: row `last` must show a
        // tick before the script goes on.
        u.CtrlKey('A', [&] { return u.ListChecked(u.Child(wnd, "SysListView32"), last); });
        // Extract turns on only after the window has seen the ticks, so the click has to wait for
        // it. A DriverError ends the script, and its text comes back from Finish.
        if (!u.WaitFor([&] { return u.Enabled(extract); })) throw fixtures::DriverError("Extract stayed off");
        u.Click(extract);
        return wnd;
    }

    fixtures::TempDir dir_;
    fixtures::Album album_;
    std::string archive_, out_;
};

// With clusters of 4096 bytes the four songs take 1 + 1 + 2 + 0 = 4 clusters, which is 16384
// bytes. So 16383 free bytes is one byte short. Both figures round to 0.02 Mb (16384 / 1048576 ≈
// 0.0156), which is why the refusal shows two equal numbers.
TEST_F(ExtractFormTest, SongsThatDoNotFitInWholeClustersAreRefused) {
    std::string asked;
    // The lambda captures `available` by reference. Raising it inside the script changes what the
    // second Extract sees, with no new source installed.
    std::int64_t available = 16383;
    platform::SetFolderSpaceSource([&](const std::string& folder) {
        asked = folder;
        return platform::FolderSpace{available, 4096};
    });
    TExtractForm form(nullptr);
    form.ArchiveEdit->SetFileName(archive_);
    form.DestEdit->SetPath(out_);
    // The album is listed before the window is shown, so the script finds its rows as soon as the
    // window appears.
    ASSERT_TRUE(form.LoadArchive(true));
    UserScript user([&](User& u) {
        HWND wnd = TickAllAndExtract(u, 3);
        EXPECT_EQ(u.AnswerMessageBox("OK"),
                  "Error: There's not enough space left on the destination drive!\r\n\r\n"
                  "Required space: 0.02Mb\r\nAvailable space: 0.02Mb\r\n\r\nDelete or move some files, and try again.");
        // A refused run must leave the destination untouched: no song is written before the space
        // check.
        EXPECT_TRUE(fixtures::FileNames(out_).empty());
        available = 16384;  // exactly what the four songs take
        u.Click(u.Child(wnd, "Button", "Extract"));
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
        u.CloseBox(wnd);
    });
    // ShowModal blocks this thread until the script closes the window. The script therefore runs
    // on its own thread and talks to the window only through its messages.
    form.ShowModal();
    // Finish returns the text of whatever failed inside the script, and an empty string when the
    // script ran to its end.
    EXPECT_EQ(user.Finish(), "");
    // The destination folder itself is asked, not the root of its drive.
    EXPECT_EQ(asked, out_ + "\\");
    // Every song must arrive byte for byte, including the one of zero bytes.
    for (const fixtures::Song& song : album_.songs)
        EXPECT_TRUE(fixtures::ReadFile(out_ + "\\" + song.name) == song.data) << song.name;
}

// "Extraction completed" only once every song is on the disk: each is synced after
// the last one is written, and a sync that fails then is an error, not a success.
TEST_F(ExtractFormTest, ARunSaysItIsDoneOnlyWhenEverySongIsSyncedAfterTheLast) {
    // Each case gets a fresh out folder and a fresh form. With `failing` set, only the flush of
    // song0.mp3 reports an error, and song0 is the last song in album order (1, 4096, 4097, 0).
    const struct {
        const char* what;
        bool failing;
        std::string shown;
    } cases[] = {
        {"every sync succeeds", false, "Songcrate: Extraction completed"},
        {"the last song's sync fails", true,
         "Error: Write error on \"" + out_ + "\\song0.mp3\". "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        std::vector<std::string> synced;
        std::size_t written_before_first_sync = 0;
        // The fault source sees each file-system call, and a true return makes that call fail.
        // Only Flush calls are recorded here, with their paths.
        platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
            if (call != platform::FsCall::Flush) return false;
            // At the first flush the files already on disk are counted. All four must exist by
            // then, which shows that every write ends before any sync begins.
            if (synced.empty()) written_before_first_sync = fixtures::FileNames(out_).size();
            synced.push_back(path);
            return c.failing && path == out_ + "\\song0.mp3";
        });
        TExtractForm form(nullptr);
        form.ArchiveEdit->SetFileName(archive_);
        form.DestEdit->SetPath(out_);
        ASSERT_TRUE(form.LoadArchive(true));
        std::string shown;
        UserScript user([&](User& u) {
            HWND wnd = TickAllAndExtract(u, 3);
            shown = u.AnswerMessageBox("OK");
            u.CloseBox(wnd);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
        platform::SetFaultSource(nullptr);
        // Only the start of the message is compared, because the write error goes on with a reason
        // whose wording is not fixed here.
        EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown) << shown;
        std::vector<std::string> all;
        for (const fixtures::Song& song : album_.songs) all.push_back(out_ + "\\" + song.name);
        // Each song is synced exactly once, in album order, whether or not its sync fails.
        EXPECT_EQ(synced, all);
        EXPECT_EQ(written_before_first_sync, album_.songs.size()) << "a song was synced before the last was written";
    }
}

TEST_F(ExtractFormTest, AnAlbumThatCannotBeReadIsNotCalledAForeignFile) {
    // Every read fails, so the archive cannot even be looked at. The window has to report that as
    // an open error, not as a file of the wrong kind.
    platform::SetFaultSource([](platform::FsCall call, const std::string&) { return call == platform::FsCall::Read; });
    TExtractForm form(nullptr);
    form.ArchiveEdit->SetFileName(archive_);
    std::vector<std::string> shown;
    UserScript user([&](User& u) {
        shown.push_back(u.AnswerMessageBox("OK"));
        // A second box would call the file foreign; answer it too, so the test ends.
        try {
            // The shorter timeout limits the wait for a box that should not appear. A DriverError
            // means none came.
            shown.push_back(u.AnswerMessageBox("OK", 1500));
        } catch (const fixtures::DriverError&) {
        }
    });
    // The boxes come up during LoadArchive itself, before any window is shown, and the call
    // returns false.
    EXPECT_FALSE(form.LoadArchive(true));
    EXPECT_EQ(user.Finish(), "");
    platform::SetFaultSource(nullptr);
    // When two boxes came, shown.back() prints the unwanted second one.
    ASSERT_EQ(shown.size(), 1u) << shown.back();
    const std::string said = "Open error: Read error on";
    EXPECT_EQ(shown[0].substr(0, said.size()), said) << shown[0];
}

TEST_F(ExtractFormTest, CancelAnswersAmongEmptySongs) {
    // Empty songs report no bytes: the run still answers the window at each song.
    fixtures::Album empty;
    // The thousand empty songs each carry their index in the name. Each lands as its own file, so
    // the count on disk shows how far the run got.
    for (int i = 0; i < 1000; ++i) empty.songs.push_back({"empty " + std::to_string(i) + ".mp3", ""});
    fixtures::WriteFile(archive_, fixtures::BuildArchive(empty));
    TExtractForm form(nullptr);
    form.ArchiveEdit->SetFileName(archive_);
    form.DestEdit->SetPath(out_);
    ASSERT_TRUE(form.LoadArchive(true));
    std::string finished;
    UserScript user([&](User& u) {
        HWND wnd = TickAllAndExtract(u, 999);
        HWND progress = u.WaitWindow("Songcrate Extractor Progress");
        HWND cancel = u.WaitChild(progress, "Button", "Cancel");
        // Well into the run, past the pumping of the dialog's first showing.
        ASSERT_TRUE(u.WaitFor([&] { return fixtures::FileNames(out_).size() >= 20; }, 30000));
        ::PostMessageW(cancel, BM_CLICK, 0, 0);
        u.WaitGone("Songcrate Extractor Progress", 30000);
        // A cancelled run says nothing; a box here means it went on to the end.
        try {
            finished = u.AnswerMessageBox("OK", 1000);
        } catch (const fixtures::DriverError&) {
        }
        u.CloseBox(wnd);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(finished, "");
    EXPECT_TRUE(form.Cancelled);
    // Fewer than a thousand files shows that the cancel stopped the run part way, not that it was
    // only noticed at the end.
    EXPECT_LT(fixtures::FileNames(out_).size(), empty.songs.size()) << "the run went on to the end";
}

TEST_F(ExtractFormTest, SongsNoFileCanTakeAreNamedOnceTheOthersAreOut) {
    // "x.mp3." would land on "x.mp3", and "CON.mp3" on the console.
    fixtures::Album album;
    // Only "x.mp3" and "b.mp3" can be written. The two refused songs are named in album order in
    // the message.
    album.songs = {{"x.mp3", "plain"}, {"x.mp3.", "dotted"}, {"CON.mp3", "device"}, {"b.mp3", "b"}};
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album));
    TExtractForm form(nullptr);
    form.ArchiveEdit->SetFileName(archive_);
    form.DestEdit->SetPath(out_);
    ASSERT_TRUE(form.LoadArchive(true));
    UserScript user([&](User& u) {
        HWND wnd = TickAllAndExtract(u, 4);
        EXPECT_EQ(u.AnswerMessageBox("OK"),
                  "Error: These songs were not extracted:\r\n"
                  "\r\n\"x.mp3.\": " + tunesheaf::WindowsNameFault("x.mp3.") + "."
                  "\r\n\"CON.mp3\": " + tunesheaf::WindowsNameFault("CON.mp3") + ".");
        u.CloseBox(wnd);
    });
    form.ShowModal();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"b.mp3", "x.mp3"}));
    // "x.mp3." did not overwrite "x.mp3": the file still holds the plain song.
    EXPECT_EQ(fixtures::ReadFile(out_ + "\\x.mp3"), "plain");
}

// A window that plays the quick viewer: it keeps the keys it is sent.
struct ViewerWindow {
    // A visible top-level window whose procedure records keys. The form is later placed in its
    // client area as a child.
    ViewerWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "SongcrateTestViewer";
        ::RegisterClassA(&wc);
        wnd = ::CreateWindowExA(0, wc.lpszClassName, "Viewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50,
                                50, 600, 400, nullptr, nullptr, wc.hInstance, nullptr);
        // keys() is one list shared by every instance, so each new viewer starts with it empty.
        keys().clear();
    }
    ~ViewerWindow() { ::DestroyWindow(wnd); }
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        // Only key-down and key-up are kept, with the virtual-key code. Every message still goes
        // on to the default procedure.
        if (msg == WM_KEYDOWN || msg == WM_KEYUP) keys().push_back({msg, static_cast<WORD>(wparam)});
        return ::DefWindowProcA(wnd, msg, wparam, lparam);
    }
    static std::vector<std::pair<UINT, WORD>>& keys() {
        // A function-local static, because the static window procedure has no instance pointer to
        // reach a member through.
        static std::vector<std::pair<UINT, WORD>> received;
        return received;
    }
    HWND wnd;
};

TEST_F(ExtractFormTest, EmbeddedItShowsTheAlbumOnlyAndPassesKeysToItsHost) {
    ViewerWindow viewer;
    // Created with new so it can be deleted while the viewer still exists. Afterwards the viewer
    // is checked for any child window left behind.
    auto* form = new TExtractForm(nullptr, viewer.wnd);
    form->SetEmbedded(true);
    form->SetHostWindow(viewer.wnd);
    form->ArchiveEdit->SetFileName(archive_);
    ASSERT_TRUE(form->LoadArchive(true));
    RECT client;
    ::GetClientRect(viewer.wnd, &client);
    // The form fills the viewer's whole client area.
    form->SetBounds(0, 0, client.right, client.bottom);
    form->Show();
    // Nothing keeps the window busy: the thread's timers still come.
    int ticks = 0;
    // A thread timer with no window: each WM_TIMER carries the returned id in wParam. A 50 ms
    // period gives about 20 ticks a second, so at least 5 shows the thread's queue is not starved
    // while the form is shown.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, nullptr);
    const DWORD start = ::GetTickCount();
    MSG m;
    while (::GetTickCount() - start < 1000) {
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER && m.wParam == timer) ++ticks;
            ::DispatchMessageA(&m);
        }
        ::Sleep(5);
    }
    ::KillTimer(nullptr, timer);
    EXPECT_GE(ticks, 5);

    HWND list = form->SongsLV->Handle();
    // Embedded, the form drops its check boxes, its path panels and its menu.
    EXPECT_FALSE(ListView_GetExtendedListViewStyle(list) & LVS_EX_CHECKBOXES);
    EXPECT_FALSE(form->SrcPanel->Visible() || form->DestPanel->Visible());
    EXPECT_EQ(form->GetMenu(), nullptr);
    UserScript user([&](User& u) {
        EXPECT_EQ(u.ListItems(list), (std::vector<std::string>{"song1", "song4096", "song4097", "song0"}));
        u.ClickListItem(list, 0);
        ASSERT_TRUE(u.WaitFor([&] { return u.Focus(list) == list && u.ListSelected(list, 0); }));
        ViewerWindow::keys().clear();
        // Down must reach both the list, moving the selection from row 0 to row 1, and the host,
        // as one key-down and one key-up.
        u.Key(VK_DOWN);
        EXPECT_TRUE(u.WaitFor([&] { return ViewerWindow::keys().size() >= 2; }));
        // The predicate is true at once; whether Ctrl+A changed the ticks is checked after the
        // script ends.
        u.CtrlKey('A', [] { return true; });
    });
    // This thread pumps messages for the form until the script thread reports it is done.
    EXPECT_TRUE(PumpUntil([&] { return user.Done(); }, 15000));
    // Another 200 ms of pumping lets any last forwarded key arrive before the keys are counted.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(user.Finish(), "");
    ASSERT_GE(ViewerWindow::keys().size(), 2u);
    EXPECT_EQ(ViewerWindow::keys()[0], std::make_pair(static_cast<UINT>(WM_KEYDOWN), static_cast<WORD>(VK_DOWN)));
    EXPECT_EQ(ViewerWindow::keys()[1], std::make_pair(static_cast<UINT>(WM_KEYUP), static_cast<WORD>(VK_DOWN)));
    EXPECT_EQ(form->SongsLV->SelectedRows(), std::vector<int>{1}) << "the list keeps its own keys";
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(form->Ticked(i)) << "Ctrl+A does nothing";
    delete form;
    EXPECT_EQ(::GetWindow(viewer.wnd, GW_CHILD), nullptr) << "no trace left in the host";
}

}  // namespace

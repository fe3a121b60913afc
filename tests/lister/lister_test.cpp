// The quick-viewer exports through the loaded library, with a test window that
// plays the file manager's viewer: it holds the embedded window and records the
// keys that reach it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/module.h"

namespace {

using fixtures::User;
using fixtures::UserScript;
using Keys = std::vector<std::pair<UINT, WPARAM>>;

// One key log per window handle, held in a function-local static so the free window procedure can
// reach it; the logs persist across tests.
std::map<HWND, Keys>& KeysAt() {
    static std::map<HWND, Keys> keys;
    return keys;
}

// Records only key-down and key-up with their virtual-key codes, then gives every message default
// handling.
LRESULT CALLBACK ViewerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) KeysAt()[wnd].push_back({msg, wp});
    return ::DefWindowProcA(wnd, msg, wp, lp);
}

// A top-level window as the viewer shows one.
class Viewer {
public:
    // The class is registered once, by the static initializer, the first time a Viewer is built;
    // later viewers reuse the atom.
    Viewer(int x, int y, int width, int height) {
        static const ATOM cls = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ViewerProc;
            wc.hInstance = ::GetModuleHandleA(nullptr);
            wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = "SongcrateTestViewer";
            return ::RegisterClassA(&wc);
        }();
        // The window belongs to the test thread, so it only receives messages, keys included,
        // while that thread pumps.
        wnd = ::CreateWindowExA(0, MAKEINTATOM(cls), "Lister - [album.mp3]", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                                width, height, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    }
    // DestroyWindow also destroys any embedded child still inside the viewer.
    ~Viewer() { ::DestroyWindow(wnd); }
    HWND wnd;
};

// Handles this thread's messages until the script has ended (its waits are bounded).
std::string RunWhilePumping(UserScript& script) {
    // The viewer and the embedded window belong to this thread, so their messages are only handled
    // while this loop runs; each pass drains the queue and then sleeps 10 ms.
    while (!script.Done()) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
    // The callers expect an empty string from Finish when the script passed.
    return script.Finish();
}

// Twenty passes with 10 ms sleeps, about 200 ms, let pending paints and destruction messages be
// handled before the screen or window tree is read.
void Pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i, ::Sleep(10))
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// With SONGCRATE_SHOTS set, the window as the screen shows it, as a BMP file there.
void Shoot(HWND wnd, const std::string& name) {
    const char* folder = std::getenv("SONGCRATE_SHOTS");
    if (!folder) return;
    // Pumping first lets the window finish painting before its pixels are copied.
    Pump();
    RECT r;
    ::GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr), mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    // The bitmap is deselected before GetDIBits, which needs it out of any device context.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    BITMAPINFOHEADER info{};
    // A positive height gives bottom-up rows, the order BMP files store, with 24 bits per pixel
    // and zero compression from the zeroed header.
    info.biSize = sizeof info, info.biWidth = w, info.biHeight = h, info.biPlanes = 1, info.biBitCount = 24;
    // Rows are padded to 4 bytes: for w = 641, 641 * 3 = 1923 bytes round up to 1924 per row,
    // times h rows.
    std::vector<char> pixels(static_cast<std::size_t>((w * 3 + 3) / 4 * 4) * h);
    ::GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // Pixel data starts right after the two headers, with no colour table since 24-bit images need
    // none.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(std::string(folder) + "\\" + name + ".bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    ::DeleteObject(bmp), ::DeleteDC(mem), ::ReleaseDC(nullptr, screen);
}

// The members initialise in declaration order, so module_ is loaded before load_ and close_ look
// up ListLoad and ListCloseWindow in it; SetUp then writes the album.
class Lister : public ::testing::Test {
protected:
    void SetUp() override {
        // Song sizes grow by 20000 bytes: 30000, 50000, 70000, 90000.
        for (const char* name : {"01 Intro.mp3", "02 Rain.mp3", "03 Long Night.mp3", "04 Dawn.mp3"})
            album_.songs.push_back({name, fixtures::SongBytes(30000 + 20000 * album_.songs.size(),
                                                              static_cast<unsigned>(album_.songs.size()))});
        archive_ = dir_ / "Night Trio - Blue Hours.mp3";
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    }

    // ListLoad as the host calls it, its message boxes answered with OK; what they said.
    HWND Load(HWND viewer, const std::string& file, std::vector<std::string>* shown = nullptr,
              int boxes = 0) {
        // The script answers exactly `boxes` message boxes with OK and keeps their texts, and
        // Finish must report no failure.
        std::vector<std::string> said;
        UserScript user([&](User& u) {
            for (int i = 0; i < boxes; ++i) said.push_back(u.AnswerMessageBox("OK"));
        });
        // ListLoad takes a writable char pointer, so the path is copied into a local string
        // instead of passing c_str().
        std::string name = file;
        HWND child = load_(viewer, &name[0], 0);
        EXPECT_EQ(user.Finish(), "");
        if (shown) *shown = said;
        return child;
    }

    fixtures::Module module_;
    HWND(__stdcall* load_)(HWND, char*, int) = module_.Get<HWND(__stdcall*)(HWND, char*, int)>("ListLoad");
    void(__stdcall* close_)(HWND) = module_.Get<void(__stdcall*)(HWND)>("ListCloseWindow");
    fixtures::TempDir dir_;
    fixtures::Album album_;
    std::string archive_;
};

// The child must be a visible, frameless child of the viewer at its client origin, listing all
// four songs, and closing it must leave the viewer empty.
TEST_F(Lister, ShowsTheAlbumFillingTheViewerWindow) {
    Viewer viewer(40, 30, 640, 420);
    HWND child = Load(viewer.wnd, archive_);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(::GetParent(child), viewer.wnd);
    EXPECT_TRUE(::IsWindowVisible(child));
    EXPECT_FALSE(::GetWindowLongA(child, GWL_STYLE) & WS_CAPTION) << "no frame of its own";
    RECT outer, box;
    ::GetWindowRect(viewer.wnd, &outer);
    ::GetWindowRect(child, &box);
    POINT origin{0, 0};
    ::ClientToScreen(viewer.wnd, &origin);
    EXPECT_EQ(box.left, origin.x);
    EXPECT_EQ(box.top, origin.y);
    // The size comes from the viewer's outer rectangle plus one, not from its client area: a 640
    // by 420 viewer expects a 641 by 421 child.
    EXPECT_EQ(box.right - box.left, outer.right - outer.left + 1);
    EXPECT_EQ(box.bottom - box.top, outer.bottom - outer.top + 1);
    User u;
    EXPECT_EQ(u.ListItems(u.Child(child, "SysListView32")),
              (std::vector<std::string>{"01 Intro", "02 Rain", "03 Long Night", "04 Dawn"}));
    Shoot(viewer.wnd, "embedded-96");
    close_(child);
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_EQ(::GetWindow(viewer.wnd, GW_CHILD), nullptr) << "nothing left in the viewer";
}

TEST_F(Lister, TheWideFormOpensAnAlbumInAFolderOfAnyScript) {
    // ListLoadW takes the path as wide text, so archive.native(), a wide string on Windows, is
    // passed directly with the Greek folder intact.
    const auto load_wide = module_.Get<HWND(__stdcall*)(HWND, wchar_t*, int)>("ListLoadW");
    album_.songs = {{"01 Premi\xE8re.mp3", "first"}, {"Caf\xE9.mp3", "one"}, {"Caf\xE8.mp3", "other"}};
    const std::filesystem::path archive =
        dir_.Path() / std::filesystem::u8path("Μουσική Ωδή") / std::filesystem::u8path("Grüße - Zoë.mp3");
    std::filesystem::create_directories(archive.parent_path());
    fixtures::WriteFileAt(archive, fixtures::BuildArchive(album_));
    Viewer viewer(40, 30, 640, 420);
    std::wstring name = archive.native();
    HWND child = load_wide(viewer.wnd, &name[0], 0);
    ASSERT_NE(child, nullptr);
    User u;
    EXPECT_EQ(u.ListItems(u.Child(child, "SysListView32")), (std::vector<std::string>{"01 Première", "Café", "Cafè"}));
    close_(child);
}

// After a click on the second song, VK_DOWN and N pressed in the list must reach the viewer as
// key-down then key-up, in that order.
TEST_F(Lister, KeysPressedInTheViewReachTheViewer) {
    Viewer viewer(60, 60, 500, 360);
    HWND child = Load(viewer.wnd, archive_);
    ASSERT_NE(child, nullptr);
    // The log may hold earlier keys, and window handles can be reused across tests, so it is
    // emptied first.
    KeysAt()[viewer.wnd].clear();
    UserScript user([&](User& u) {
        u.ClickListItem(u.Child(child, "SysListView32"), 1);
        u.Key(VK_DOWN);
        u.Key('N');
        // Waits for four key messages; meanwhile RunWhilePumping keeps this thread dispatching
        // them to ViewerProc.
        u.WaitFor([&] { return KeysAt()[viewer.wnd].size() >= 4; });
    });
    EXPECT_EQ(RunWhilePumping(user), "");
    EXPECT_EQ(KeysAt()[viewer.wnd],
              (Keys{{WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}, {WM_KEYDOWN, 'N'}, {WM_KEYUP, 'N'}}));
    close_(child);
}

// Each ListLoad gives its own child, and closing one leaves the other working.
TEST_F(Lister, TwoViewersAtOnceAndClosingOneLeavesTheOther) {
    Viewer first(20, 20, 420, 300), second(480, 20, 420, 300);
    HWND one = Load(first.wnd, archive_), two = Load(second.wnd, archive_);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    close_(one);
    EXPECT_FALSE(::IsWindow(one));
    EXPECT_TRUE(::IsWindow(two));
    // Handles it never returned, and one already closed, change nothing.
    close_(first.wnd);
    close_(one);
    close_(nullptr);
    EXPECT_TRUE(::IsWindow(two));
    User u;
    EXPECT_EQ(u.ListItems(u.Child(two, "SysListView32")).size(), 4u);
    close_(two);
    EXPECT_FALSE(::IsWindow(two));
}

TEST_F(Lister, AFileThatIsNoAlbumGivesNoWindowAndItsMessages) {
    const std::string junk = dir_ / "junk.mp3", locked = dir_ / "locked.mp3";
    fixtures::WriteFile(junk, std::string(5000, 'x'));
    fixtures::WriteFile(locked, fixtures::BuildArchive(album_));
    HANDLE lock = ::CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const struct {
        std::string file;
        int boxes;
    } cases[] = {{junk, 2}, {dir_ / "missing.mp3", 1}, {locked, 1}};
    Viewer viewer(40, 40, 500, 360);
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        EXPECT_EQ(Load(viewer.wnd, c.file, &shown, c.boxes), nullptr) << c.file;
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.boxes)) << c.file;
        if (c.boxes == 2) {
            EXPECT_EQ(shown[0].rfind("Open error: ", 0), 0u) << shown[0];
            EXPECT_EQ(shown[1], "Error: This is not a valid album archive!");
        } else {
            EXPECT_EQ(shown[0].rfind("Error: ", 0), 0u) << shown[0];
        }
        // Pumping lets any created-then-destroyed child finish before the viewer is checked for
        // children.
        Pump();
        EXPECT_EQ(::GetWindow(viewer.wnd, GW_CHILD), nullptr) << c.file << ": nothing left in the viewer";
    }
    ::CloseHandle(lock);
}

TEST_F(Lister, AnAlbumDroppedOnTheViewerIsShownInIt) {
    const std::filesystem::path greek = fixtures::WriteAccentedAlbum(dir_.Path());
    Viewer viewer(40, 40, 500, 360);
    HWND child = Load(viewer.wnd, archive_);
    ASSERT_NE(child, nullptr);
    // The embedded window fills the viewer: a drop anywhere on it lands there.
    EXPECT_TRUE(::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    UserScript user([&](User& u) {
        HWND list = u.Child(child, "SysListView32");
        u.DropFiles(child, {fixtures::Utf8(greek)});
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(list) == std::vector<std::string>{"Café", "Zoë"}; }))
            << ::testing::PrintToString(u.ListItems(list));
    });
    EXPECT_EQ(RunWhilePumping(user), "");
    close_(child);
}

// ListGetDetectString may write at most maxLen - 1 characters plus a terminator; with maxLen 0 it
// must write nothing, and every other byte must keep its '#'.
TEST(ListerDetectString, NeverWritesPastTheBuffer) {
    fixtures::Module module;
    auto detect = module.Get<void(__stdcall*)(char*, int)>("ListGetDetectString");
    const std::string text = "MULTIMEDIA & EXT=\"MP3\" & FIND(\"Tunesheaf\")";
    ASSERT_EQ(text.size(), 42u);
    for (int maxLen : {0, 1, 2, 10, 42, 43, 100}) {
        char buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        detect(buffer, maxLen);
        // maxLen 10 expects 9 characters and a zero at index 9, while 43 and 100 expect all 42
        // characters and a zero at index 42.
        const std::size_t written = maxLen == 0 ? 0 : std::min<std::size_t>(text.size(), maxLen - 1);
        if (maxLen > 0) {
            EXPECT_EQ(std::string(buffer, written), text.substr(0, written)) << maxLen;
            EXPECT_EQ(buffer[written], '\0') << maxLen;
        }
        // Everything from end onward must still be '#'; with maxLen 0 that is the whole buffer.
        const std::size_t end = maxLen == 0 ? 0 : written + 1;
        EXPECT_EQ(std::string(buffer + end, sizeof buffer - end), std::string(sizeof buffer - end, '#')) << maxLen;
    }
}

// The plugin must hold its own reference while a window is open. After the host's Module lets go,
// the library stays loaded and the window can repaint, and only closing the window through a
// second load lets the library unload.
TEST(ListerLifetime, AnOpenViewerKeepsTheLibraryLoadedUntilItCloses) {
    fixtures::TempDir dir;
    fixtures::Album album;
    album.songs = {{"01 One.mp3", fixtures::SongBytes(1000, 1)}};
    const std::string archive = dir / "a.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    Viewer viewer(40, 40, 400, 300);
    HWND child = nullptr;
    {
        fixtures::Module host;
        std::string name = archive;
        child = host.Get<HWND(__stdcall*)(HWND, char*, int)>("ListLoad")(viewer.wnd, &name[0], 0);
        ASSERT_NE(child, nullptr);
    }  // the host lets go of the library while its viewer is open
    // A non-null handle here means the open window's reference kept the library in memory after
    // the host released it.
    EXPECT_NE(::GetModuleHandleA(fixtures::kPluginFile), nullptr);
    ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    EXPECT_TRUE(::IsWindow(child));
    {
        fixtures::Module host;  // loaded again, it closes the viewer
        host.Get<void(__stdcall*)(HWND)>("ListCloseWindow")(child);
        EXPECT_FALSE(::IsWindow(child));
    }
    // Once the second host lets go and the last window is closed, no reference remains, so the
    // library has unloaded.
    EXPECT_EQ(::GetModuleHandleA(fixtures::kPluginFile), nullptr) << "every reference was given back";
}

}  // namespace

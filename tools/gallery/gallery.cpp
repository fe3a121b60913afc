// Shows every control of the library in one window, or one of the product's
// dialogs, for a look by eye.
// Usage: songcrate_gallery [--show controls|album|config|about|progress|extractor|compressor|compressor-about|
//                                 extractor-menu|compressor-menu]
//                          [--plugin FILE] [--tab INDEX] [--rect FILE] [--close-after MILLISECONDS]
// album and config are the plug-in's own dialogs, opened through its exports as the
// file manager opens them, extractor the extractor application through its export
// with an album loaded and songs ticked; compressor is the compressor window with an
// album's songs listed, compressor-about the same with its About box opened through
// its Help menu; extractor-menu and compressor-menu show the window sorted by a
// column (the extractor by size, largest first) with its File or Edit menu open; progress is the progress dialog of a
// long run; --tab clicks a tab of the shown window; --rect writes the shown window's screen rectangle.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/aboutfrm.h"
#include "apps/compressfrm.h"
#include "controls/URLLbl.h"
#include "controls/setcacmp.h"
#include "engine/writer.h"
#include "vcl/busydlg.h"
#include "vcl/form.h"

namespace {

template <class Edit>
void Place(Edit& edit, vcl::Form* form, int left, int top, int width, const char* caption) {
    edit.SetBounds(left, top, width, 21);
    edit.SetParent(form);
    edit.Caption()->SetCaption(caption);
}

vcl::Form* BuildGallery() {
    auto* form = new vcl::Form(nullptr);
    form->SetBorderStyle(vcl::BorderStyle::None);
    form->SetText("Songcrate controls");
    form->SetBounds(0, 0, 640, 400);
    vcl::FormLoader load(*form);
    auto* store = load.Add<TSBSettings>("Settings", [](TSBSettings& s) {
        s.SetRegRoot(sbrrCurrentUser);
        s.Company = "Norvalis";
        s.App = "Songcrate Gallery";
    });
    auto* archive_item = load.AddNested<TSBSettingString>(store, "ArchiveSetting", [](TSBSettingString& i) {
        i.SetKey("Settings");
        i.SetValue("Archive");
        i.SetDefaultValue("C:\\Music\\Some Band - Their Album.mp3");
    });
    auto* id_item = load.AddNested<TSBSettingInteger>(store, "IDSetting", [](TSBSettingInteger& i) {
        i.SetKey("Settings");
        i.SetValue("WrapperID");
        i.SetDefaultValue(42);
    });
    auto* archive = load.Add<TSBSettingsCaptionOpenFileEdit>("ArchiveEdit", [&](TSBSettingsCaptionOpenFileEdit& e) {
        Place(e, form, 16, 32, 380, "&Archive (open-file edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 32, 380, 21);
    });
    load.Add<TSBSettingsCaptionSaveFileEdit>("SaveEdit", [&](TSBSettingsCaptionSaveFileEdit& e) {
        Place(e, form, 16, 80, 380, "&New archive (save-file edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 80, 380, 21);
        e.SetFileName("C:\\Music\\New Album.mp3");
    });
    load.Add<TSBSettingsCaptionPathEdit>("DestEdit", [&](TSBSettingsCaptionPathEdit& e) {
        Place(e, form, 16, 128, 380, "&Destination (folder edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 128, 380, 21);
        e.SetPath("C:\\windows");
    });
    auto* id = load.Add<TSBSettingsCaptionSpinEdit>("IDEdit", [&](TSBSettingsCaptionSpinEdit& e) {
        Place(e, form, 16, 176, 120, "&Wrapper ID (spin edit)");
    });
    load.Add<TSBCaptionEdit>("ArtistEdit", [&](TSBCaptionEdit& e) {
        Place(e, form, 16, 224, 250, "A&rtist (labelled edit)");
        e.SetText("Some Band");
    });
    load.Add<TSBCaptionEdit>("DisabledEdit", [&](TSBCaptionEdit& e) {
        Place(e, form, 16, 272, 250, "Disabled field (grey caption)");
        e.SetText("read only here");
        e.SetEnabled(false);
    });
    load.Add<TSBCaptionSpinEdit>("LeftEdit", [&](TSBCaptionSpinEdit& e) {
        Place(e, form, 470, 176, 100, "Left:");
        e.Caption()->SetCaptionPlacement(sbcpLeftCentered);
        e.SetMinValue(1);
        e.SetMaxValue(10);
        e.SetValue(7);
    });
    load.Add<TSBSpinButton>("SpinPair", [&](TSBSpinButton& b) {
        b.SetBounds(470, 224, 20, 25);
        b.SetParent(form);
    });
    load.Add<TSBURLLabel>("URLLabel", [&](TSBURLLabel& l) {
        l.SetBounds(16, 330, 0, 0);
        l.SetParent(form);
        l.SetURL("http://www.norvalis.example/songcrate");
    });
    load.Reference([=] {
        archive->SetSetting(archive_item);
        id->SetSetting(id_item);
    });
    load.Finish();
    return form;
}

std::string Option(const char* name, const char* fallback) {
    for (int i = 1; i + 1 < __argc; ++i)
        if (std::strcmp(__argv[i], name) == 0) return __argv[i + 1];
    return fallback;
}

BOOL CALLBACK FindShown(HWND wnd, LPARAM found) {
    if (!::IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
}

// The window on show: written to the rectangle file once, closed when time is up.
HWND ShownWindow() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string g_rect_file, g_tab;
DWORD g_close_at = 0;
bool g_tick = false;
bool g_open_about = false;
int g_select_row = -1;  // a row of the compressor's list to select once it shows
int g_sort_column = -1, g_sort_clicks = 1;  // the header to click, then the menu to open by its letter
char g_menu = 0;

// Chooses Help > About in the window's menu bar, as a click there does.
void OpenAbout(HWND shown) {
    HMENU bar = ::GetMenu(shown);
    HMENU help = bar ? ::GetSubMenu(bar, ::GetMenuItemCount(bar) - 1) : nullptr;
    if (help) ::PostMessageA(shown, WM_COMMAND, MAKEWPARAM(::GetMenuItemID(help, 0), 0), 0);
    g_open_about = false;
}

BOOL CALLBACK FindList(HWND wnd, LPARAM found) {
    char name[64] = {};
    ::GetClassNameA(wnd, name, sizeof name);
    if (std::strcmp(name, WC_LISTVIEWA) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
}

// Clicks the list's column header g_sort_column, as a user would; the next call
// opens the menu bar's menu with the letter g_menu.
void SortAndOpenMenu(HWND shown, HWND list) {
    if (g_sort_column >= 0) {
        HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
        RECT r{};
        if (::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(g_sort_column), reinterpret_cast<LPARAM>(&r))) {
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ::PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::PostMessageA(header, WM_LBUTTONUP, 0, at);
        }
        if (--g_sort_clicks == 0) g_sort_column = -1;
        return;
    }
    ::PostMessageA(shown, WM_SYSCOMMAND, SC_KEYMENU, g_menu);
    g_menu = 0;
}

// Ticks a few songs of the extractor's list, once it shows them.
void TickSongs(HWND shown) {
    HWND list = nullptr;
    ::EnumChildWindows(shown, FindList, reinterpret_cast<LPARAM>(&list));
    if (!list || ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 0) return;
    // A click on each box, as a user ticks: the window keeps the ticks, not the list.
    for (int row : {0, 2, 3}) {
        RECT bounds{}, label{};
        ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS);
        ListView_GetItemRect(list, row, &label, LVIR_LABEL);
        const LPARAM at = MAKELPARAM((bounds.left + label.left) / 2, (bounds.top + bounds.bottom) / 2);
        ::PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageA(list, WM_LBUTTONUP, 0, at);
    }
    g_tick = false;
}

// Clicks the tab at index g_tab, as a user would.
void ClickTab(HWND shown) {
    HWND tabs = ::FindWindowExA(shown, nullptr, WC_TABCONTROLA, nullptr);
    RECT r{};
    if (tabs && ::SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(std::atoi(g_tab.c_str())),
                               reinterpret_cast<LPARAM>(&r))) {
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageA(tabs, WM_LBUTTONUP, 0, at);
    }
    g_tab.clear();
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    HWND shown = ShownWindow();
    if (!shown) return;
    if (!g_tab.empty()) ClickTab(shown);
    if (g_tick) TickSongs(shown);
    const bool rectWritten = g_rect_file.empty();
    if (!g_rect_file.empty()) {
        RECT r;
        ::GetWindowRect(shown, &r);
        if (FILE* f = std::fopen(g_rect_file.c_str(), "w")) {
            std::fprintf(f, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
            std::fclose(f);
        }
        g_rect_file.clear();
    }
    if (g_open_about && rectWritten) OpenAbout(shown);
    if (g_select_row >= 0) {
        HWND list = nullptr;
        ::EnumChildWindows(shown, FindList, reinterpret_cast<LPARAM>(&list));
        if (list) ListView_SetItemState(list, g_select_row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        g_select_row = -1;
        return;  // selected before the rectangle is taken
    }
    if (g_menu && !g_tick && rectWritten) {
        HWND list = nullptr;
        ::EnumChildWindows(shown, FindList, reinterpret_cast<LPARAM>(&list));
        if (list) SortAndOpenMenu(shown, list);
    }
    if (g_close_at && ::GetTickCount() >= g_close_at) {
        ::EndMenu();
        ::PostMessageA(shown, WM_CLOSE, 0, 0);
    }
}

// The plug-in's dialog: a new archive for album, the packer's configuration for config.
int ShowPluginDialog(const std::string& plugin, bool album) {
    HMODULE module = ::LoadLibraryA(plugin.c_str());
    if (!module) return 2;
    if (album) {
        using PackFilesFn = int(WINAPI*)(char*, char*, char*, char*, int);
        auto pack = reinterpret_cast<PackFilesFn>(reinterpret_cast<void*>(::GetProcAddress(module, "PackFiles")));
        char folder[MAX_PATH];
        ::GetTempPathA(MAX_PATH, folder);
        std::string archive = std::string(folder) + "Some Band - Their Album.mp3", source = folder;
        char list[] = "01 Opening.mp3\0\0";
        ::DeleteFileA(archive.c_str());
        pack(&archive[0], nullptr, &source[0], list, 0);  // cancelled when the gallery closes it
    } else {
        using ConfigurePackerFn = void(WINAPI*)(void*, void*);
        reinterpret_cast<ConfigurePackerFn>(reinterpret_cast<void*>(::GetProcAddress(module, "ConfigurePacker")))(
            nullptr, module);
    }
    ::FreeLibrary(module);
    return 0;
}

// The folder the shown windows' sample files go to, with a trailing backslash:
// its name, as the songs' and the album's, holds letters of more than one script,
// as real collections do. UTF-8, as every text of the windows.
std::filesystem::path SampleFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / "songcrate-gallery" / std::filesystem::u8path("Musík Café Ωδή");
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Utf8(const std::filesystem::path& path) { return path.u8string(); }

// Five song files of an album, of the sizes songs have (their bytes are never read);
// two names differ only by an accent.
std::vector<std::string> SampleSongs(const std::filesystem::path& folder) {
    std::vector<std::string> songs;
    const char* names[] = {"01 Première.mp3", "02 Café.mp3", "03 Cafè.mp3", "04 Grüße aus Zürich.mp3",
                           "05 Déjà vu.mp3"};
    for (int i = 0; i < 5; ++i) {
        const std::filesystem::path song = folder / std::filesystem::u8path(names[i]);
        songs.push_back(Utf8(song));
        HANDLE file = ::CreateFileW(song.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::SetFilePointer(file, (3 + 2 * i) * 1048576 + 123456 * i, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        ::CloseHandle(file);
    }
    return songs;
}

// The extractor application with a small album of five songs loaded, opened
// through the wide entry point as the extractor program opens it.
int ShowExtractor(const std::string& plugin) {
    HMODULE module = ::LoadLibraryA(plugin.c_str());
    if (!module) return 2;
    const std::filesystem::path folder = SampleFolder();
    std::vector<std::string> songs = SampleSongs(folder);
    const std::filesystem::path archive = folder / std::filesystem::u8path("Zoë Müller - Grüße aus Zürich.mp3");
    ::DeleteFileW(archive.c_str());
    // Artist and album in the archive's code page (Windows-1252), as the packer stores them.
    tunesheaf::TTunesheafCreator(Utf8(archive))
        .AddFiles(songs, "Zo\xEB M\xFCller", "Gr\xFC\xDF" "e aus Z\xFCrich", "Norvalis", 1337);
    const std::wstring dest = (folder / std::filesystem::u8path("Ausgabe Déjà")).native();
    ::CreateDirectoryW(dest.c_str(), nullptr);
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings", L"Destination",
                      REG_SZ, dest.c_str(), static_cast<DWORD>((dest.size() + 1) * sizeof(wchar_t)));
    using RunExtractorAppFn = void(WINAPI*)(const wchar_t*);
    g_tick = true;
    reinterpret_cast<RunExtractorAppFn>(reinterpret_cast<void*>(::GetProcAddress(module, "RunExtractorAppW")))(
        archive.c_str());
    ::FreeLibrary(module);
    return 0;
}

// The compressor with an album's songs listed and everything filled in.
void ShowCompressor() {
    TCompressForm form(nullptr);
    const std::filesystem::path folder = SampleFolder();
    form.AddSongFiles(SampleSongs(folder));
    g_select_row = 1;  // once shown: the list's window made before the form shows paints nothing under Wine
    form.ArtistEdit->SetText("Zoë Müller");
    form.AlbumEdit->SetText("Grüße aus Zürich");
    form.WrapperEdit->SetText("Pat Wrapper");
    form.WrapperIDEdit->SetValue(4711);
    form.ArchiveEdit->SetFileName(Utf8(folder / std::filesystem::u8path("Zoë Müller - Grüße aus Zürich.mp3")));
    form.ShowModal();
}

// The progress dialog halfway through a large album, until it is closed.
void ShowProgress() {
    vcl::BusyDialog busy(nullptr);
    busy.SetCaption("Songcrate Extractor Progress");
    busy.SetLine1("Extracting 03 Harbour Lights.mp3");
    busy.SetLine2("Please wait...");
    busy.SetMax(std::int64_t{5} << 30);
    busy.SetPosition(std::int64_t{2} << 30);
    bool cancelled = false;
    busy.OnCancel = [&](vcl::BusyDialog*) { cancelled = true; };
    busy.Show();
    while (!cancelled) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        vcl::ProcessMessages();
    }
    busy.SetMinDisplayMs(0);
    busy.Close();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string show = Option("--show", "controls");
    g_rect_file = Option("--rect", "");
    g_tab = Option("--tab", "");
    if (int after = std::atoi(Option("--close-after", "0").c_str()))
        g_close_at = ::GetTickCount() + static_cast<DWORD>(after);
    UINT_PTR watcher = ::SetTimer(nullptr, 0, 250, Watch);
    int result = 0;
    if (show == "album" || show == "config") {
        result = ShowPluginDialog(Option("--plugin", "songcrate.wcx"), show == "album");
    } else if (show == "extractor" || show == "extractor-menu") {
        if (show == "extractor-menu") g_sort_column = 1, g_sort_clicks = 2, g_menu = 'f';  // the largest first
        result = ShowExtractor(Option("--plugin", "songcrate.wcx"));
    } else if (show == "compressor" || show == "compressor-about" || show == "compressor-menu") {
        g_open_about = show == "compressor-about";
        if (show == "compressor-menu") g_sort_column = 0, g_menu = 'e';
        ShowCompressor();
    } else if (show == "progress") {
        ShowProgress();
    } else if (show == "about") {
        TAboutForm about(nullptr);
        about.SetAppName("Compressor");
        about.ShowModal();
    } else {
        vcl::Form* form = BuildGallery();
        form->ShowModal();
        delete form;
    }
    ::KillTimer(nullptr, watcher);
    return result;
}

// The extractor window as the launcher runs it: the built library loaded by name,
// RunExtractorApp called through its export on this thread, and the window driven
// by a user script from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/plugin.h"

namespace {

using fixtures::User;
using fixtures::UserScript;

constexpr char kCaption[] = "Songcrate Extractor";
// Every test here both writes and reads its settings under this key in HKLM.
constexpr char kSettingsKey[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings";

std::string StoredSetting(const char* value) {
    char text[1024] = {};
    DWORD size = sizeof text;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kSettingsKey, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "<none>";
    return text;
}

// ASSERT inside a void helper returns only from the helper. The calling test goes on and sees the
// failure recorded.
void StoreSetting(const char* value, const std::string& text) {
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSettingsKey, value, REG_SZ, text.c_str(),
                                static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

// The extractor window's parts, found as a user sees them.
struct ExtractorWindow {
    // Building one waits for the window, so a script can start with it. Each control is found by
    // its class and caption, or by the label beside it.
    ExtractorWindow(User& u) : u(u) {
        wnd = u.WaitWindow(kCaption);
        list = u.Child(wnd, "SysListView32");
        archive = u.Field(wnd, "Packed album file");
        dest = u.Field(wnd, "Destination directory to extract to");
        load = u.Child(wnd, "Button", "Load");
        extract = u.Child(wnd, "Button", "Extract");
    }
    // The text of the field labelled `caption`.
    std::string Value(const char* caption) { return u.Text(u.Field(wnd, caption)); }
    // Picks an entry of a menu of the menu bar, as a user does.
    void Choose(const char* menu, const char* entry) {
        u.OpenMenuBar(wnd, menu);
        u.ChooseMenuItem(entry);
    }
    // Menu state is read straight from the menu bar, with nothing opened. The top-level menu is
    // matched by its label with the "&" in front, as in "&Edit". A menu that is not there throws.
    bool EntryEnabled(const char* menu, const char* entry) {
        HMENU bar = ::GetMenu(wnd);
        const std::vector<std::string> menus = u.MenuEntries(bar);
        for (std::size_t i = 0; i < menus.size(); ++i)
            if (menus[i] == std::string("&") + menu)
                return u.MenuEntryEnabled(::GetSubMenu(bar, static_cast<int>(i)), entry);
        throw fixtures::DriverError(std::string("no menu ") + menu);
    }
    // One flag per row listed now, read row by row through the list view.
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int row = 0; row < static_cast<int>(u.ListItems(list).size()); ++row)
            ticks.push_back(u.ListChecked(list, row));
        return ticks;
    }
    // Ticks change on the window's thread, so they are polled until they match or the wait times
    // out.
    bool WaitTicks(const std::vector<bool>& expected) {
        return u.WaitFor([&] { return Ticks() == expected; });
    }
    // Waiting until the window is gone lets run_ return on the test thread.
    void Close() {
        u.CloseBox(wnd);
        u.WaitGone(kCaption);
    }

    User& u;
    HWND wnd, list, archive, dest, load, extract;
};

// Fixture: six songs in a temporary folder. The destination is stored before the window starts,
// and the exported RunExtractorApp is looked up. An ASSERT failing in SetUp skips the test body.
class ExtractorApp : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i)
            album_.songs.push_back({Name(i), fixtures::SongBytes(40000 + 70000 * static_cast<std::size_t>(i), 10 + i)});
        archive_ = dir_ / "Night Trio - Blue Hours.mp3";
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
        out_ = dir_ / "out";
        std::filesystem::create_directory(out_);
        StoreSetting("Destination", out_);
        run_ = reinterpret_cast<RunFn>(plugin_.Find("RunExtractorApp"));
        ASSERT_NE(run_, nullptr);
    }

    // Only indexes 0 to 5 are valid.
    static std::string Name(int i) {
        static const char* names[] = {"01 Intro.mp3", "02 Rain.mp3", "03 Long Night.mp3", "04 Dawn.mp3", "05 Coda.mp3",
                                      "06 Encore.mp3"};
        return names[i];
    }

    // RunExtractorApp(file) while the script drives the window; the script's outcome.
    std::string Run(const char* file, std::function<void(User&)> script) {
        UserScript user(std::move(script));
        run_(file);
        return user.Finish();
    }

    // The songs in the destination folder, each checked byte for byte.
    std::set<std::string> Extracted() {
        std::set<std::string> names = fixtures::FileNames(out_);
        for (const fixtures::Song& song : album_.songs) {
            if (names.count(song.name)) {
                EXPECT_TRUE(fixtures::ReadFile(out_ + "\\" + song.name) == song.data) << song.name << " differs";
            }
        }
        return names;
    }

    using RunFn = void(WINAPI*)(const char*);
    using RunWideFn = void(WINAPI*)(const wchar_t*);
    fixtures::Plugin plugin_;
    RunFn run_ = nullptr;
    fixtures::TempDir dir_;
    fixtures::Album album_;
    std::string archive_, out_;
};

TEST_F(ExtractorApp, ShowsTheAlbumAndExtractsTheTickedSongs) {
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.Text(w.archive), archive_);
        DWORD_PTR icon = 0;
        ::SendMessageTimeoutA(w.wnd, WM_GETICON, ICON_BIG, 0, SMTO_NORMAL, 2000, &icon);
        EXPECT_NE(icon, 0u) << "the window has its own icon";
        EXPECT_EQ(w.Value("Artist"), "Night Trio");
        EXPECT_EQ(w.Value("Album"), "Blue Hours");
        EXPECT_EQ(w.Value("Wrapped by:"), "You");
        EXPECT_EQ(w.Value("Wrapper ID:"), "1337");
        EXPECT_EQ(u.ListItems(w.list), (std::vector<std::string>{"01 Intro", "02 Rain", "03 Long Night", "04 Dawn",
                                                                 "05 Coda", "06 Encore"}));
        // Sizes in MiB with two decimals: 110000 / 1048576 ≈ 0.105 shows as "0.10", and 390000 /
        // 1048576 ≈ 0.372 shows as "0.37".
        EXPECT_EQ(u.ListItems(w.list, 1), (std::vector<std::string>{"0.04", "0.10", "0.17", "0.24", "0.31", "0.37"}));
        EXPECT_EQ(w.Ticks(), std::vector<bool>(6, false));
        EXPECT_FALSE(u.Enabled(w.extract)) << "nothing ticked";
        // Rows 1 and 3 are "02 Rain" and "04 Dawn", the two files expected later.
        u.ClickListCheckBox(w.list, 1);
        u.ClickListCheckBox(w.list, 3);
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }, 1000)) << "the timer enables Extract";
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(Extracted(), (std::set<std::string>{"02 Rain.mp3", "04 Dawn.mp3"}));
}

// A setting as the window stored it, in UTF-8.
std::string StoredText(const char* value) {
    // The size is given in bytes (2048), as RegGetValueW expects, and the wide text is turned into
    // UTF-8.
    wchar_t text[1024] = {};
    DWORD size = sizeof text;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, std::filesystem::u8path(kSettingsKey).c_str(),
                       std::filesystem::u8path(value).c_str(), RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "<none>";
    return fixtures::Utf8(text);
}

// A path in the ANSI code page, as an 8-bit caller hands it over.
std::string AnsiPath(const std::filesystem::path& path) {
    // The first WideCharToMultiByte call measures the length including the terminating zero, and
    // the second fills the buffer. pop_back then drops that zero.
    const std::wstring wide = path.native();
    std::string ansi(
        static_cast<size_t>(::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0], static_cast<int>(ansi.size()), nullptr, nullptr);
    ansi.pop_back();
    return ansi;
}

TEST_F(ExtractorApp, AnAlbumInAFolderOfAnyScriptExtractsEverySongUnderItsOwnName) {
    // Song names and the artist in the archive's code page (Windows-1252): two
    // names differ only by an accent and must stay two files.
    album_.artist = "Bj\xF6rk";
    album_.songs = {{"01 Premi\xE8re.mp3", fixtures::SongBytes(30000, 1)},
                    {"Caf\xE9.mp3", fixtures::SongBytes(20000, 2)},
                    {"Caf\xE8.mp3", fixtures::SongBytes(20000, 3)},
                    {"Caf\xE9 \xDC" "ber.mp3", fixtures::SongBytes(10000, 4)}};
    // How the names must look once read from code page 1252: in the list without ".mp3", and on
    // disk with it.
    const std::vector<std::string> listed = {"01 Première", "Café", "Cafè", "Café Über"};
    const std::set<std::string> files = {"01 Première.mp3", "Café.mp3", "Cafè.mp3", "Café Über.mp3"};
    const auto run_wide = reinterpret_cast<RunWideFn>(plugin_.Find("RunExtractorAppW"));
    ASSERT_NE(run_wide, nullptr);
    const struct {
        const char* folder;
        const char* dest;
        bool ansi;  // through the 8-bit export, which converts at the door
    } cases[] = {{"Musík Café", "Ausgabe Déjà", true}, {"Μουσική Ωδή", "Έξοδος Δέλτα", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Every path is built from UTF-8 through u8path, so the folder names keep their letters
        // whatever the ANSI code page is.
        const std::filesystem::path folder = dir_.Path() / std::filesystem::u8path(c.folder);
        const std::filesystem::path dest = dir_.Path() / std::filesystem::u8path(c.dest);
        const std::filesystem::path archive = folder / std::filesystem::u8path("Grüße - Zoë.mp3");
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(dest);
        // The file is written by path, not by 8-bit name, so the folder's script does not matter
        // here.
        fixtures::WriteFileAt(archive, fixtures::BuildArchive(album_));
        UserScript user([&](User& u) {
            ExtractorWindow w(u);
            EXPECT_EQ(u.Text(w.archive), fixtures::Utf8(archive));
            EXPECT_EQ(w.Value("Artist"), "Björk");
            EXPECT_EQ(u.ListItems(w.list), listed);
            u.Type(w.dest, fixtures::Utf8(dest));
            w.Choose("Edit", "Select all");  // Ctrl+A would select the field's text
            ASSERT_TRUE(w.WaitTicks(std::vector<bool>(4, true)));
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }, 1000)) << "the folder exists";
            u.Click(w.extract);
            EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
            w.Close();
        });
        // The ANSI case goes through the 8-bit export, and the other case through the wide one.
        if (c.ansi) run_(AnsiPath(archive).c_str());
        else run_wide(archive.c_str());
        EXPECT_EQ(user.Finish(), "");
        // Four distinct files, so the two names differing only by an accent did not meet.
        EXPECT_EQ(fixtures::Utf8FileNames(dest), files);
        for (std::size_t i = 0; i < album_.songs.size(); ++i)
            EXPECT_TRUE(fixtures::ReadFileAt(dest / std::filesystem::u8path(listed[i] + ".mp3")) ==
                        album_.songs[i].data)
                << listed[i];
        // The fields kept and read back as typed (the folder with the backslash the field adds).
        EXPECT_EQ(StoredText("Archive"), fixtures::Utf8(archive));
        EXPECT_EQ(StoredText("Destination"), fixtures::Utf8(dest) + "\\");
        UserScript again([&](User& u) {
            ExtractorWindow w(u);
            EXPECT_EQ(u.Text(w.archive), fixtures::Utf8(archive));
            EXPECT_EQ(u.Text(w.dest), fixtures::Utf8(dest) + "\\");
            w.Close();
        });
        // A null argument opens the window from the stored settings alone.
        run_wide(nullptr);
        EXPECT_EQ(again.Finish(), "");
    }
}

TEST_F(ExtractorApp, CancelAsTheThirdSongBeginsKeepsTheFinishedOnesAndWritesNoMore) {
    // Five songs, with the archive rewritten to match.
    album_.songs.resize(5);
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    // The hold is on this thread, the one that runs the window. It stops the run once the progress
    // line reads "Extracting 03 Long Night.mp3", as the third song begins.
    fixtures::ProgressLineHold hold(::GetCurrentThreadId(), "Extracting " + Name(2));
    ASSERT_TRUE(hold.Hooked());
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.CtrlKey('A', [&] { return w.Ticks() == std::vector<bool>(5, true); });
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        // AwaitLine returns the Cancel button once the line has shown, or nullptr after 20 s.
        HWND cancel = hold.AwaitLine(20000);
        ASSERT_NE(cancel, nullptr) << "the third song's name never showed";
        u.Click(cancel);
        // Released only after the click, so the cancel is seen before the third song writes a
        // byte.
        hold.Release();
        u.WaitGone("Songcrate Extractor Progress");
        // A cancelled run shows no completion box.
        EXPECT_THROW(u.AnswerMessageBox("OK", 1500), fixtures::DriverError) << "no completion message";
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract) && u.Enabled(w.archive); }));
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(Extracted(), (std::set<std::string>{Name(0), Name(1)}));
}

TEST_F(ExtractorApp, StoredNamesWithFoldersAreWrittenIntoTheDestinationOnly) {
    // One name climbs out of the folder and one is absolute. Only the last part of each may be
    // used.
    album_.songs = {{"..\\..\\escape.mp3", "up and out"}, {"C:\\elsewhere\\abs.mp3", "somewhere else"}};
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.ListItems(w.list), (std::vector<std::string>{"escape", "abs"}));
        u.CtrlKey('A', [&] { return w.Ticks() == std::vector<bool>(2, true); });
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"escape.mp3", "abs.mp3"}));
    EXPECT_EQ(fixtures::ReadFile(out_ + "\\escape.mp3"), "up and out");
    EXPECT_EQ(fixtures::ReadFile(out_ + "\\abs.mp3"), "somewhere else");
    // out/../.. is the parent of the temporary folder, where "escape.mp3" would land if the stored
    // folders were followed.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "escape.mp3"));
}

TEST_F(ExtractorApp, TheProgressLineNamesTheFileWrittenNotTheStoredFolders) {
    // Long enough to be watched while it is copied.
    album_.songs = {{"Disc 1\\..\\Disc 2\\Long Song.mp3", fixtures::SongBytes(48u << 20, 7)}};
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 0);
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        HWND progress = u.WaitWindow("Songcrate Extractor Progress");
        // Child throws while no such label exists, and the lambda turns that into false for
        // WaitFor.
        auto shown = [&] {
            try {
                return u.Child(progress, "Static", "Extracting Long Song.mp3") != nullptr;
            } catch (const fixtures::DriverError&) {
                return false;
            }
        };
        EXPECT_TRUE(u.WaitFor(shown, 20000)) << "the progress names the file written";
        // Cancelled once seen, so the test does not wait for the whole copy.
        u.Click(u.Child(progress, "Button", "Cancel"));
        u.WaitGone("Songcrate Extractor Progress");
        w.Close();
    });
    EXPECT_EQ(error, "");
}

TEST_F(ExtractorApp, ASongThatCannotBeWrittenIsNamedWithTheReason) {
    // A folder stands where the second song would go.
    std::filesystem::create_directory(out_ + "\\" + Name(1));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 0);
        u.ClickListCheckBox(w.list, 1);
        u.ClickListCheckBox(w.list, 2);
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        // The folder counts as an existing file, so the overwrite question comes first and is
        // answered Yes.
        EXPECT_EQ(u.AnswerMessageBox("Yes").rfind("Confirm overwrite: ", 0), 0u);
        const std::string shown = u.AnswerMessageBox("OK");
        EXPECT_EQ(shown.rfind("Error: \"" + Name(1) + "\" could not be extracted.\r\n\r\n", 0), 0u) << shown;
        // The reason follows the blank line, so the message must be longer than its fixed start.
        EXPECT_GT(shown.size(), std::string("Error: \"" + Name(1) + "\" could not be extracted.\r\n\r\n").size())
            << "with the reason";
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract) && u.Enabled(w.dest); }));
        w.Close();
    });
    EXPECT_EQ(error, "");
    // The first song arrived whole; the run stopped at the second, leaving no part file.
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{Name(0), Name(1)}));
    EXPECT_TRUE(std::filesystem::is_directory(out_ + "\\" + Name(1)));
    EXPECT_TRUE(fixtures::ReadFile(out_ + "\\" + Name(0)) == album_.songs[0].data);
}

// A global counter, since the callback is a plain function with no user data to carry one.
int host_reports = 0;
int WCX_CALL HostProgress(char*, int) {
    ++host_reports;
    return 1;
}

TEST_F(ExtractorApp, TheFileManagersProgressCallbackStaysItsOwn) {
    host_reports = 0;
    // Installed as the host's progress callback before the window runs. The window's extraction
    // must not call it.
    plugin_.SetProcessDataProc(nullptr, HostProgress);
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 4);
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(Extracted(), std::set<std::string>{Name(4)});
    EXPECT_EQ(host_reports, 0) << "the window's extraction reports to the window";
    // The file manager's own extraction still reports to its callback.
    int opened = -1;
    // The host's own path: open, read the first entry's header, and extract it to a given file.
    // Each call returns 0 on success, and dest is handed over as a writable buffer.
    void* archive = plugin_.Open(archive_, opened);
    ASSERT_NE(archive, nullptr);
    tHeaderData header{};
    ASSERT_EQ(plugin_.ReadHeader(archive, &header), 0);
    std::string dest = out_ + "\\by the host.mp3";
    EXPECT_EQ(plugin_.ProcessFile(archive, PK_EXTRACT, nullptr, &dest[0]), 0);
    plugin_.CloseArchive(archive);
    EXPECT_GT(host_reports, 0);
}

TEST_F(ExtractorApp, TicksSongsByMenuAndByShortcut) {
    // `some` ticks rows 0 and 3, and `inverted` is its complement.
    const std::vector<bool> some{true, false, false, true, false, false},
        inverted{false, true, true, false, true, true}, all(6, true), none(6, false);
    struct Step {
        const char* entry;
        WORD key;
        const std::vector<bool>& after;
    };
    // Applied in this order from `some`: invert, then all, then none.
    const Step steps[] = {{"Invert selection", 'I', inverted}, {"Select all", 'A', all}, {"Select none", 'N', none}};
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        // The menu round comes first. It ends with nothing ticked, so ticking rows 0 and 3 again
        // brings back `some` for the key round.
        for (bool by_key : {false, true}) {
            u.ClickListCheckBox(w.list, 0);
            u.ClickListCheckBox(w.list, 3);
            ASSERT_EQ(w.Ticks(), some);
            for (const Step& step : steps) {
                if (by_key) u.CtrlKey(step.key, [&] { return w.Ticks() == step.after; });
                else w.Choose("Edit", step.entry);
                EXPECT_TRUE(w.WaitTicks(step.after)) << step.entry << (by_key ? " by key" : " by menu");
            }
        }
        w.Close();
    });
    EXPECT_EQ(error, "");
    // Ticking alone writes nothing.
    EXPECT_TRUE(Extracted().empty());
}

TEST_F(ExtractorApp, AnAlbumWithoutSongsLeavesNothingToTick) {
    fixtures::WriteFile(archive_, fixtures::BuildArchive(fixtures::Album{}));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(w.Value("Album"), "Blue Hours");
        EXPECT_TRUE(u.ListItems(w.list).empty());
        // Menu states follow the window's own updates, so each is waited for.
        for (const char* entry : {"Select all", "Select none", "Invert selection"})
            EXPECT_TRUE(u.WaitFor([&] { return !w.EntryEnabled("Edit", entry); }, 1000)) << entry;
        EXPECT_FALSE(w.EntryEnabled("File", "Extract"));
        w.Close();
    });
    EXPECT_EQ(error, "");
}

TEST_F(ExtractorApp, AsksBeforeReplacingFilesAndNamesAtMostFive) {
    const std::string question =
        "Confirm overwrite: The following files already exist in the destination folder:\r\n\r\n";
    const std::string five = Name(0) + "\r\n" + Name(1) + "\r\n" + Name(2) + "\r\n" + Name(3) + "\r\n" + Name(4);
    struct Case {
        int existing;
        const char* answer;
        std::string list;
    };
    // With five files existing and No answered, nothing is replaced. With six, the list stops at
    // five plus "... and others ...", and Yes extracts all six. The first case's files are still
    // there when the second case starts.
    for (const Case& c : {Case{5, "No", five}, Case{6, "Yes", five + "\r\n... and others ..."}}) {
        for (int i = 0; i < c.existing; ++i) fixtures::WriteFile(out_ + "\\" + Name(i), "an older file");
        const std::string error = Run(archive_.c_str(), [&](User& u) {
            ExtractorWindow w(u);
            w.Choose("Edit", "Select all");
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
            w.Choose("File", "Extract");
            // The File menu's Extract takes the same path as the button.
            EXPECT_EQ(u.AnswerMessageBox(c.answer), question + c.list + "\r\n\r\nDo you want to overwrite them?");
            if (std::string(c.answer) == "Yes") {
                EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
            }
            w.Close();
        });
        EXPECT_EQ(error, "") << c.existing;
        if (c.answer == std::string("Yes")) {
            EXPECT_EQ(Extracted().size(), 6u);
        } else {
            const std::set<std::string> names = fixtures::FileNames(out_);
            // With No, nothing at all is written: the sixth song is missing too, and the five old
            // files keep their contents.
            EXPECT_EQ(names.size(), 5u);
            for (const std::string& name : names) EXPECT_EQ(fixtures::ReadFile(out_ + "\\" + name), "an older file");
        }
    }
}

TEST_F(ExtractorApp, AnArchiveChangedSinceItWasListedIsLoadedAgainInsteadOfExtracted) {
    fixtures::Album other;
    other.album = "Other Album";
    other.songs = {{"A.mp3", "a"}, {"B.mp3", "bb"}};
    const std::string second = dir_ / "other.mp3";
    fixtures::WriteFile(second, fixtures::BuildArchive(other));
    const std::string changed = "Error: The album archive has changed since its songs were listed.\r\n\r\n"
                                "It is loaded again: tick the songs to extract once more.";
    // Another name typed into the field, and the file itself rewritten.
    const std::function<void(User&, ExtractorWindow&)> changes[] = {
        [&](User& u, ExtractorWindow& w) { u.Type(w.archive, second); },
        [&](User&, ExtractorWindow&) { fixtures::WriteFile(archive_, fixtures::BuildArchive(other)); },
    };
    for (const auto& change : changes) {
        // Each case starts from the original album, since the second case rewrites the file.
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
        const std::string error = Run(archive_.c_str(), [&](User& u) {
            ExtractorWindow w(u);
            u.ClickListCheckBox(w.list, 0);
            change(u, w);
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
            u.Click(w.extract);
            EXPECT_EQ(u.AnswerMessageBox("OK"), changed);
            // The window lists again what the archive now holds, here the two songs A and B.
            EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list) == std::vector<std::string>{"A", "B"}; }));
            EXPECT_EQ(w.Value("Album"), "Other Album");
            w.Close();
        });
        EXPECT_EQ(error, "");
        // A stale listing extracts nothing.
        EXPECT_TRUE(Extracted().empty());
    }
}

TEST_F(ExtractorApp, SongsNamedAfterDevicesAreNamedAsUnwritableAndTheOthersAreExtracted) {
    album_.songs.resize(4);
    // Two device names, one in upper case and one in lower case; both are refused.
    album_.songs[1].name = "NUL.mp3";
    album_.songs[2].name = "com1.mp3";
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.CtrlKey('A', [&] { return w.Ticks() == std::vector<bool>(4, true); });
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        // No question about files that "exist" in the empty folder, and no hang.
        EXPECT_EQ(u.AnswerMessageBox("OK", 20000),
                  "Error: These songs were not extracted:\r\n"
                  "\r\n\"NUL.mp3\": Windows reserves this name for a device, whatever its extension."
                  "\r\n\"com1.mp3\": Windows reserves this name for a device, whatever its extension.");
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract) && u.Enabled(w.dest); }));
        w.Close();
    });
    EXPECT_EQ(error, "");
    // Only the first and last songs can be written.
    EXPECT_EQ(Extracted(), (std::set<std::string>{Name(0), Name(3)}));
}

TEST_F(ExtractorApp, ADamagedSongRecordIsShownAsDamagedAndNotExtracted) {
    album_.songs.resize(3);
    std::string bytes = fixtures::BuildArchive(album_);
    // The second record's size turned negative: the records follow the 1337 bytes of tag and count.
    const std::size_t record = 1337 + 501;
    // The record's first 500 bytes, with "-" in front, go through fixtures::Record and replace the
    // 501 bytes of the old record.
    bytes.replace(record, 501, fixtures::Record("-" + bytes.substr(record, 500)));
    fixtures::WriteFile(archive_, bytes);
    // Song 1's data would start after the tag and count, all three records and song 0's 40000
    // bytes: 1337 + 1503 + 40000 = 42840.
    const std::size_t offset = 1337 + 3 * 501 + album_.songs[0].data.size();
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.ListItems(w.list, 1), (std::vector<std::string>{"0.04", "damaged", "0.17"}));
        u.CtrlKey('A', [&] { return w.Ticks() == std::vector<bool>(3, true); });
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        // The size shown is song 1's 40000 + 70000 = 110000, negated.
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Error: These songs were not extracted:\r\n\r\n\"" + Name(1) +
                                                "\": its record in the album is damaged (size -110000, position " +
                                                std::to_string(offset) + ").");
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(Extracted(), (std::set<std::string>{Name(0), Name(2)}));
}

TEST_F(ExtractorApp, AnAlbumReplacedByOneOfEqualSizeTimeAndSongCountIsListedAgainNotExtracted) {
    // Names of the same lengths and songs of the same sizes: the file's size stays.
    fixtures::Album other = album_;
    for (std::size_t i = 0; i < other.songs.size(); ++i) {
        // "01".."06" become "90".."95", and each song keeps its size with new bytes. The file's
        // size does not change.
        other.songs[i].name.replace(0, 2, "9" + std::to_string(i));
        other.songs[i].data = fixtures::SongBytes(other.songs[i].data.size(), 50 + static_cast<unsigned>(i));
    }
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 0);
        // The stamp and the last-write time are taken before the rewrite, and the time is put back
        // afterwards. Size and time then match, and only the contents differ.
        const platform::FileStamp before = platform::StampOf(archive_);
        FILETIME written{};
        HANDLE file =
            ::CreateFileA(archive_.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ::GetFileTime(file, nullptr, nullptr, &written);
        ::CloseHandle(file);
        fixtures::WriteFile(archive_, fixtures::BuildArchive(other));
        file =
            ::CreateFileA(archive_.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ::SetFileTime(file, nullptr, nullptr, &written);
        ::CloseHandle(file);
        ASSERT_TRUE(platform::StampOf(archive_) == before) << "size, time and file are the same";
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Error: The album archive has changed since its songs were listed.\r\n\r\n"
                                            "It is loaded again: tick the songs to extract once more.");
        // The window lists the album again, so the first row now reads "90 Intro".
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list).front() == "90 Intro"; }));
        // A reload clears every tick.
        EXPECT_EQ(w.Ticks(), std::vector<bool>(6, false));
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fixtures::FileNames(out_).empty());
}

TEST_F(ExtractorApp, AnAlbumThatBecameAPlainMp3IsSaidSoAndLeavesNothingToExtract) {
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 0);
        u.ClickListCheckBox(w.list, 2);
        // A tag followed by plain audio bytes, with no album in it.
        fixtures::WriteFile(archive_, fixtures::TagWithFrames(fixtures::Frame("TIT2", std::string("\0A song", 7))) +
                                          fixtures::SongBytes(20000, 3));
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"),
                  "Error: The album archive has changed since its songs were listed.\r\n\r\n\"" + archive_ +
                      "\" no longer reads as an album archive, so no songs are listed and "
                      "nothing was extracted.");
        // Exactly one box tells of the change.
        EXPECT_THROW(u.AnswerMessageBox("OK", 1500), fixtures::DriverError) << "one message says it";
        EXPECT_TRUE(u.ListItems(w.list).empty());
        // Each label's field is emptied along with the list.
        for (const char* label : {"Artist", "Album", "Wrapped by:", "Wrapper ID:"})
            EXPECT_EQ(w.Value(label), "") << label;
        EXPECT_TRUE(u.WaitFor([&] { return !u.Enabled(w.extract); }, 1000)) << "nothing left to extract";
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_TRUE(fixtures::FileNames(out_).empty());
}

TEST_F(ExtractorApp, TheKeyboardAloneReachesEveryControlLoadsAndEditsThePaths) {
    fixtures::Album other;
    other.songs = {{"A.mp3", "a"}, {"B.mp3", "bb"}};
    const std::string second = dir_ / "other.mp3";
    fixtures::WriteFile(second, fixtures::BuildArchive(other));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        // Loaded: the keys go to the songs first.
        EXPECT_TRUE(u.WaitFor([&] { return u.Focus(w.wnd) == w.list; }));
        u.ClickListCheckBox(w.list, 0);
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract) && u.Focus(w.wnd) == w.list; }));
        // The seven stops in Tab order. Two of them are found only as the window following each
        // path field.
        const std::vector<HWND> order{w.archive, ::GetWindow(w.archive, GW_HWNDNEXT), w.load,
                                      w.list,    w.dest, ::GetWindow(w.dest, GW_HWNDNEXT), w.extract};
        // Starting from the list, order index 3, Tab number i lands on order[(i + 3) % 7]. The
        // first Tab reaches dest, the fourth wraps to archive, and the seventh comes back to the
        // list.
        for (std::size_t i = 1; i <= order.size(); ++i) {
            HWND next = order[(i + 3) % order.size()];
            u.Key(VK_TAB);
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(w.wnd) == next; }, 2000)) << "Tab " << i;
        }
        // Ctrl+A in a path field selects its text; the ticks stay.
        const std::vector<bool> ticks = w.Ticks();
        for (HWND field : {w.dest, w.archive}) {
            u.Click(field);
            ASSERT_TRUE(u.WaitFor([&] { return u.Focus(w.wnd) == field; }));
            // True when the selection runs from 0 to the end of the field's text.
            const auto allText = [&] {
                DWORD start = 0, end = 0;
                ::SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                return start == 0 && end == u.Text(field).size();
            };
            ::SendMessageA(field, EM_SETSEL, 0, 0);
            u.CtrlKey('A', allText);
            EXPECT_TRUE(allText());
            EXPECT_EQ(w.Ticks(), ticks);
        }
        // Enter in the archive's field loads what it names.
        u.Type(w.archive, second);
        u.Key(VK_RETURN);
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list) == std::vector<std::string>{"A", "B"}; }));
        w.Close();
    });
    EXPECT_EQ(error, "");
}

TEST_F(ExtractorApp, ADisabledExtractSaysWhatIsMissingUnderTheButton) {
    // A plain file to name as the destination.
    fixtures::WriteFile(dir_ / "notes.txt", "a file");
    struct Case {
        const char* what;
        bool tick;
        std::string dest, hint;
    };
    // The cases run in order, each changing the tick and the destination. The hint is empty, and
    // Extract enabled, only when nothing is missing.
    const Case cases[] = {
        {"ready", true, out_, ""},
        {"nothing ticked", false, out_, "Tick the songs to extract."},
        {"no destination", true, "", "Choose the destination folder."},
        {"a destination that does not exist", true, dir_ / "missing",
         "The folder \"" + dir_ / "missing" + "\" does not exist."},
        {"a destination that is a file", true, dir_ / "notes.txt",
         "\"" + dir_ / "notes.txt" + "\" is a file, not a folder."},
    };
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        // The hint is the window following Extract.
        HWND hint = ::GetWindow(w.extract, GW_HWNDNEXT);
        for (const Case& c : cases) {
            // Row 0 is clicked only when its tick differs from the one the case needs.
            if (c.tick != w.Ticks()[0]) u.ClickListCheckBox(w.list, 0);
            u.Type(w.dest, c.dest);
            EXPECT_TRUE(
                u.WaitFor([&] { return u.Text(hint) == c.hint && u.Enabled(w.extract) == c.hint.empty(); }, 1000))
                << c.what << ": " << u.Text(hint);
        }
        w.Close();
    });
    EXPECT_EQ(error, "");
    // Without an album there is nothing to tick.
    EXPECT_EQ(Run(nullptr,
                  [&](User& u) {
                      ExtractorWindow w(u);
                      HWND hint = ::GetWindow(w.extract, GW_HWNDNEXT);
                      EXPECT_TRUE(
                          u.WaitFor([&] { return u.Text(hint) == "Load an album archive that holds songs."; }, 1000))
                          << u.Text(hint);
                      w.Close();
                  }),
              "");
}

TEST_F(ExtractorApp, AnArchiveThatCannotBeOpenedIsReportedAndTheControlsComeBack) {
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.ClickListCheckBox(w.list, 2);
        // Share mode 0 refuses every other open while this handle lives.
        HANDLE lock = ::CreateFileA(archive_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }));
        u.Click(w.extract);
        const std::string shown = u.AnswerMessageBox("OK");
        ::CloseHandle(lock);
        EXPECT_EQ(shown.rfind("Error: Cannot open file \"" + archive_ + "\".", 0), 0u) << shown;
        EXPECT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract) && u.Enabled(w.archive) && u.Enabled(w.dest); }));
        // The failed run leaves the six listed songs in place.
        EXPECT_EQ(u.ListItems(w.list).size(), 6u);
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Extracted().empty());
}

TEST_F(ExtractorApp, ABadArchiveOnTheCommandLineStillOpensTheWindow) {
    const std::string junk = dir_ / "junk.mp3", locked = dir_ / "locked.mp3";
    // The file starts like a tag but holds nothing more.
    fixtures::WriteFile(junk, "ID3 but nothing more");
    fixtures::WriteFile(locked, fixtures::BuildArchive(album_));
    HANDLE lock = ::CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    struct Case {
        std::string file;
        std::vector<std::string> messages;  // caption and the start of the text
    };
    // Junk brings up two boxes; the locked file brings up one.
    const Case cases[] = {
        {junk, {"Open error: ", "Error: This is not a valid album archive!"}},
        {locked, {"Error: Cannot open file \"" + locked + "\"."}},
    };
    for (const Case& c : cases) {
        const std::string error = Run(c.file.c_str(), [&](User& u) {
            // The boxes come before the window, so they are answered first.
            for (const std::string& message : c.messages) {
                const std::string shown = u.AnswerMessageBox("OK");
                EXPECT_EQ(shown.rfind(message, 0), 0u) << shown;
            }
            ExtractorWindow w(u);
            EXPECT_EQ(u.Text(w.archive), c.file);
            EXPECT_TRUE(u.ListItems(w.list).empty());
            w.Close();
        });
        EXPECT_EQ(error, "") << c.file;
    }
    ::CloseHandle(lock);
}

TEST_F(ExtractorApp, StoresArchiveAndDestinationWhenClosedAndExitCloses) {
    const std::string elsewhere = dir_ / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.Type(w.dest, elsewhere);
        // Ctrl+F4 is the Exit shortcut; the predicate waits for the window to hide.
        u.CtrlKey(VK_F4, [&] { return !::IsWindowVisible(w.wnd); });
        u.WaitGone(kCaption);
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(StoredSetting("Archive"), archive_);
    EXPECT_EQ(StoredSetting("Destination"), elsewhere + "\\");  // a folder the field knows shows its backslash
    // The next run starts from what was stored.
    EXPECT_EQ(Run(nullptr, [&](User& u) {
                  ExtractorWindow w(u);
                  EXPECT_EQ(u.Text(w.archive), archive_);
                  EXPECT_EQ(u.Text(w.dest), elsewhere + "\\");
                  EXPECT_TRUE(u.ListItems(w.list).empty());
                  w.Choose("File", "Exit");
                  u.WaitGone(kCaption);
              }),
              "");
}

TEST_F(ExtractorApp, ColumnHeadersSortTheSongsTheTicksGoWithThemAndTheTickedOnesAreExtracted) {
    // Sizes in another order than the names, names a Windows user sorts by number.
    album_.songs = {{"Track 10 Déjà.mp3", fixtures::SongBytes(30000, 1)},
                    {"track 2.mp3", fixtures::SongBytes(90000, 2)},
                    {"Track 1 Zoë.mp3", fixtures::SongBytes(60000, 3)},
                    {"a Grüße.mp3", fixtures::SongBytes(10000, 4)}};
    // Each UTF-8 literal is turned into wide text, then into code page 1252 within a MAX_PATH
    // buffer.
    for (fixtures::Song& song : album_.songs) {
        // The album stores its names in its code page.
        std::wstring wide(
            static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, song.name.c_str(), -1, nullptr, 0)), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, song.name.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
        char stored[MAX_PATH] = {};
        ::WideCharToMultiByte(1252, 0, wide.c_str(), -1, stored, MAX_PATH, nullptr, nullptr);
        song.name = stored;
    }
    fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
    using Names = std::vector<std::string>;
    struct Step {
        int column;  // the header clicked
        Names shown;
        // Per column, 1 for ascending, -1 for descending and 0 for no arrow.
        int arrow[2];
    };
    // The first click on size sorts 10000, 30000, 60000, 90000, and the second reverses it. By
    // name, case is ignored and digit runs compare as numbers, so 1 < 2 < 10.
    const Step steps[] = {
        {1, {"a Grüße", "Track 10 Déjà", "Track 1 Zoë", "track 2"}, {0, 1}},
        {1, {"track 2", "Track 1 Zoë", "Track 10 Déjà", "a Grüße"}, {0, -1}},
        {0, {"a Grüße", "Track 1 Zoë", "track 2", "Track 10 Déjà"}, {1, 0}},
        {0, {"Track 10 Déjà", "track 2", "Track 1 Zoë", "a Grüße"}, {-1, 0}},
    };
    std::set<std::string> ticked;
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.ListItems(w.list), (Names{"Track 10 Déjà", "track 2", "Track 1 Zoë", "a Grüße"}));
        EXPECT_EQ(u.ListSortArrow(w.list, 0) | u.ListSortArrow(w.list, 1), 0) << "the album's own order";
        // Row 1 in album order is "track 2".
        u.ClickListCheckBox(w.list, 1);
        const auto tickedNames = [&] {
            std::set<std::string> names;
            const Names shown = u.ListItems(w.list);
            for (std::size_t row = 0; row < shown.size(); ++row)
                if (u.ListChecked(w.list, static_cast<int>(row))) names.insert(shown[row]);
            return names;
        };
        for (const Step& step : steps) {
            u.ClickListHeader(w.list, step.column);
            EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list) == step.shown; }))
                << ::testing::PrintToString(u.ListItems(w.list));
            EXPECT_EQ(u.ListSortArrow(w.list, 0), step.arrow[0]);
            EXPECT_EQ(u.ListSortArrow(w.list, 1), step.arrow[1]);
            EXPECT_EQ(tickedNames(), std::set<std::string>{"track 2"}) << "the tick stays with its song";
        }
        // Ticked where the sorted list shows them.
        u.ClickListCheckBox(w.list, 0);
        u.ClickListCheckBox(w.list, 3);
        ticked = tickedNames();
        EXPECT_EQ(ticked, (std::set<std::string>{"Track 10 Déjà", "track 2", "a Grüße"}));
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(w.extract); }, 1000));
        u.Click(w.extract);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Songcrate: Extraction completed");
        w.Close();
    });
    EXPECT_EQ(error, "");
    std::set<std::string> expected;
    for (const std::string& name : ticked) expected.insert(name + ".mp3");
    EXPECT_EQ(fixtures::Utf8FileNames(out_), expected);
    for (const fixtures::Song& song : album_.songs) {
        // Names go back from 1252 to wide text to find the files. The count includes the
        // terminating zero, hence the minus 1.
        std::wstring wide(MAX_PATH, L'\0');
        wide.resize(
            static_cast<std::size_t>(::MultiByteToWideChar(1252, 0, song.name.c_str(), -1, &wide[0], MAX_PATH) - 1));
        const std::filesystem::path file = std::filesystem::path(out_) / wide;
        if (std::filesystem::exists(file)) {
            EXPECT_TRUE(fixtures::ReadFileAt(file) == song.data) << out_;
        }
    }
}

TEST_F(ExtractorApp, F5LoadsTheAlbumAgainOnceOneIsLoaded) {
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.MenuEntries(::GetSubMenu(::GetMenu(w.wnd), 0)),
                  (std::vector<std::string>{"&Extract", "&Reload\tF5", "-", "&Exit\tCtrl+F4"}));
        // The list's context menu repeats the ticking entries and Reload.
        u.RightClick(w.list);
        EXPECT_EQ(u.ReadOpenMenu(), (std::vector<std::string>{"Select &all\tCtrl+A", "Select &none\tCtrl+N", "-",
                                                              "&Invert selection\tCtrl+I", "-", "&Reload\tF5"}));
        EXPECT_TRUE(u.WaitFor([&] { return w.EntryEnabled("File", "Reload"); }, 1000));
        u.ClickListCheckBox(w.list, 0);
        // The album changes on the disk, and another name is typed into the field.
        fixtures::Album other;
        other.album = "Other Album";
        other.songs = {{"A.mp3", "a"}, {"B.mp3", "bb"}};
        fixtures::WriteFile(archive_, fixtures::BuildArchive(other));
        // The typed name is not the loaded album. F5 reloads the loaded one from disk and puts its
        // path back in the field.
        u.Type(w.archive, dir_ / "elsewhere.mp3");
        u.ClickListItem(w.list, 1);
        u.Key(VK_F5);
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list) == std::vector<std::string>{"A", "B"}; }));
        EXPECT_EQ(w.Value("Album"), "Other Album");
        EXPECT_EQ(u.Text(w.archive), archive_) << "the album shown is the one reloaded";
        EXPECT_EQ(w.Ticks(), std::vector<bool>(2, false));
        w.Close();
    });
    EXPECT_EQ(error, "");
    // Nothing loaded, nothing to reload.
    EXPECT_EQ(Run(nullptr,
                  [&](User& u) {
                      ExtractorWindow w(u);
                      // With nothing loaded, Reload stays disabled and F5 brings up nothing.
                      EXPECT_TRUE(u.WaitFor([&] { return !w.EntryEnabled("File", "Reload"); }, 1000));
                      u.Key(VK_F5);
                      EXPECT_THROW(u.AnswerMessageBox("OK", 1000), fixtures::DriverError) << "F5 does nothing";
                      w.Close();
                  }),
              "");
}

TEST_F(ExtractorApp, AnAlbumDroppedOnTheWindowIsLoadedAsIfTypedAndLoaded) {
    const std::filesystem::path greek = fixtures::WriteAccentedAlbum(dir_.Path());
    const std::string junk = dir_ / "junk.mp3";
    // 3000 bytes of 'x', with no tag at all.
    fixtures::WriteFile(junk, std::string(3000, 'x'));
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        u.DropFiles(w.wnd, {fixtures::Utf8(greek)});
        EXPECT_TRUE(u.WaitFor([&] { return u.ListItems(w.list) == std::vector<std::string>{"Café", "Zoë"}; }));
        EXPECT_EQ(w.Value("Album"), "Grüße");
        EXPECT_EQ(u.Text(w.archive), fixtures::Utf8(greek));
        // What is no album is said as when it is typed and loaded; the album shown stays.
        u.DropFiles(w.wnd, {junk});
        // As with a typed name: one box for the open error, then the reason.
        EXPECT_EQ(u.AnswerMessageBox("OK").rfind("Open error: ", 0), 0u);
        EXPECT_EQ(u.AnswerMessageBox("OK"), "Error: This is not a valid album archive!");
        EXPECT_EQ(u.ListItems(w.list), (std::vector<std::string>{"Café", "Zoë"}));
        w.Close();
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(StoredText("Archive"), dir_ / "junk.mp3") << "the field holds what was dropped last";
}

}  // namespace

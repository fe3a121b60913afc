// The window programs started as their own processes, the extractor with the
// command lines users and the shell give it; their windows, in those processes,
// are read like a user reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

using fixtures::User;

constexpr char kSettingsKey[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings";

// The size passed includes the trailing zero of the REG_SZ text.
void StoreArchive(const std::string& path) {
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSettingsKey, "Archive", REG_SZ, path.c_str(),
                                static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
}

// Each case starts the extractor with one command line and checks which archive its window shows.
// A named archive is shown and listed, and with no usable argument the stored path is shown with
// an empty list. An unquoted path with a blank brings one error box and shows the path cut at the
// blank.
TEST(ExtractorProgram, OpensTheArchiveItsArgumentNames) {
    fixtures::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "My Albums");
    const std::string archive = dir / "My Albums\\Night Trio - Blue Hours.mp3";
    fixtures::Album album;
    for (const char* name : {"01 Intro.mp3", "02 Rain.mp3", "03 Dawn.mp3"})
        album.songs.push_back({name, fixtures::SongBytes(5000, static_cast<unsigned>(album.songs.size()))});
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    const std::vector<std::string> songs = {"01 Intro", "02 Rain", "03 Dawn"};  // as the list shows them
    const std::string stored = dir / "stored.mp3";

    const std::string program = fixtures::ProgramBeside("songcrateextractor");
    // The program's own quoted path goes first, because the extractor drops the first token of its
    // command line.
    const std::string self = "\"" + program + "\"";
    const struct {
        std::string arguments;
        std::string field;  // what the archive field shows
        bool loaded;
        int errors;  // message boxes before the window shows
    } cases[] = {
        {"\"" + archive + "\"", archive, true, 0},
        {"", stored, false, 0},
        {"\"\"", stored, false, 0},
        {"\"\" \"" + archive + "\"", archive, true, 0},
        {"\"" + archive + "\" second.mp3", archive, true, 0},
        {archive, dir / "My", false, 1},  // unquoted: the blank ends the argument
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The stored path is written again before every case, so the fallback rows can expect it
        // whatever an earlier case or run left there.
        StoreArchive(stored);
        // With no arguments the command line is just the quoted program, with no trailing blank.
        fixtures::WindowedProcess extractor(program, c.arguments.empty() ? self : self + " " + c.arguments);
        User u(extractor.Id());
        try {
            // rfind from position 0 tests that the box text starts with "Error: ".
            for (int i = 0; i < c.errors; ++i) EXPECT_EQ(u.AnswerMessageBox("OK").rfind("Error: ", 0), 0u);
            HWND wnd = u.WaitWindow("Songcrate Extractor");
            EXPECT_EQ(u.Text(u.Field(wnd, "Packed album file")), c.field);
            EXPECT_EQ(u.ListItems(u.Child(wnd, "SysListView32")), c.loaded ? songs : std::vector<std::string>{});
            u.CloseBox(wnd);
        } catch (const fixtures::DriverError& e) {
            ADD_FAILURE() << e.what();
        }
        // Closing the window must make the process end, with Wait returning 0 within the bound it
        // is given.
        EXPECT_EQ(extractor.Wait(10000), 0);
    }
}

// The same album is placed under folders in Latin, Greek and Japanese script, and its path is
// passed as UTF-8. The window must show that path unchanged, and the archive's single-byte names
// with \xE9 and \xE8 must list as é and è.
TEST(ExtractorProgram, OpensAnArchiveInAFolderOfAnyScript) {
    fixtures::TempDir dir;
    fixtures::Album album;
    // The two Caf names differ only in their last byte, and both must appear as separate items.
    album.songs = {{"01 Premi\xE8re.mp3", "first"}, {"Caf\xE9.mp3", "one"}, {"Caf\xE8.mp3", "other"}};
    const std::string program = fixtures::ProgramBeside("songcrateextractor");
    for (const char* folder : {"Musík Café", "Μουσική Ωδή", "音楽 フォルダ"}) {
        SCOPED_TRACE(folder);
        const std::filesystem::path archive =
            dir.Path() / std::filesystem::u8path(folder) / std::filesystem::u8path("Grüße - Zoë.mp3");
        std::filesystem::create_directories(archive.parent_path());
        fixtures::WriteFileAt(archive, fixtures::BuildArchive(album));
        fixtures::WindowedProcess extractor(program, "\"" + program + "\" \"" + fixtures::Utf8(archive) + "\"");
        User u(extractor.Id());
        try {
            HWND wnd = u.WaitWindow("Songcrate Extractor");
            EXPECT_EQ(u.Text(u.Field(wnd, "Packed album file")), fixtures::Utf8(archive));
            EXPECT_EQ(u.ListItems(u.Child(wnd, "SysListView32")),
                      (std::vector<std::string>{"01 Première", "Café", "Cafè"}));
            u.CloseBox(wnd);
        } catch (const fixtures::DriverError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(extractor.Wait(10000), 0);
    }
}

// The compressor must start with an empty list and exit once its window is closed with the close
// box.
TEST(CompressorProgram, OpensTheCompressorWindowAndEndsWithIt) {
    const std::string program = fixtures::ProgramBeside("songcratecompressor");
    fixtures::WindowedProcess compressor(program, "\"" + program + "\"");
    User u(compressor.Id());
    try {
        HWND wnd = u.WaitWindow("Songcrate - Compressor");
        EXPECT_EQ(u.ListItems(u.Child(wnd, "SysListView32")), std::vector<std::string>{});
        u.CloseBox(wnd);
    } catch (const fixtures::DriverError& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(compressor.Wait(10000), 0);
}

}  // namespace

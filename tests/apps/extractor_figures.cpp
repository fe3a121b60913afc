// Figures of the extractor window, measured as a user meets them: a 10,000-song
// album opened until its list is painted, and a 1 GB album extracted through the
// window beside the command-line tool's extract of the same album. Too long for
// every test run: bench/extractor-figures builds and runs it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/writer.h"
#include "platform/file.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/module.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
using fixtures::User;
using fixtures::UserScript;
using RunFn = void(WINAPI*)(const char*);

// The span between two steady_clock points, in seconds as a double.
double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Writes the Destination value that the window reads from its settings key, so it opens pointing
// at this folder. The size passed counts the terminating zero, and the result is not checked.
void StoreDestination(const std::string& folder) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings", "Destination",
                      REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1));
}

TEST(ExtractorFigures, TenThousandSongsToAPaintedList) {
    fixtures::TempDir dir;
    fixtures::Album album;
    // Ten thousand one-byte songs, so the figure measures listing and painting rather than reading
    // audio.
    for (int i = 0; i < 10000; ++i) album.songs.push_back({"Song " + std::to_string(i) + ".mp3", "x"});
    const std::string archive = dir / "big.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    fixtures::Module plugin;
    const RunFn run = plugin.Get<RunFn>("RunExtractorApp");
    // The clock starts before RunExtractorApp, so the figure includes creating the window as well
    // as loading.
    const Clock::time_point start = Clock::now();
    // Atomic because the script thread writes it and this thread reads it after Finish.
    std::atomic<double> painted{0};
    UserScript user([&](User& u) {
        HWND wnd = u.WaitWindow("Songcrate Extractor", "", 120000);
        HWND list = u.Child(wnd, "SysListView32");
        // GetUpdateRect returning FALSE means no invalid region is left in the list, so every
        // pending paint has happened.
        ASSERT_TRUE(u.WaitFor([&] { return ::GetUpdateRect(list, nullptr, FALSE) == FALSE; }, 60000));
        painted = Seconds(start, Clock::now());
        EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 10000);
        u.CloseBox(wnd);
        u.WaitGone("Songcrate Extractor");
    });
    // Blocks until the script closes the window.
    run(archive.c_str());
    EXPECT_EQ(user.Finish(), "");
    std::printf("FIGURE 10,000-song album, RunExtractorApp to a painted list: %.2f s\n", painted.load());
    EXPECT_GT(painted.load(), 0);
}

TEST(ExtractorFigures, OneGigabyteThroughTheWindowAndTheTool) {
    fixtures::TempDir dir;
    // Ten songs of 100 MiB, written piecewise and packed by the engine.
    std::vector<std::string> songs;
    // A 1 MiB chunk written 100 times makes each song 100 MiB. Ten songs give the 1000 MiB that
    // the rates below are divided into.
    const std::string chunk = fixtures::SongBytes(1 << 20, 5);
    for (int i = 0; i < 10; ++i) {
        songs.push_back(dir / ("Song " + std::to_string(i) + ".mp3"));
        platform::File file(songs.back(), platform::File::Mode::Create);
        for (int mb = 0; mb < 100; ++mb) file.Write(chunk.data(), chunk.size());
    }
    const std::string archive = dir / "album.mp3";
    std::vector<std::string> files = songs;
    // Zero is success. The source files are then removed, leaving the archive as the only copy of
    // the songs.
    ASSERT_EQ(tunesheaf::TTunesheafCreator(archive).AddFiles(files, "Artist", "Album", "Me", 1), 0);
    for (const std::string& song : songs) std::filesystem::remove(song);
    const std::string by_window = dir / "window", by_tool = dir / "tool";
    std::filesystem::create_directory(by_window);
    std::filesystem::create_directory(by_tool);
    StoreDestination(by_window);

    fixtures::Module plugin;
    const RunFn run = plugin.Get<RunFn>("RunExtractorApp");
    std::atomic<double> window_seconds{0};
    UserScript user([&](User& u) {
        HWND wnd = u.WaitWindow("Songcrate Extractor", "", 60000);
        HWND list = u.Child(wnd, "SysListView32");
        HWND extract = u.Child(wnd, "Button", "Extract");
        // The predicate waits for the tick on row 9, the last of the ten songs.
        u.CtrlKey('A', [&] { return u.ListChecked(list, 9); });
        ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(extract); }));
        // Timed from the click to the completion box, so listing the album is left out of the
        // figure.
        const Clock::time_point start = Clock::now();
        u.Click(extract);
        EXPECT_EQ(u.AnswerMessageBox("OK", 600000), "Songcrate: Extraction completed");
        window_seconds = Seconds(start, Clock::now());
        u.CloseBox(wnd);
        u.WaitGone("Songcrate Extractor");
    });
    run(archive.c_str());
    EXPECT_EQ(user.Finish(), "");

    const Clock::time_point start = Clock::now();
    const fixtures::ProcessResult tool =
        fixtures::Run(fixtures::ProgramBeside("songcrate"), {"extract", archive, "-C", by_tool, "-q"});
    const double tool_seconds = Seconds(start, Clock::now());
    EXPECT_EQ(tool.exitCode, 0) << tool.err;
    for (const std::string& song : songs) {
        const std::string name = std::filesystem::path(song).filename().string();
        // Both copies of every song must be 100 << 20 = 104857600 bytes.
        EXPECT_EQ(std::filesystem::file_size(by_window + "\\" + name), 100u << 20) << name;
        EXPECT_EQ(std::filesystem::file_size(by_tool + "\\" + name), 100u << 20) << name;
    }
    // The rate is 1000 MiB over the seconds taken; for example, 8 s gives 125 MiB/s.
    std::printf("FIGURE 1000 MiB album (10 songs): window %.2f s (%.0f MiB/s), songcrate extract %.2f s (%.0f MiB/s)\n",
                window_seconds.load(), 1000 / window_seconds.load(), tool_seconds, 1000 / tool_seconds);
}

}  // namespace

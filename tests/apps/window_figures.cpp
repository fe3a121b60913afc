// Figures of the windows, measured as a user meets them, each beside the
// command-line tool on the same songs: packing and extracting an album of large
// songs, Cancel during packing and during extraction, a 10,000-song album opened
// against a 4-song one, 10,000 small songs extracted, 1,000 files added through
// the open dialog; and the tool started with nothing to do, a part of each of its
// figures.
// Each figure is the median of FIGURE_RUNS runs (default 3; the large album's of
// four times as many, see kCopyRounds); FIGURE_MB sets the size of the large
// album (default 1024 MiB). Too long for every test run:
// bench/window-figures builds and runs it, and prints each figure beside its goal.
// Lines "FIGURE <key> <seconds>" are for that script.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/compressfrm.h"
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

constexpr char kCompressorSettings[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Compressor\\Settings";
constexpr char kExtractorSettings[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings";
constexpr int kLong = 600000;  // bound of every wait for a run to end

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

const int kRuns = EnvNumber("FIGURE_RUNS", 3);
const int kMegabytes = EnvNumber("FIGURE_MB", 1024);

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the runs, printed for the script with every run beside it.
void Figure(const std::string& key, const std::vector<double>& runs) {
    std::string each;
    for (double run : runs) each += (each.empty() ? "" : " ") + std::to_string(run);
    std::printf("FIGURE %s %.4f runs: %s\n", key.c_str(), Median(runs), each.c_str());
}

void PutString(const char* key, const char* name, const std::string& text) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// The window's run and the tool's, taking turns at going first: the disk may still
// be busy with what the run before wrote or deleted.
void InTurns(int run, const std::function<void()>& window, const std::function<void()>& tool) {
    if (run % 2 == 0) {
        window();
        tool();
    } else {
        tool();
        window();
    }
}

// Runs that copy a gigabyte, one after another, came out fast and slow by turns,
// up to two-fold, whoever ran: the time went into the kernel filling new cache
// pages from memory this kind of virtual machine had handed back to its host (see
// WarmFreeMemory, which makes it rarer but does not end it). The rounds still go
// in turns: each side runs as often in the odd places of the row as in the even
// ones, and as often right after the other program as after itself. A round
// before them is not counted: the first run of a kind took up to three times as
// long. Four times as many rounds as other figures take runs: a copy's run
// varies most.
const int kCopyRounds = 4 * kRuns;

// Rounds of the window's run and the tool's; what the runs record before the
// counted ones is dropped. The round left out goes in the other order than the
// first counted one, so that the row keeps its turns across the two: the same
// order twice would put the window right after the tool once more than the tool
// after the window.
void CountedRounds(const std::function<void()>& window, const std::function<void()>& tool,
                   std::vector<double>& window_runs, std::vector<double>& tool_runs) {
    InTurns(1, window, tool);
    window_runs.clear();
    tool_runs.clear();
    for (int round = 0; round < kCopyRounds; ++round) InTurns(round, window, tool);
}

// The memory the kernel of this kind of virtual machine has handed back to its
// host so far, in KiB (its free page reporting); -1 where it keeps no such count.
long long ReportedKib() {
    std::ifstream in("Z:\\sys\\module\\page_reporting\\parameters\\reported_kib");
    long long kib = -1;
    return in >> kib ? kib : -1;
}

// The kernel hands free memory back in passes about 2.1 s apart while any is left
// unreported, up to 768 MiB a pass, each pass over in under 0.1 s. Waits until
// one has gone by, or none came for 2.5 s (nothing was left to report), so that
// memory freed now stays with the machine for about two seconds. Bounded: at most
// 2.5 s, and at once where the count is not kept.
void AwaitReportingPass() {
    long long seen = ReportedKib();
    if (seen < 0) return;
    const Clock::time_point asked = Clock::now();
    Clock::time_point changed = asked;
    bool passed = false;
    while (Seconds(asked, Clock::now()) < 2.5) {
        ::Sleep(10);
        const long long now = ReportedKib();
        if (now != seen) {
            seen = now;
            changed = Clock::now();
            passed = true;
        } else if (passed && Seconds(changed, Clock::now()) > 0.1) {
            return;
        }
    }
}

// Memory freed a few seconds ago goes back to the host of this kind of virtual
// machine, and a run that fills cache pages from it pays for every page the host
// hands back: 1 GiB written right after a 1 GiB file was deleted took 0.18 s,
// after a 4 s pause 0.8 to 1.4 s. So just before either program's run, as much
// memory as the run will write is filled and freed: a file never flushed, deleted.
// The file is deleted only after a pass of the kernel's reporting: a pass falling
// inside the run took up to 768 MiB of the warmed memory back, and most runs it
// fell into were slow, the window's and the tool's alike.
void WarmFreeMemory(const std::vector<std::string>& inputs) {
    std::uintmax_t bytes = 0;
    for (const std::string& input : inputs) bytes += std::filesystem::file_size(input);
    const std::string scratch = std::filesystem::path(inputs.front()).parent_path().string() + "\\warm.tmp";
    {
        const std::vector<char> block(1 << 20, 'w');
        platform::File file(scratch, platform::File::Mode::Create);
        for (std::uintmax_t written = 0; written < bytes; written += block.size())
            file.Write(block.data(), block.size());
    }
    AwaitReportingPass();
    std::filesystem::remove(scratch);
}

// Just before a timed run of the large album: the files the run reads lie in
// memory, the disk has written everything earlier runs wrote or deleted, and the
// memory the run will fill is warm, so that no run pays for the one before it.
// Wine starts the system's sync (a Unix program) but does not wait for it: it
// leaves a mark when done.
void Settle(const std::vector<std::string>& inputs) {
    std::vector<char> buffer(1 << 20);
    for (const std::string& input : inputs) {
        platform::File in(input, platform::File::Mode::Read);
        while (in.Read(buffer.data(), buffer.size()) > 0) {
        }
    }
    static int settled = 0;
    const std::string mark =
        "/tmp/sgc-figures-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++settled);
    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, MAX_PATH);
    const fixtures::ProcessResult start =
        fixtures::Run(std::string(system) + "\\start.exe", {"/unix", "/bin/sh", "-c", "sync; : >" + mark});
    ASSERT_EQ(start.exitCode, 0) << start.err;
    std::string dos_mark = "Z:" + mark;
    std::replace(dos_mark.begin(), dos_mark.end(), '/', '\\');
    const Clock::time_point asked = Clock::now();
    while (!std::filesystem::exists(dos_mark)) {
        ASSERT_LT(Seconds(asked, Clock::now()), 300) << "the disk did not settle";
        ::Sleep(10);
    }
    std::filesystem::remove(dos_mark);
    WarmFreeMemory(inputs);
}

double TimeTool(const std::vector<std::string>& args) {
    const Clock::time_point start = Clock::now();
    const fixtures::ProcessResult tool = fixtures::Run(fixtures::ProgramBeside("songcrate"), args);
    const double seconds = Seconds(start, Clock::now());
    EXPECT_EQ(tool.exitCode, 0) << tool.err;
    return seconds;
}

// The message box that ends a run: when it showed, and its text once answered.
// Only a shown box of this process stops the clock.
std::string AwaitEnd(User& u, Clock::time_point& shown) {
    u.WaitFor([&] { return u.ShownMessageBox() != nullptr; }, kLong);
    shown = Clock::now();
    return u.AnswerMessageBox("OK", kLong);
}

// Cancel well into a run: start clicked, the window held where the progress line
// names the run's last song until the progress dialog has shown over a second (so
// it may go at once), then Cancel clicked. Seconds from that click to the dialog
// gone; -1 when it never went.
double CancelHeld(User& u, HWND start, fixtures::ProgressLineHold& hold) {
    const Clock::time_point pressed = Clock::now();
    u.Click(start);
    HWND cancel = hold.AwaitLine(kLong);
    EXPECT_NE(cancel, nullptr) << "the last song's name never showed";
    if (!cancel) return -1;
    HWND progress = ::GetParent(cancel);
    while (Seconds(pressed, Clock::now()) < 1.1) ::Sleep(5);
    const Clock::time_point clicked = Clock::now();
    u.Click(cancel);
    hold.Release();
    EXPECT_TRUE(u.WaitFor([&] { return !::IsWindowVisible(progress); }, kLong)) << "the progress dialog stayed";
    return Seconds(clicked, Clock::now());
}

// The window has painted everything and handles messages again.
bool Idle(User& u, HWND wnd) { return ::GetUpdateRect(wnd, nullptr, FALSE) == FALSE && u.Answers(wnd); }

class WindowFigures : public ::testing::Test {
protected:
    // Songs of the given size, written piecewise.
    std::vector<std::string> MakeSongs(const std::string& folder, int count, std::size_t size) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> songs;
        const std::string chunk = fixtures::SongBytes(std::min<std::size_t>(size, 1 << 20), 5);
        for (int i = 0; i < count; ++i) {
            songs.push_back(folder + "\\Song " + std::to_string(i) + ".mp3");
            platform::File file(songs.back(), platform::File::Mode::Create);
            for (std::size_t written = 0; written < size; written += chunk.size())
                file.Write(chunk.data(), std::min(chunk.size(), size - written));
        }
        return songs;
    }
    std::string Fresh(const std::string& name) {
        const std::string folder = dir / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }
    // RunExtractorApp on the album, the user's steps, the window closed after them.
    void Extractor(const std::string& archive, const std::function<void(User&, HWND)>& steps) {
        const RunFn run = plugin.Get<RunFn>("RunExtractorApp");
        UserScript user([&](User& u) {
            HWND wnd = u.WaitWindow("Songcrate Extractor", "", 120000);
            steps(u, wnd);
            u.CloseBox(wnd);
            u.WaitGone("Songcrate Extractor");
        });
        run(archive.c_str());
        EXPECT_EQ(user.Finish(), "");
    }
    // Every one of the album's songs ticked (Ctrl+A): the Extract button, enabled.
    static HWND AllTicked(User& u, HWND wnd, int songs) {
        HWND list = u.Child(wnd, "SysListView32");
        HWND extract = u.Child(wnd, "Button", "Extract");
        u.CtrlKey('A', [&] { return u.ListChecked(list, songs - 1); });
        if (!u.WaitFor([&] { return u.Enabled(extract); })) throw fixtures::DriverError("Extract stayed disabled");
        return extract;
    }
    // Extract every song of the album through the window into folder: click on
    // Extract to the box that says it is done.
    // before_click runs on the user's side, the window listed and waiting.
    double ExtractThroughWindow(const std::string& archive, const std::string& folder, int songs,
                                const std::function<void()>& before_click = [] {}) {
        PutString(kExtractorSettings, "Destination", folder);
        double seconds = 0;
        Extractor(archive, [&](User& u, HWND wnd) {
            HWND extract = AllTicked(u, wnd, songs);
            before_click();
            const Clock::time_point start = Clock::now();
            u.Click(extract);
            Clock::time_point shown;
            EXPECT_EQ(AwaitEnd(u, shown), "Songcrate: Extraction completed");
            seconds = Seconds(start, shown);
        });
        return seconds;
    }

    fixtures::TempDir dir;
    fixtures::Module plugin;
};

// Four songs packed through the compressor window (click on Compress to the box
// that says it is done) and by `songcrate create`; then that album extracted
// through the extractor window and by `songcrate extract`.
TEST_F(WindowFigures, ALargeAlbumPackedAndExtractedThroughTheWindowsAndTheTool) {
    const std::vector<std::string> songs =
        MakeSongs(dir / "songs", 4, static_cast<std::size_t>(kMegabytes) * (1 << 20) / 4);
    const std::string by_window = dir / "window.mp3";
    const std::string by_tool = dir / "tool.mp3";
    std::vector<double> window_runs, tool_runs;
    // Each run's album as large as the other program's latest: a run that wrote
    // less cannot pass for a fast one.
    const auto as_large_as = [](const std::string& album, const std::string& other) {
        if (std::filesystem::exists(other)) {
            EXPECT_EQ(std::filesystem::file_size(album), std::filesystem::file_size(other));
        }
    };
    const auto pack_window = [&] {
        std::filesystem::remove(by_window);
        PutString(kCompressorSettings, "Archive", by_window);
        PutString(kCompressorSettings, "Wrapper", "Bench");
        PutString(kCompressorSettings, "Artist", "Bench");
        PutString(kCompressorSettings, "Album", "Large");
        const DWORD id = 7;
        ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kCompressorSettings, "WrapperID", REG_DWORD, &id, sizeof id);
        TCompressForm form(nullptr);
        form.AddSongFiles(songs);
        UserScript user([&](User& u) {
            HWND window = u.WaitWindow("Songcrate - Compressor");
            HWND button = u.Child(window, "Button", "&Compress");
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(button); }));
            Settle(songs);
            const Clock::time_point start = Clock::now();
            u.Click(button);
            Clock::time_point shown;
            EXPECT_EQ(AwaitEnd(u, shown), "Songcrate: Compression completed");
            window_runs.push_back(Seconds(start, shown));
            u.CloseBox(window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
        as_large_as(by_window, by_tool);
    };
    const auto pack_tool = [&] {
        std::filesystem::remove(by_tool);
        std::vector<std::string> args = {"-q", "create", by_tool};
        args.insert(args.end(), songs.begin(), songs.end());
        for (const char* field : {"--artist", "Bench", "--album", "Large", "--wrapper", "Bench", "--wrapper-id", "7"})
            args.push_back(field);
        Settle(songs);
        tool_runs.push_back(TimeTool(args));
        as_large_as(by_tool, by_window);
    };
    CountedRounds(pack_window, pack_tool, window_runs, tool_runs);
    Figure("pack_window", window_runs);
    Figure("pack_tool", tool_runs);

    const auto extract_window = [&] {
        window_runs.push_back(ExtractThroughWindow(by_tool, Fresh("out"), 4, [&] { Settle({by_tool}); }));
        for (const std::string& song : songs) {
            const std::string name = std::filesystem::path(song).filename().string();
            EXPECT_EQ(std::filesystem::file_size(dir / ("out\\" + name)), std::filesystem::file_size(song));
        }
    };
    const auto extract_tool = [&] {
        const std::string out = Fresh("out");
        Settle({by_tool});
        tool_runs.push_back(TimeTool({"-q", "extract", by_tool, "-C", out}));
    };
    CountedRounds(extract_window, extract_tool, window_runs, tool_runs);
    Figure("extract_window", window_runs);
    Figure("extract_tool", tool_runs);

    // Cancel during an extraction, held at the last song; the songs before it stay.
    const std::string first_song = std::filesystem::path(songs.front()).filename().string();
    const std::string last_song = std::filesystem::path(songs.back()).filename().string();
    std::vector<double> extract_cancel_runs;
    for (int run = 0; run < kRuns; ++run) {
        PutString(kExtractorSettings, "Destination", Fresh("out"));
        fixtures::ProgressLineHold hold(::GetCurrentThreadId(), "Extracting " + last_song);
        ASSERT_TRUE(hold.Hooked());
        Extractor(by_tool, [&](User& u, HWND wnd) {
            HWND extract = AllTicked(u, wnd, static_cast<int>(songs.size()));
            extract_cancel_runs.push_back(CancelHeld(u, extract, hold));
        });
        EXPECT_FALSE(std::filesystem::exists(dir / ("out\\" + last_song))) << "a cancelled song stays";
        EXPECT_TRUE(std::filesystem::exists(dir / ("out\\" + first_song)));
    }
    Figure("extract_cancel", extract_cancel_runs);

    // Cancel during packing. The album would pack in about a second: its songs
    // again under other names, as many as an album holds.
    constexpr int kAlbumHoldsMb = 1900;  // under the 2 GiB an album archive holds
    std::vector<std::string> more_songs = songs;
    const int fit = kAlbumHoldsMb / std::max(1, kMegabytes / 4);
    for (int copy = 0; static_cast<int>(more_songs.size()) < fit; ++copy) {
        const std::string& song = songs[static_cast<std::size_t>(copy) % songs.size()];
        more_songs.push_back(song.substr(0, song.size() - 4) + " (" + std::to_string(copy) + ").mp3");
        ASSERT_TRUE(::CreateHardLinkA(more_songs.back().c_str(), song.c_str(), nullptr));
    }
    const std::string last_line = "Compressing  " + std::filesystem::path(more_songs.back()).filename().string();
    std::vector<double> cancel_runs;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(dir / "window.mp3");
        TCompressForm form(nullptr);
        form.AddSongFiles(more_songs);
        fixtures::ProgressLineHold hold(::GetCurrentThreadId(), last_line);
        ASSERT_TRUE(hold.Hooked());
        UserScript user([&](User& u) {
            HWND window = u.WaitWindow("Songcrate - Compressor");
            HWND button = u.Child(window, "Button", "&Compress");
            ASSERT_TRUE(u.WaitFor([&] { return u.Enabled(button); }));
            cancel_runs.push_back(CancelHeld(u, button, hold));
            u.CloseBox(window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
        EXPECT_FALSE(std::filesystem::exists(dir / "window.mp3")) << "a cancelled new album stays";
    }
    Figure("pack_cancel", cancel_runs);
}

// songcrate.exe started and ended with nothing to do (its help): the part of
// every figure of the tool that is starting a program under Wine, which a window,
// open before its click, does not pay.
TEST_F(WindowFigures, TheToolStartedWithNothingToDo) {
    TimeTool({"--help"});  // not counted, as the first run of a kind elsewhere
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) runs.push_back(TimeTool({"--help"}));
    Figure("tool_start", runs);
}

// RunExtractorApp until the songs are listed, the list painted and the window
// handling messages again: a 10,000-song album against a 4-song one.
TEST_F(WindowFigures, ATenThousandSongAlbumOpenedAgainstAFourSongOne) {
    std::vector<double> small_runs, big_runs;
    for (const int count : {4, 10000}) {
        fixtures::Album album;
        for (int i = 0; i < count; ++i) album.songs.push_back({"Song " + std::to_string(i) + ".mp3", "x"});
        const std::string archive = dir / ("album-" + std::to_string(count) + ".mp3");
        fixtures::WriteFile(archive, fixtures::BuildArchive(album));
        for (int run = 0; run < kRuns; ++run) {
            const Clock::time_point start = Clock::now();
            Extractor(archive, [&](User& u, HWND wnd) {
                HWND list = u.Child(wnd, "SysListView32");
                ASSERT_TRUE(u.WaitFor([&] {
                    return ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == count && Idle(u, list) && Idle(u, wnd);
                }, 60000));
                (count == 4 ? small_runs : big_runs).push_back(Seconds(start, Clock::now()));
            });
        }
    }
    Figure("open_4", small_runs);
    Figure("open_10000", big_runs);
}

// 10,000 songs of 200 bytes extracted through the window and by the tool.
TEST_F(WindowFigures, TenThousandSmallSongsExtracted) {
    fixtures::Album album;
    for (int i = 0; i < 10000; ++i)
        album.songs.push_back({"Song " + std::to_string(i) + ".mp3", fixtures::SongBytes(200, i)});
    const std::string archive = dir / "tiny.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    std::vector<double> window_runs, tool_runs;
    for (int run = 0; run < kRuns; ++run) {
        InTurns(
            run, [&] { window_runs.push_back(ExtractThroughWindow(archive, Fresh("by-window"), 10000)); },
            [&] { tool_runs.push_back(TimeTool({"-q", "extract", archive, "-C", Fresh("by-tool")})); });
        EXPECT_EQ(fixtures::ReadFile(dir / "by-window\\Song 9999.mp3"), album.songs.back().data);
    }
    Figure("tiny_window", window_runs);
    Figure("tiny_tool", tool_runs);
}

// 1,000 files chosen in the open dialog (the first clicked, Shift+End): the click
// on Open to all rows listed and the window idle.
TEST_F(WindowFigures, AThousandFilesAddedThroughTheOpenDialog) {
    const std::string folder = dir / "thousand";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\song%04d.mp3", i);
        fixtures::WriteFile(folder + name, "x");
    }
    PutString(kCompressorSettings, "Directory", folder + "\\");
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        TCompressForm form(nullptr);
        UserScript user([&](User& u) {
            HWND window = u.WaitWindow("Songcrate - Compressor");
            HWND list = u.Child(window, "SysListView32");
            u.CtrlKey(VK_INSERT, [&] { return ::IsWindowEnabled(window) == FALSE; });
            HWND open = u.WaitWindow("Add files to archive");
            HWND files = u.Child(open, "SysListView32");
            // The dialog reads the folder a while: a step that meets it busy is tried again.
            const auto settled = [](const std::function<bool()>& step) {
                try {
                    return step();
                } catch (const fixtures::DriverError&) {
                    return false;
                }
            };
            ASSERT_TRUE(u.WaitFor([&] { return settled([&] { return u.ListItems(files).size() == 1000; }); }, 60000));
            ASSERT_TRUE(u.WaitFor([&] {
                return settled([&] {
                    u.ClickListItem(files, 0);
                    return u.WaitFor([&] { return u.ListSelected(files, 0); }, 1000);
                });
            }, 60000));
            const auto all = [&] { return settled([&] { return u.ListSelected(files, 999); }); };
            u.ShiftKey(VK_END, all, 60000);
            ASSERT_TRUE(all());
            const Clock::time_point start = Clock::now();
            u.Click(u.Child(open, "Button", "&Open"));
            ASSERT_TRUE(u.WaitFor([&] {
                return !::IsWindow(open) && ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1000 && Idle(u, list);
            }, 60000));
            runs.push_back(Seconds(start, Clock::now()));
            u.CloseBox(window);
        });
        form.ShowModal();
        EXPECT_EQ(user.Finish(), "");
        EXPECT_EQ(form.Songs().size(), 1000u);
    }
    Figure("add_1000", runs);
}

}  // namespace

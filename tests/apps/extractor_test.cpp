// The extractor window as the launcher runs it: the built library loaded by name,
// RunExtractorApp called through its export on this thread, and the window driven
// by a user script from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/module.h"

namespace {

using fixtures::User;
using fixtures::UserScript;

constexpr char kCaption[] = "Songcrate Extractor";
constexpr char kSettingsKey[] = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Extractor\\Settings";

std::string StoredSetting(const char* value) {
    char text[1024] = {};
    DWORD size = sizeof text;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kSettingsKey, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "<none>";
    return text;
}

void StoreSetting(const char* value, const std::string& text) {
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSettingsKey, value, REG_SZ, text.c_str(),
                                static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

// The extractor window's parts, found as a user sees them.
struct ExtractorWindow {
    ExtractorWindow(User& u) : u(u) {
        wnd = u.WaitWindow(kCaption);
        list = u.Child(wnd, "SysListView32");
        archive = u.Field(wnd, "Packed album file");
        dest = u.Field(wnd, "Destination directory to extract to");
        load = u.Child(wnd, "Button", "Load");
        extract = u.Child(wnd, "Button", "Extract");
    }
    std::string Value(const char* caption) { return u.Text(u.Field(wnd, caption)); }
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int row = 0; row < static_cast<int>(u.ListItems(list).size()); ++row) ticks.push_back(u.ListChecked(list, row));
        return ticks;
    }
    bool WaitTicks(const std::vector<bool>& expected) {
        return u.WaitFor([&] { return Ticks() == expected; });
    }
    void Close() {
        u.CloseBox(wnd);
        u.WaitGone(kCaption);
    }

    User& u;
    HWND wnd, list, archive, dest, load, extract;
};

class ExtractorApp : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i)
            album_.songs.push_back({Name(i), fixtures::SongBytes(40000 + 70000 * static_cast<std::size_t>(i), 10 + i)});
        archive_ = dir_ / "Night Trio - Blue Hours.mp3";
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
        out_ = dir_ / "out";
        std::filesystem::create_directory(out_);
        StoreSetting("Destination", out_);
        run_ = plugin_.Get<RunFn>("RunExtractorApp");
    }

    static std::string Name(int i) {
        static const char* names[] = {"01 Intro.mp3", "02 Rain.mp3", "03 Long Night.mp3", "04 Dawn.mp3", "05 Coda.mp3"};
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
        for (const fixtures::Song& song : album_.songs)
            if (names.count(song.name)) EXPECT_EQ(fixtures::ReadFile(out_ + "\\" + song.name), song.data) << song.name;
        return names;
    }

    using RunFn = void(WINAPI*)(const char*);
    fixtures::Module plugin_;
    RunFn run_ = nullptr;
    fixtures::TempDir dir_;
    fixtures::Album album_;
    std::string archive_, out_;
};

TEST_F(ExtractorApp, ShowsTheAlbumAndExtractsTheTickedSongs) {
    const std::string error = Run(archive_.c_str(), [&](User& u) {
        ExtractorWindow w(u);
        EXPECT_EQ(u.Text(w.archive), archive_);
        EXPECT_EQ(w.Value("Artist"), "Night Trio");
        EXPECT_EQ(w.Value("Album"), "Blue Hours");
        EXPECT_EQ(w.Value("Wrapped by:"), "You");
        EXPECT_EQ(w.Value("Wrapper ID:"), "1337");
        EXPECT_EQ(u.ListItems(w.list), (std::vector<std::string>{"01 Intro", "02 Rain", "03 Long Night", "04 Dawn", "05 Coda"}));
        EXPECT_EQ(u.ListItems(w.list, 1), (std::vector<std::string>{"0.04", "0.10", "0.17", "0.24", "0.31"}));
        EXPECT_EQ(w.Ticks(), std::vector<bool>(5, false));
        EXPECT_FALSE(u.Enabled(w.extract)) << "nothing ticked";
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

}  // namespace

// The packer's dialog as the file manager meets it: the plug-in loaded by name,
// ConfigurePacker and PackFiles called through its exports, and the dialog driven
// by a user script from another thread (clicks, typing, keys, tabs, the close box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reader.h"
#include "packer/ver.h"
#include "platform/profile.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"
#include "tests/support/plugin.h"
#include "tests/support/process.h"

namespace {

namespace fs = fixtures::fs;
using fixtures::User;
using fixtures::UserScript;

constexpr const char* kCaption = "Songcrate";

// The dialog as a user meets it: open, and past the moment, 100 ms in, when it
// puts the focus into its first field.
HWND Opened(User& u) {
    HWND dlg = u.WaitWindow(kCaption);
    ::Sleep(400);
    return dlg;
}

// Each test starts and ends with the host's configuration file removed, so no value read in one
// test comes from another, and gets a fresh temporary folder holding a.mp3 as the song every
// PackWhile adds.
class PackerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // remove_all also clears a folder left at this path by the unwritable-configuration test,
        // which a plain file removal would not.
        fs::remove_all(Ini());
        fixtures::WriteFile(dir_ / "a.mp3", "song");
    }
    void TearDown() override { fs::remove_all(Ini()); }

    // The configuration path the loaded plug-in uses; every test reads and writes only this one
    // path.
    static std::string Ini() { return fixtures::HostIniFile(); }
    static std::string IniValue(const char* key) {
        return platform::ReadProfileString(Ini(), "Songcrate", key, "<none>");
    }

    // PackFiles onto archive (new) while script plays the user.
    int PackWhile(const std::string& archive, std::function<void(User&)> script) {
        // The script plays the user on another thread while Pack blocks in the dialog on this one;
        // Finish waits for the script and returns its failure text, empty when it ran through.
        UserScript user(std::move(script));
        // dir_ / "" ends the source folder with a separator, so "a.mp3" is taken relative to it.
        const int rc = plugin_.Pack(archive, {"a.mp3"}, dir_ / "");
        EXPECT_EQ(user.Finish(), "");
        return rc;
    }

    void ConfigureWhile(std::function<void(User&)> script) {
        UserScript user(std::move(script));
        // Both arguments are null; the same script pattern as PackWhile, but with no archive
        // involved.
        plugin_.ConfigurePacker(nullptr, nullptr);
        EXPECT_EQ(user.Finish(), "");
    }

    fixtures::Plugin plugin_;
    fixtures::TempDir dir_;
};

// With no configuration file the fields start at "You", and configuration mode shows only two
// tabs; the Artist field exists but stays hidden.
TEST_F(PackerDialog, ConfigurationShowsTheWrapperPagesAndSavesOnOK) {
    ConfigureWhile([](User& u) {
        HWND dlg = Opened(u);
        HWND tabs = u.Child(dlg, "SysTabControl32");
        EXPECT_EQ(u.Tabs(tabs), (std::vector<std::string>{"Configuration", "About"}));
        EXPECT_EQ(u.SelectedTab(tabs), 0);
        HWND wrapper = u.Field(dlg, "Wrapper name (you)");
        // The dialog moves the focus itself some time after opening, so focus is checked by
        // waiting on a condition rather than read once.
        EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == wrapper; })) << "focus in the wrapper name";
        EXPECT_EQ(u.Text(wrapper), "You");
        EXPECT_FALSE(u.Visible(u.Field(dlg, "Artist")));
        u.Type(wrapper, "Ann Wrapper");
        u.Type(u.Field(dlg, "Wrapper ID"), "4711");
        u.Click(u.Child(dlg, "Button", "OK"));
        u.WaitGone(kCaption);
    });
    // Read back after the dialog has closed: both values are saved exactly as typed.
    EXPECT_EQ(IniValue("Wrapper"), "Ann Wrapper");
    EXPECT_EQ(IniValue("WrapperID"), "4711");
}

TEST_F(PackerDialog, TheWrapperIdFieldLeavesTabEnterAndEscapeToTheDialog) {
    // Starting from a known file lets a cancelled dialog be checked byte for byte against it.
    fixtures::WriteFile(Ini(), "[Songcrate]\r\nWrapper=Kept\r\nWrapperID=7\r\n");
    const std::string before = fixtures::ReadFile(Ini());
    // Escape in the field cancels the dialog, as in any other field.
    ConfigureWhile([](User& u) {
        HWND dlg = Opened(u);
        u.Type(u.Field(dlg, "Wrapper ID"), "4711");
        u.Key(VK_ESCAPE);
        u.WaitGone(kCaption);
    });
    // Byte-for-byte equality shows that Escape neither saved the typed ID nor rewrote the file in
    // any other way.
    EXPECT_EQ(fixtures::ReadFile(Ini()), before);
    // Tab and Shift+Tab move on from it; Enter in it is OK and saves what was typed.
    ConfigureWhile([](User& u) {
        HWND dlg = Opened(u);
        HWND id = u.Field(dlg, "Wrapper ID");
        u.Type(id, "4711");
        u.Key(VK_TAB);
        EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) != id; })) << "Tab left the field";
        // The second argument holds Shift, so this is Shift+Tab.
        u.Key(VK_TAB, true);
        EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == id; })) << "Shift+Tab came back";
        EXPECT_EQ(u.Text(id), "4711");
        u.Key(VK_RETURN);
        u.WaitGone(kCaption);
    });
    // The name was never typed, so the value loaded from the file is what OK writes back.
    EXPECT_EQ(IniValue("Wrapper"), "Kept");
    EXPECT_EQ(IniValue("WrapperID"), "4711");
}

TEST_F(PackerDialog, AboutPageShowsTheLibrarysVersionBlock) {
    ConfigureWhile([](User& u) {
        HWND dlg = Opened(u);
        u.PickTab(u.Child(dlg, "SysTabControl32"), "About");
        // The version text is built by VersionText from the plug-in's own version block, as the
        // last test in this file checks.
        EXPECT_TRUE(u.Visible(u.Child(dlg, "Static", "version 1.03 (1.3.0.0)")));
        EXPECT_TRUE(u.Visible(u.Child(dlg, "Static", "Copyright © 2001-2026 Norvalis")));
        EXPECT_EQ(u.Text(u.Child(dlg, "", "Songcrate Plugin")), "Songcrate Plugin");
        u.Key(VK_ESCAPE);
        u.WaitGone(kCaption);
    });
    // Closing from the About page leaves no configuration file, since SetUp removed it and nothing
    // was saved.
    EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(PackerDialog, CancelEscapeAndTheCloseBoxWriteNothing) {
    fixtures::WriteFile(Ini(), "[Songcrate]\r\nWrapper=Kept\r\nWrapperID=7\r\n");
    const std::string before = fixtures::ReadFile(Ini());
    // The three ways to close without OK, each tried first in configuration mode and then in pack
    // mode.
    const struct {
        const char* how;
        std::function<void(User&, HWND)> close;
    } ways[] = {
        {"Cancel", [](User& u, HWND dlg) { u.Click(u.Child(dlg, "Button", "Cancel")); }},
        {"Escape", [](User& u, HWND) { u.Key(VK_ESCAPE); }},
        {"close box", [](User& u, HWND dlg) { u.CloseBox(dlg); }},
    };
    for (const auto& way : ways) {
        ConfigureWhile([&](User& u) {
            HWND dlg = Opened(u);
            HWND wrapper = u.Field(dlg, "Wrapper name (you)");
            EXPECT_EQ(u.Text(wrapper), "Kept") << way.how;
            EXPECT_EQ(u.Text(u.Field(dlg, "Wrapper ID")), "7") << way.how;
            u.Type(wrapper, "Changed");
            way.close(u, dlg);
            u.WaitGone(kCaption);
        });
        // The file is unchanged after each way, even though "Changed" was typed into the name
        // field.
        EXPECT_EQ(fixtures::ReadFile(Ini()), before) << way.how;
        // Each way gets its own archive name, such as "A - Escape.mp3", so fs::exists below checks
        // only this pass's archive.
        const std::string archive = dir_ / (std::string("A - ") + way.how + ".mp3");
        // In pack mode, closing without OK aborts the whole pack with E_EABORTED and no archive is
        // created.
        EXPECT_EQ(PackWhile(archive,
                            [&](User& u) {
                                way.close(u, Opened(u));
                                u.WaitGone(kCaption);
                            }),
                  E_EABORTED)
            << way.how;
        EXPECT_FALSE(fs::exists(archive)) << way.how;
    }
}

TEST_F(PackerDialog, WithoutAWrapperIDEachDialogShowsItsOwnTickCount) {
    // "letters" is not a whole number, so each dialog falls back to the tick count at the moment
    // it reads the configuration.
    fixtures::WriteFile(Ini(), "[Songcrate]\r\nWrapperID=letters\r\n");
    std::vector<std::string> shown;
    for (int i = 0; i < 2; ++i) {
        ConfigureWhile([&](User& u) {
            HWND dlg = Opened(u);
            shown.push_back(u.Text(u.Field(dlg, "Wrapper ID")));
            u.Key(VK_ESCAPE);
            u.WaitGone(kCaption);
        });
        ::Sleep(50);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[0].find_first_of("0123456789"), std::string::npos) << shown[0];
    // OK with empty fields is accepted in configuration mode.
    ConfigureWhile([](User& u) {
        HWND dlg = Opened(u);
        // Clears the name field, leaving the ID showing the fallback tick count.
        u.Type(u.Field(dlg, "Wrapper name (you)"), "");
        u.Key(VK_RETURN);
        u.WaitGone(kCaption);
    });
    EXPECT_EQ(IniValue("Wrapper"), "");
    // The empty name is saved as empty, and the ID is replaced by the number that was shown.
    EXPECT_NE(IniValue("WrapperID"), "letters");
}

TEST_F(PackerDialog, ANewArchiveAsksForArtistAndAlbumAndPacksWithThem) {
    // The name is split at its first " - ": the artist is "Some Band" and the album is the rest
    // without ".mp3", "Their Album - Live".
    const std::string archive = dir_ / "Some Band - Their Album - Live.mp3";
    std::string wrapperID;
    ASSERT_EQ(PackWhile(archive,
                        [&](User& u) {
                            HWND dlg = Opened(u);
                            HWND tabs = u.Child(dlg, "SysTabControl32");
                            // Pack mode adds an Album info tab in front of the two
                            // configuration-mode tabs.
                            EXPECT_EQ(u.Tabs(tabs), (std::vector<std::string>{"Album info", "Configuration", "About"}));
                            HWND artist = u.Field(dlg, "Artist"), album = u.Field(dlg, "Album");
                            EXPECT_EQ(u.Text(artist), "Some Band");
                            EXPECT_EQ(u.Text(album), "Their Album - Live");
                            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == artist; })) << "focus in the artist";
                            u.Key(VK_TAB);
                            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == album; })) << "Tab to the album";
                            u.Key(VK_TAB, true);
                            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == artist; })) << "Shift+Tab back";
                            u.Type(album, "Their Album");
                            u.PickTab(tabs, "Configuration");
                            // The proposed ID is captured before OK so it can be compared with
                            // what the archive stores.
                            wrapperID = u.Text(u.Field(dlg, "Wrapper ID"));
                            u.Type(u.Field(dlg, "Wrapper name (you)"), "Ann");
                            u.Key(VK_RETURN);
                            u.WaitGone(kCaption);
                        }),
              E_SUCCESS);
    // Reading the new archive back shows that the edited dialog values, not the ones derived from
    // the name, were packed.
    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, "Some Band");
    EXPECT_EQ(reader.Album, "Their Album");
    EXPECT_EQ(reader.Wrapper, "Ann");
    EXPECT_EQ(std::to_string(reader.WrapperID), wrapperID);
    // OK in pack mode also saves the wrapper name to the configuration.
    EXPECT_EQ(IniValue("Wrapper"), "Ann");
}

TEST_F(PackerDialog, MissingArtistOrAlbumWarnsAndKeepsTheDialogOpen) {
    // With no " - " in the name, both the artist and the album fields start empty.
    const std::string archive = dir_ / "NoSplit.mp3";
    ASSERT_EQ(PackWhile(archive,
                        [&](User& u) {
                            HWND dlg = Opened(u);
                            HWND artist = u.Field(dlg, "Artist"), album = u.Field(dlg, "Album");
                            EXPECT_EQ(u.Text(artist), "");
                            EXPECT_EQ(u.Text(album), "");
                            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(dlg) == artist; }));
                            u.Type(artist, "Solo");
                            u.Click(u.Child(dlg, "Button", "OK"));
                            // OK with an empty album raises this box; AnswerMessageBox presses its
                            // OK and returns its text.
                            EXPECT_EQ(u.AnswerMessageBox("OK"),
                                      "Error: You must enter the artist and album information!");
                            EXPECT_TRUE(u.Visible(dlg));
                            EXPECT_EQ(u.Text(artist), "Solo");
                            // The refused OK has saved nothing yet, and the dialog keeps what was
                            // typed.
                            EXPECT_FALSE(fs::exists(Ini())) << "nothing saved yet";
                            u.Type(album, "Alone");
                            u.Key(VK_RETURN);
                            u.WaitGone(kCaption);
                        }),
              E_SUCCESS);
    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, "Solo");
    EXPECT_EQ(reader.Album, "Alone");
}

TEST_F(PackerDialog, AnUnwritableConfigurationIsReportedAndTheArchiveStillMade) {
    // A folder at the file's path makes saving the configuration fail.
    fs::create_directories(Ini());  // a folder where the file should be
    const std::string archive = dir_ / "X - Y.mp3";
    std::string box;
    ASSERT_EQ(PackWhile(archive,
                        [&](User& u) {
                            Opened(u);
                            u.Key(VK_RETURN);
                            // The box text is kept and compared only after Pack has returned.
                            box = u.AnswerMessageBox("OK");
                            u.WaitGone(kCaption);
                        }),
              E_SUCCESS);
    // A failed save is only reported, naming the path; Pack still returns success.
    EXPECT_EQ(box, "Error: Unable to write to " + Ini());
    tunesheaf::TTunesheafExtractor reader(archive);
    ASSERT_TRUE(reader.ReadArchive(false));
    EXPECT_EQ(reader.Artist, "X");
    // With a folder where the file should be, the identity falls back to "Nobody", as when the
    // file is missing.
    EXPECT_EQ(reader.Wrapper, "Nobody");
}

TEST(VersionStrings, ComeFromTheModulesOwnBlockOrAreEmpty) {
    std::string file, product, copyright;
    const std::string program = fixtures::ProgramBeside("dialog_tests");
    // The plug-in file is found beside the test program, by cutting the path after its last
    // backslash.
    const std::string plugin = program.substr(0, program.find_last_of('\\') + 1) + fixtures::kPluginFile;
    packer::GetVersionStringsOf(plugin, file, product, copyright);
    EXPECT_EQ(file, "1.3.0.0");
    EXPECT_EQ(product, "1.03");
    EXPECT_EQ(copyright, "Copyright © 2001-2026 Norvalis");
    // VersionText puts the product version first and the file version in parentheses.
    EXPECT_EQ(packer::VersionText(file, product), "version 1.03 (1.3.0.0)");
    // This test program has no version block of its own, and it is what the
    // library-less code here reads.
    packer::GetVersionStrings(file, product, copyright);
    EXPECT_EQ(file + product + copyright, "");
    // Even with both strings empty, VersionText still builds its surrounding text.
    EXPECT_EQ(packer::VersionText(file, product), "version  ()");
}

}  // namespace

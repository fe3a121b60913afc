// The packer's modifying exports, called through the loaded module as the file
// manager calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/reader.h"
#include "packer/wcxhead.h"
#include "platform/profile.h"
#include "tests/support/fixtures.h"
#include "tests/support/host_progress.h"
#include "tests/support/message_boxes.h"
#include "tests/support/plugin.h"
#ifdef _WIN32
#include "tests/support/dialog_driver.h"
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using fixtures::TempDir;
namespace fs = fixtures::fs;

namespace {


using fixtures::kSep;

// Each test gets a fresh temporary folder with an empty src subfolder, a host configuration file
// that does not exist, and progress reports recorded by progress_. Pack, PackNew and Delete call
// the loaded plugin the way the file manager does, naming sources relative to Src().
class ModifyExports : public ::testing::Test {
protected:
    void SetUp() override {
        // Routes the plugin's progress reports to HostProgress::Callback, which progress_ reads
        // back as lines and uses to cancel at a chosen call.
        plugin_.SetProcessDataProc(nullptr, fixtures::HostProgress::Callback);
        // No test starts with a configuration left by another; a test that needs one writes it
        // after SetUp.
        fs::remove(fixtures::HostIniFile());
        // Song writes into this folder, and Pack hands it to the plugin as the source path.
        fs::create_directories(dir_.Path() / "src");
    }
    void TearDown() override {
        // Clears the progress procedure, so the plugin is left without the test's callback once
        // the fixture is gone.
        plugin_.SetProcessDataProc(nullptr, nullptr);
        fs::remove(fixtures::HostIniFile());
    }

    // Ends with the separator, so callers join names to it by plain concatenation, as in Src() +
    // "a.mp3".
    std::string Src() const { return dir_ / "src" + std::string(1, kSep); }

    void Song(const std::string& name, const std::string& data) { fixtures::WriteFile(Src() + name, data); }

    // The host names the selected files relative to SrcPath.
    int Pack(const std::string& archive, const std::vector<std::string>& entries, int flags = 0) {
        // Flags go through unchanged; the tests pass 0 or PK_PACK_MOVE_FILES.
        return plugin_.Pack(archive, entries, Src(), flags);
    }

    // An archive of the given songs, its time set a day back so that a rewrite shows.
    std::string Archive(const std::string& name, const std::vector<fixtures::Song>& songs) {
        // Only the songs are set; the other tag fields keep the fixture album's defaults.
        fixtures::Album album;
        album.songs = songs;
        const std::string archive = dir_ / name;
        fixtures::WriteFile(archive, fixtures::BuildArchive(album));
        // A rewrite during the test stamps the current time, which then differs from this
        // backdated time that ExpectUntouched compares against.
        fs::last_write_time(archive, fs::last_write_time(archive) - std::chrono::hours(24));
        return archive;
    }

    // The archive holds exactly these bytes and was not rewritten.
    static void ExpectUntouched(const std::string& archive, const std::string& bytes, fs::file_time_type time,
                                const std::string& what) {
        // The label in what names the case when a check inside a loop fails.
        EXPECT_TRUE(fixtures::ReadFile(archive) == bytes) << what;
        EXPECT_EQ(fs::last_write_time(archive), time) << what;
    }

    // Packing into a new archive opens the album-information dialog on Windows: the
    // user confirms it as it opens (artist and album from the name), or cancels it.
    // Without windows the name alone gives artist and album.
    int PackNew(const std::string& archive, const std::vector<std::string>& entries, int key = kConfirm,
                int flags = 0) {
#ifdef _WIN32
        // The scripted user waits for the window titled "Songcrate", presses the key, and waits
        // until it closes, while Pack blocks on the dialog.
        fixtures::UserScript user([key](fixtures::User& u) {
            u.WaitWindow("Songcrate");
            u.Key(static_cast<WORD>(key));
            u.WaitGone("Songcrate");
        });
        const int rc = Pack(archive, entries, flags);
        // Finish returns an empty string only when the script ran to its end, so a dialog that
        // never opened fails here.
        EXPECT_EQ(user.Finish(), "") << archive;
        return rc;
#else
        (void)key;
        return Pack(archive, entries, flags);
#endif
    }
#ifdef _WIN32
    // Virtual key codes for the dialog. Elsewhere both are 0 and go unused, because PackNew
    // ignores the key.
    static constexpr int kConfirm = VK_RETURN, kCancel = VK_ESCAPE;
#else
    static constexpr int kConfirm = 0, kCancel = 0;
#endif

    int Delete(const std::string& archive, const std::vector<std::string>& names) {
        return plugin_.Delete(archive, names);
    }

    // A failed read is recorded, but the reader is still returned, so later expectations report
    // what it did read.
    static tunesheaf::TTunesheafExtractor Read(const std::string& archive) {
        tunesheaf::TTunesheafExtractor reader(archive);
        EXPECT_TRUE(reader.ReadArchive(false)) << archive;
        return reader;
    }

    // Song names in the order the archive stores them.
    static std::vector<std::string> Names(const tunesheaf::TTunesheafExtractor& reader) {
        std::vector<std::string> names;
        for (const auto& s : reader.Songs) names.push_back(s.Name);
        return names;
    }

    fixtures::Plugin plugin_;
    fixtures::HostProgress progress_;
    TempDir dir_;
};

}  // namespace

TEST_F(ModifyExports, PacksANewArchiveFromTheFilesTheUserSelected) {
    Song("01 One.mp3", fixtures::SongBytes(40000, 1));
    Song("b", "x");
    // A file of the same name in the process's current folder must not be packed.
    TempDir elsewhere;
    fixtures::WriteFile(elsewhere / "01 One.mp3", "decoy");
    // The working folder is moved to a folder holding a decoy of the same name, so only a name
    // resolved against SrcPath reaches the real song.
    const fs::path previous = fs::current_path();
    fs::current_path(elsewhere.Path());
    const std::string archive = dir_ / "Some Band - Their Album.mp3";
    const int rc = PackNew(archive, {"01 One.mp3", "b"});
    // The old folder is restored before any ASSERT, so a failing assertion cannot leave later
    // tests running in the wrong folder.
    fs::current_path(previous);
    ASSERT_EQ(rc, 0);

    auto reader = Read(archive);
    // The name "Some Band - Their Album" splits at " - " into the artist and the album.
    EXPECT_EQ(reader.Artist, "Some Band");
    EXPECT_EQ(reader.Album, "Their Album");
#ifdef _WIN32
    // Confirming the dialog saved the identity it showed: "You" and a tick count.
    EXPECT_EQ(reader.Wrapper, "You");
    // The ID is read back from the host's configuration file, with -1 if it is absent. A match
    // shows that confirming wrote the same value there.
    EXPECT_EQ(reader.WrapperID, platform::ReadProfileInt(fixtures::HostIniFile(), "Songcrate", "WrapperID", -1));
#else
    EXPECT_EQ(reader.Wrapper, "Nobody");  // no configuration file beside the host
    EXPECT_EQ(reader.WrapperID, 9839);
#endif
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"01 One.mp3", "b"}));
    EXPECT_EQ(reader.Songs[0].Size, 40000);
    // The 40000-byte song is reported in two chunks of 32768 and 7232 bytes, which add up to
    // 40000. The one-byte "b" is reported as 1.
    EXPECT_EQ(progress_.Lines(),
              (std::vector<std::string>{"Adding: 01 One.mp3 32768", "Adding: 01 One.mp3 7232", "Adding: b 1"}));
}

TEST_F(ModifyExports, TakesTheWrapperFromTheHostsConfigurationFile) {
    // The section and key names differ in case from the ones written elsewhere, the lines end in
    // CR LF, and the ID is written as $FF. The reader still gets Ann and 255.
    fixtures::WriteFile(fixtures::HostIniFile(), "[songcrate]\r\nwrapper=Ann\r\nWRAPPERID=$FF\r\n");
    Song("a.mp3", "a");
    const std::string archive = dir_ / "A - B.mp3";
    ASSERT_EQ(PackNew(archive, {"a.mp3"}), 0);
    auto reader = Read(archive);
    EXPECT_EQ(reader.Wrapper, "Ann");
    EXPECT_EQ(reader.WrapperID, 255);
}

TEST_F(ModifyExports, ANameWithoutArtistAndAlbumCreatesNothing) {
    Song("a.mp3", "a");
#ifdef _WIN32
    // The user cancels the dialog.
    EXPECT_EQ(PackNew(dir_ / "NoSplit.mp3", {"a.mp3"}, kCancel), E_EABORTED);
#else
    // Without the host's input box there is no way to ask: the host hears why.
    fixtures::MessageBoxCatcher boxes;
    // Packing fails before anything is written, and the reason reaches the host through a message
    // box.
    EXPECT_EQ(Pack(dir_ / "NoSplit.mp3", {"a.mp3"}), E_ECREATE);
    EXPECT_EQ(boxes.Stop(), std::vector<std::string>{"Error: The name of a new album archive must read \"Artist - "
                                                     "Album\": there is no other way to ask for them here."});
#endif
    // Neither platform leaves a partial archive behind.
    EXPECT_FALSE(fs::exists(dir_ / "NoSplit.mp3"));
}

TEST_F(ModifyExports, AddsToAnExistingArchiveAndReplacesSameNamedSongs) {
    fixtures::Album album;
    album.songs = {{"a.mp3", "AAA"}, {"NEW.MP3", "old"}};
    // The name holds no " - ", so no dialog is needed. Artist and album come from the archive's
    // existing tag.
    const std::string archive = dir_ / "plain.mp3";  // no " - ": no dialog is needed
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    Song("new.mp3", "fresh");
    // Same-named songs match without regard to case: new.mp3 replaces NEW.MP3 in its place, under
    // the new spelling.
    ASSERT_EQ(Pack(archive, {"new.mp3"}), 0);
    auto reader = Read(archive);
    EXPECT_EQ(reader.Album, "Blue Hours");
    EXPECT_EQ(reader.Artist, "Night Trio");
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"a.mp3", "new.mp3"}));
    // Songs copied from the old archive are reported with 0, and an added song with its size:
    // "fresh" is 5 bytes. The replaced NEW.MP3 is not reported at all.
    EXPECT_EQ(progress_.Lines(), (std::vector<std::string>{"Copying: a.mp3 0", "Adding: new.mp3 5"}));
}

TEST_F(ModifyExports, DeletesSomeAndThenAllSongs) {
    fixtures::Album album;
    album.songs = {{"a.mp3", "AAA"}, {"b.mp3", "BB"}, {"c.mp3", "C"}};
    const std::string archive = dir_ / "plain.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    ASSERT_EQ(Delete(archive, {"b.mp3"}), 0);
#ifdef _WIN32
    // The deleted song is reported with its size, 2 bytes for "BB", and each kept song is reported
    // as copied with 0.
    EXPECT_EQ(progress_.Lines(),
              (std::vector<std::string>{"Deleting: b.mp3 2", "Copying: a.mp3 0", "Copying: c.mp3 0"}));
#else
    // Shares of the whole, which the Linux host's progress code takes without dividing by zero.
    EXPECT_EQ(progress_.Lines(),
              (std::vector<std::string>{"Deleting: b.mp3 -1033", "Copying: a.mp3 -1066", "Copying: c.mp3 -1100"}));
#endif
    {
        auto reader = Read(archive);
        EXPECT_EQ(Names(reader), (std::vector<std::string>{"a.mp3", "c.mp3"}));
        // The offset counts 1337 bytes (the size of an archive with no songs, checked below), 501
        // for each of the two songs left, and the three bytes of a.mp3.
        EXPECT_EQ(reader.Songs[1].Offset, 1337 + 2 * 501 + 3);
    }
    // "A.MP3" matches a.mp3 without regard to case, so this empties the album.
    ASSERT_EQ(Delete(archive, {"A.MP3", "c.mp3"}), 0);
    EXPECT_EQ(fs::file_size(archive), 1337u);
    EXPECT_TRUE(Read(archive).Songs.empty());
}

TEST_F(ModifyExports, CancelAnywhereLeavesTheArchiveAsItWas) {
    fixtures::Album album;
    // Each 70000-byte song is reported in three chunks: 32768, 32768 and 4464.
    album.songs = {{"a.mp3", fixtures::SongBytes(70000, 1)}, {"b.mp3", fixtures::SongBytes(70000, 2)}};
    const std::string archive = dir_ / "plain.mp3";
    const std::string original = fixtures::BuildArchive(album);
    Song("c.mp3", fixtures::SongBytes(70000, 3));
    // Packing c.mp3 into the two-song album reports five times: two songs copied and three chunks
    // added. Each place is cancelled once.
    for (int at : {1, 2, 3, 4, 5}) {
        // The archive is rewritten each round, so a failure in one round does not carry into the
        // next.
        fixtures::WriteFile(archive, original);
        // Clearing the recorded calls restarts the count that cancelAt is measured against.
        progress_.calls.clear();
        progress_.cancelAt = at;
        EXPECT_EQ(Pack(archive, {"c.mp3"}), E_EABORTED) << at;
        EXPECT_TRUE(fixtures::ReadFile(archive) == original) << at;
        // Deleting a.mp3 reports only twice, the delete and the copy of b.mp3, so only the first
        // two cancel points fall inside it.
        if (at <= 2) {
            progress_.calls.clear();
            EXPECT_EQ(Delete(archive, {"a.mp3"}), E_EABORTED) << at;
            EXPECT_TRUE(fixtures::ReadFile(archive) == original) << at;
        }
        if (at <= 3) {  // a new archive of c.mp3 reports three chunks
            progress_.calls.clear();
            EXPECT_EQ(PackNew(dir_ / "X - Y.mp3", {"c.mp3"}), E_EABORTED) << at;
            EXPECT_FALSE(fs::exists(dir_ / "X - Y.mp3")) << at;
        }
    }
    // Cancelled runs leave no temporary or partial file in the folder.
    EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"plain.mp3", "src"}));
}

TEST_F(ModifyExports, RefusesFoldersAndForeignFiles) {
    fs::create_directories(dir_.Path() / "src" / "sub");
    Song("a.mp3", "a");
    fixtures::MessageBoxCatcher boxes;
    // An entry ending in the separator names a folder. The whole pack is refused, including a.mp3.
    EXPECT_EQ(PackNew(dir_ / "X - Y.mp3", {"a.mp3", std::string("sub") + kSep}), E_NOT_SUPPORTED);
    EXPECT_EQ(boxes.Stop(), std::vector<std::string>{"Error: Adding directories to an archive is not supported!"});
    EXPECT_FALSE(fs::exists(dir_ / "X - Y.mp3"));

    const std::string foreign = dir_ / "foreign.mp3";
    // This file is a song but not the plugin's archive format, so both Pack and Delete refuse it
    // and leave its bytes unchanged.
    fixtures::WriteFile(foreign, "ID3\x03 ordinary song");
    EXPECT_EQ(Pack(foreign, {"a.mp3"}), E_BAD_ARCHIVE);
    EXPECT_EQ(Delete(foreign, {"a.mp3"}), E_BAD_ARCHIVE);
    EXPECT_EQ(fixtures::ReadFile(foreign), "ID3\x03 ordinary song");
    // A source that does not exist, or an archive that does not exist for Delete, gives E_EOPEN.
    EXPECT_EQ(PackNew(dir_ / "X - Y.mp3", {"missing.mp3"}), E_EOPEN);
    EXPECT_EQ(Delete(dir_ / "missing.mp3", {"a.mp3"}), E_EOPEN);
}

TEST_F(ModifyExports, RefusesTextsTheTagCannotHoldWithAClearMessage) {
    // A 1500-character wrapper name cannot fit in the tag. This file uses bare LF line ends.
    fixtures::WriteFile(fixtures::HostIniFile(), "[Songcrate]\nWrapper=" + std::string(1500, 'w') + "\nWrapperID=1\n");
    Song("a.mp3", "a");
    fixtures::MessageBoxCatcher boxes;
    // The length is checked before a file is created, so no archive appears.
    EXPECT_EQ(PackNew(dir_ / "X - Y.mp3", {"a.mp3"}), E_NOT_SUPPORTED);
    const std::vector<std::string> shown = boxes.Stop();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Error: The album title, the artist and the wrapper name are too long"), std::string::npos)
        << shown[0];
    EXPECT_FALSE(fs::exists(dir_ / "X - Y.mp3"));
}

TEST_F(ModifyExports, ConfigureWithoutConfirmingChangesNothing) {
#ifdef _WIN32
    fixtures::UserScript user([](fixtures::User& u) {
        u.WaitWindow("Songcrate");
        u.Key(VK_ESCAPE);
        u.WaitGone("Songcrate");
    });
    // The dialog is cancelled, so the host's configuration file, removed in SetUp, must still not
    // exist.
    plugin_.ConfigurePacker(nullptr, nullptr);
    EXPECT_EQ(user.Finish(), "");
#else
    plugin_.ConfigurePacker(nullptr, nullptr);
#endif
    EXPECT_FALSE(fs::exists(fixtures::HostIniFile()));
}

TEST_F(ModifyExports, DeletesSongsByTheNamesTheHostWasShown) {
    const std::string longName = std::string(300, 'n') + ".mp3";
    // The host is shown only the part after the backslash, and at most 259 characters: 300 letters
    // plus ".mp3" is 304, cut to 259.
    const std::string archive = Archive("plain.mp3", {{"sub\\x.mp3", "X"}, {longName, "L"}, {"keep.mp3", "K"}});
    const std::vector<std::string> listed = plugin_.Listed(archive);
    ASSERT_EQ(listed, (std::vector<std::string>{"x.mp3", longName.substr(0, 259), "keep.mp3"}));
    // Deleting by the shown names finds the stored songs behind them.
    ASSERT_EQ(Delete(archive, {listed[0], listed[1]}), 0);
    EXPECT_EQ(plugin_.Listed(archive), std::vector<std::string>{"keep.mp3"});
}

TEST_F(ModifyExports, ADeleteThatMatchesNothingChangesNothing) {
    const std::string archive = Archive("plain.mp3", {{"a.mp3", "A"}, {"b.mp3", "B"}});
    const std::string bytes = fixtures::ReadFile(archive);
    const fs::file_time_type time = fs::last_write_time(archive);
    // "*.*" is what the host sends for a folder's contents; an album has no folders.
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"*.*"}, {std::string("sub") + kSep + "*.*"}, {"c.mp3", "a.mp"}}) {
        // When nothing matches, the result is E_NO_FILES. The archive is not rewritten and nothing
        // is reported.
        EXPECT_EQ(Delete(archive, list), E_NO_FILES) << list[0];
        ExpectUntouched(archive, bytes, time, list[0]);
    }
    EXPECT_TRUE(progress_.calls.empty());
}

TEST_F(ModifyExports, TwoFilesOfOneNameInOnePackAreRefused) {
    for (const char* folder : {"sub", "sub2"}) {
        fs::create_directories(dir_.Path() / "src" / folder);
        Song(std::string(folder) + kSep + "x.mp3", folder);
    }
    // Once the folders are dropped, the two names differ only in case, so they would become the
    // same song.
    const std::vector<std::string> twins = {std::string("sub") + kSep + "x.mp3", std::string("sub2") + kSep + "X.MP3"};
    fixtures::MessageBoxCatcher boxes;
    EXPECT_EQ(PackNew(dir_ / "X - Y.mp3", twins), E_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(dir_ / "X - Y.mp3"));

    const std::string archive = Archive("plain.mp3", {{"a.mp3", "A"}});
    const std::string bytes = fixtures::ReadFile(archive);
    // Refused for an existing archive as well. The album is not rewritten.
    EXPECT_EQ(Pack(archive, twins), E_NOT_SUPPORTED);
    ExpectUntouched(archive, bytes, fs::last_write_time(archive), "existing archive");
    const std::string message = "Error: Two of the files to pack are named \"";
    const std::vector<std::string> shown = boxes.Stop();
    // Both refusals quote the second name as the host wrote it, X.MP3.
    EXPECT_EQ(shown, std::vector<std::string>(2, message + "X.MP3\". An album holds one song per name."));
}

TEST_F(ModifyExports, MoveDeletesTheSourcesOnlyOnceTheArchiveIsInPlace) {
    Song("a.mp3", fixtures::SongBytes(40000, 1));
    Song("b.mp3", "bb");
    const std::string archive = dir_ / "X - Y.mp3";
    // Cancelled or refused: nothing moved.
    progress_.cancelAt = 1;
    EXPECT_EQ(PackNew(archive, {"a.mp3", "b.mp3"}, kConfirm, PK_PACK_MOVE_FILES), E_EABORTED);
    progress_.cancelAt = -1;
    // One missing source refuses the whole move, so the two files that do exist are not deleted.
    EXPECT_EQ(PackNew(archive, {"a.mp3", "b.mp3", "missing.mp3"}, kConfirm, PK_PACK_MOVE_FILES), E_EOPEN);
    EXPECT_TRUE(fs::exists(Src() + "a.mp3") && fs::exists(Src() + "b.mp3"));
    EXPECT_FALSE(fs::exists(archive));

    ASSERT_EQ(PackNew(archive, {"a.mp3", "b.mp3"}, kConfirm, PK_PACK_MOVE_FILES), 0);
    // After a successful move, the source folder is empty.
    EXPECT_EQ(fixtures::FileNames(dir_.Path() / "src"), std::set<std::string>{});
    EXPECT_EQ(plugin_.Listed(archive), (std::vector<std::string>{"a.mp3", "b.mp3"}));

    Song("c.mp3", "ccc");  // into an existing archive
    ASSERT_EQ(Pack(archive, {"c.mp3"}, PK_PACK_MOVE_FILES), 0);
    EXPECT_FALSE(fs::exists(Src() + "c.mp3"));
    {
        auto reader = Read(archive);
        EXPECT_EQ(Names(reader), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
        EXPECT_EQ(reader.Songs[0].Size, 40000);
    }
#ifdef _WIN32
    // A source another program holds without delete sharing stays, and is named.
    Song("d.mp3", "dd");
    const std::string held = Src() + "d.mp3";
    // Opening the file without FILE_SHARE_DELETE makes the plugin's delete of the source fail.
    HANDLE holder = ::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    fixtures::MessageBoxCatcher boxes;
    // The failure is E_EWRITE and its message names the held path, yet the song was already added:
    // the archive keeps it and the source stays.
    EXPECT_EQ(Pack(archive, {"d.mp3"}, PK_PACK_MOVE_FILES), E_EWRITE);
    const std::vector<std::string> shown = boxes.Stop();
    ::CloseHandle(holder);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(held), std::string::npos) << shown[0];
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(plugin_.Listed(archive).back(), "d.mp3");  // the archive stays
#endif
}

TEST_F(ModifyExports, AReadOnlyArchiveIsRefusedAndKept) {
    const std::string archive = Archive("plain.mp3", {{"a.mp3", "A"}});
    const std::string bytes = fixtures::ReadFile(archive);
    const fs::file_time_type time = fs::last_write_time(archive);
    Song("b.mp3", "B");
    // All write permissions are removed, so both a pack and a delete must be refused without a
    // rewrite.
    fs::permissions(archive, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fixtures::MessageBoxCatcher boxes;
    EXPECT_EQ(Pack(archive, {"b.mp3"}), E_EWRITE);
    EXPECT_EQ(Delete(archive, {"a.mp3"}), E_EWRITE);
    const std::vector<std::string> shown = boxes.Stop();
    // Owner write is given back before the checks, so the temporary folder can delete the file,
    // since Windows refuses to delete read-only files.
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    ExpectUntouched(archive, bytes, time, "read-only");
    // Each refused call shows its own message, so there are exactly two.
    EXPECT_EQ(shown, std::vector<std::string>(2, "Error: The album archive \"" + archive +
                                                      "\" is read-only. It was not changed."));
}

#ifndef _WIN32
TEST_F(ModifyExports, ARewrittenArchiveKeepsItsPermissionsOwnerAndLinks) {
    fs::create_directories(dir_.Path() / "real");
    const std::string real = Archive("real/plain.mp3", {{"a.mp3", "A"}, {"b.mp3", "B"}});
    const std::string link = dir_ / "link.mp3";
    // The plugin is then handed the link, not the real file.
    fs::create_symlink(real, link);
    ::chmod(real.c_str(), 0600);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root may give the file away, so the owner and group check runs only as root.
        ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    }
    Song("c.mp3", "C");
    const auto check = [&](const char* what, const std::vector<std::string>& names) {
        // The link is still a link, so the rewrite went to its target and did not replace it.
        EXPECT_TRUE(fs::is_symlink(link)) << what;
        EXPECT_EQ(plugin_.Listed(real), names) << what;
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u) << what;
            EXPECT_EQ(st.st_gid, 65534u) << what;
        }
        // The real folder holds only the archive, so no temporary file is left beside it.
        EXPECT_EQ(fixtures::FileNames(dir_.Path() / "real"), std::set<std::string>{"plain.mp3"}) << what;
    };
    ASSERT_EQ(Pack(link, {"c.mp3"}), 0);
    check("add", {"a.mp3", "b.mp3", "c.mp3"});
    ASSERT_EQ(Delete(link, {"a.mp3"}), 0);
    check("delete", {"b.mp3", "c.mp3"});
}
#endif

TEST_F(ModifyExports, ANameReachesTheFileItNamesOrIsRefused) {
    // Win32 drops a trailing dot or blank: these would reach x.mp3, a file the user did not select.
    Song("x.mp3", "not selected");
    fs::create_directories(dir_.Path() / "src" / "sub");
    Song(std::string("sub") + kSep + "x.mp3", "not selected either");
    const std::string archive = Archive("plain.mp3", {{"a.mp3", "A"}});
    const std::string bytes = fixtures::ReadFile(archive);
    const fs::file_time_type time = fs::last_write_time(archive);
    // Entries with a trailing dot or blank are refused with a message. A folder with such an
    // ending is not found, giving E_EOPEN with no message checked.
    const struct {
        std::string entry;
        int code;
    } cases[] = {
        {"x.mp3.", E_NOT_SUPPORTED},
        {"x.mp3 ", E_NOT_SUPPORTED},
        {"x.mp3. .", E_NOT_SUPPORTED},
        {std::string("sub.") + kSep + "x.mp3", E_EOPEN},
        {std::string("sub ") + kSep + "x.mp3", E_EOPEN},
    };
    for (const auto& c : cases) {
        fixtures::MessageBoxCatcher boxes;
        // Moving is on, so a name that reached an unselected file would delete it. The reads below
        // show both files untouched.
        EXPECT_EQ(Pack(archive, {c.entry}, PK_PACK_MOVE_FILES), c.code) << c.entry;
        const std::vector<std::string> shown = boxes.Stop();
        if (c.code == E_NOT_SUPPORTED) {
            ASSERT_EQ(shown.size(), 1u) << c.entry;
            EXPECT_NE(shown[0].find("\"" + c.entry + "\" cannot be a song's name"), std::string::npos) << shown[0];
        }
        ExpectUntouched(archive, bytes, time, c.entry);
        EXPECT_EQ(fixtures::ReadFile(Src() + "x.mp3"), "not selected") << c.entry;
        EXPECT_EQ(fixtures::ReadFile(Src() + "sub" + kSep + "x.mp3"), "not selected either") << c.entry;
    }
}

TEST_F(ModifyExports, DeletingTellsLongNamesApartByTheirWholeName) {
    // Each name is 280 letters plus five more characters. Cut to 259, both give the same 259
    // letters.
    const std::string stem(280, 'n'), one = stem + "1.mp3", two = stem + "2.mp3";
    const std::string archive = Archive("plain.mp3", {{one, "1"}, {two, "2"}, {"keep.mp3", "K"}});
    const std::string bytes = fixtures::ReadFile(archive);
    {
        // The cut name both share cannot tell which is meant.
        fixtures::MessageBoxCatcher boxes;
        // A cut name that fits two songs is refused, rather than deleting one or both.
        EXPECT_EQ(Delete(archive, {stem.substr(0, 259)}), E_NOT_SUPPORTED);
        const std::vector<std::string> shown = boxes.Stop();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("which to delete is not clear"), std::string::npos) << shown[0];
    }
    ExpectUntouched(archive, bytes, fs::last_write_time(archive), "ambiguous");
    // The full name is unambiguous and removes only that song.
    ASSERT_EQ(Delete(archive, {one}), 0);
    EXPECT_EQ(Names(Read(archive)), (std::vector<std::string>{two, "keep.mp3"}));
}

TEST_F(ModifyExports, AWideNameThatDoesNotConvertExactlyIsRefused) {
    // The album a lone surrogate would turn into: U+FFFD in its name.
    const fs::path replaced = dir_.Path() / fs::path(u"alb\uFFFD.mp3");
    fixtures::Album album;
    album.songs = {{"a.mp3", "A"}, {"b.mp3", "B"}};
    const std::string bytes = fixtures::BuildArchive(album);
    { std::ofstream(replaced, std::ios::binary) << bytes; }
    ASSERT_TRUE(fs::exists(replaced));
    Song("c.mp3", "C");
    // Appends a terminating NUL. Applied twice, it gives the double-NUL ending of a name list.
    const auto wide = [](std::u16string text) {
        text.push_back(u'\0');
        return text;
    };
    // The path is built in UTF-16, so the lone high surrogate 0xD800 reaches the wide export
    // unconverted.
    std::u16string lone = dir_.Path().u16string() + static_cast<char16_t>(kSep) + u"alb";
    lone += static_cast<char16_t>(0xD800);
    lone += u".mp3";
    std::u16string packed = wide(lone), src = wide(fs::path(Src()).u16string()), songs = wide(wide(u"c.mp3")),
                   names = wide(wide(u"a.mp3"));
    fixtures::MessageBoxCatcher boxes;
    // A nonzero result is a refusal. The file checks below show that neither call touched the
    // replaced album or moved c.mp3.
    EXPECT_NE(plugin_.DeleteFilesW(reinterpret_cast<WcxChar*>(&packed[0]), reinterpret_cast<WcxChar*>(&names[0])), 0);
    EXPECT_NE(plugin_.PackFilesW(reinterpret_cast<WcxChar*>(&packed[0]), nullptr, reinterpret_cast<WcxChar*>(&src[0]),
                                 reinterpret_cast<WcxChar*>(&songs[0]), PK_PACK_MOVE_FILES),
              0);
    boxes.Stop();
    std::ifstream in(replaced, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == bytes);
    EXPECT_EQ(fixtures::ReadFile(Src() + "c.mp3"), "C");
}
// Two packs into one album at once, from two threads of the host: while one
// rebuilds the album the other is refused (and tried again, as a user would), or
// gets through after it; no song a pack reported as added is ever lost.
TEST_F(ModifyExports, TwoPacksAtOnceLoseNoSong) {
    plugin_.SetProcessDataProc(nullptr, nullptr);  // the recorded progress is one thread's
    // A 4 MiB song makes each rebuild of the album take long enough for the two packs to overlap.
    const std::string archive = Archive("plain.mp3", {{"a.mp3", fixtures::SongBytes(4 << 20, 1)}});
    std::vector<std::string> expected = {"a.mp3"};
    // The deadline bounds the retries, so a pack that never succeeds ends the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto packUntilDone = [&](const std::string& song) {
        int result;
        // Any nonzero result counts as refused and is tried again.
        do result = Pack(archive, {song});
        while (result != 0 && std::chrono::steady_clock::now() < deadline);
        return result;
    };
    for (int round = 0; round < 4; ++round) {
        const std::string first = "first" + std::to_string(round) + ".mp3";
        const std::string second = "second" + std::to_string(round) + ".mp3";
        // First songs are 4 MiB and second songs 1 MiB, each round with its own content.
        Song(first, fixtures::SongBytes(4 << 20, 10 + round));
        Song(second, fixtures::SongBytes(1 << 20, 20 + round));
        int firstResult = -1, secondResult = -1;
        std::thread one([&] { firstResult = packUntilDone(first); });
        std::thread two([&] { secondResult = packUntilDone(second); });
        one.join();
        two.join();
        EXPECT_EQ(firstResult, 0);
        EXPECT_EQ(secondResult, 0);
        expected.push_back(first);
        expected.push_back(second);
        std::vector<std::string> names = Names(Read(archive)), want = expected;
        // The order in which the two packs finish varies, so only the sets of names are compared.
        std::sort(names.begin(), names.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want) << "round " << round;
    }
}

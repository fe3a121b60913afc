// The one routine that takes a song out of an archive for the command-line tool
// and the extractor window, and the checks the window makes before it starts.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/extract_checks.h"
#include "engine/extract_song.h"
#include "engine/tunesheaf.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "tests/support/fixtures.h"

using namespace tunesheaf;

namespace {

class ExtractSongTest : public ::testing::Test {
protected:
    void SetUp() override {
        album_.songs = {{"01 Intro.mp3", fixtures::SongBytes(3 * kChunkSize + 100, 1)},
                        {"02 Rain.mp3", fixtures::SongBytes(kChunkSize / 2, 2)}};
        archive_ = dir_ / "album.mp3";
        fixtures::WriteFile(archive_, fixtures::BuildArchive(album_));
        out_ = dir_ / "out";
        std::filesystem::create_directory(out_);
    }

    TTunesheafExtractor Open() {
        TTunesheafExtractor reader(archive_);
        EXPECT_TRUE(reader.ReadArchive(false));
        return reader;
    }

    std::string Out(const std::string& name) const { return out_ + "/" + name; }

    fixtures::TempDir dir_;
    fixtures::Album album_;
    std::string archive_, out_;
};

TEST_F(ExtractSongTest, WritesTheSongWholeAndLeavesNoPartFile) {
    TTunesheafExtractor reader = Open();
    ASSERT_TRUE(ExtractSong(reader, 1, Out("rain.mp3")));
    ASSERT_TRUE(ExtractSong(reader, 0, Out("intro.mp3")));
    EXPECT_EQ(fixtures::ReadFile(Out("rain.mp3")), album_.songs[1].data);
    EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), album_.songs[0].data);
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"intro.mp3", "rain.mp3"}));
}

// A run is done only when every song it wrote is forced to the disk, once for the
// whole run: each song is synced after the last one is written, none in between,
// and a sync that fails at the end fails the run.
TEST_F(ExtractSongTest, ARunMakesEverySongDurableOnceAtTheEndAndALateSyncFailureFailsIt) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the last sync fails" : "every sync succeeds");
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        TTunesheafExtractor reader = Open();
        std::vector<std::string> synced;
        std::size_t written_before_first_sync = 0;
        platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
            if (call != platform::FsCall::Flush) return false;
            if (synced.empty()) written_before_first_sync = fixtures::FileNames(out_).size();
            synced.push_back(path);
            return failing && path == Out("rain.mp3");
        });
        TExtractionRun run(reader);
        bool done = run.Extract(0, Out("intro.mp3")) && run.Extract(1, Out("rain.mp3"));
        EXPECT_TRUE(done);
        try {
            run.Finish();
        } catch (const platform::FileError& error) {
            done = false;
            EXPECT_NE(std::string(error.what()).find(Out("rain.mp3")), std::string::npos) << error.what();
        }
        platform::SetFaultSource(nullptr);
        EXPECT_EQ(done, !failing) << "a run whose songs could not be synced reports success";
        EXPECT_EQ(synced, (std::vector<std::string>{Out("intro.mp3"), Out("rain.mp3")}));
        EXPECT_EQ(written_before_first_sync, 2u) << "a song was synced before the run had written them all";
        EXPECT_EQ(run.Written(), 2u);
        EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), album_.songs[0].data);
        EXPECT_EQ(fixtures::ReadFile(Out("rain.mp3")), album_.songs[1].data);
    }
}

// A song that fails (a full disk, say) ends the run with an error, and the songs
// put in place before it stay there: they must be as durable as a finished run's.
TEST_F(ExtractSongTest, ARunEndedByAFailingSongSyncsTheSongsAlreadyInPlace) {
    TTunesheafExtractor reader = Open();
    std::vector<std::string> synced;
    platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
        if (call == platform::FsCall::Flush) synced.push_back(path);
        return call == platform::FsCall::Write && path.find("rain") != std::string::npos;
    });
    TExtractionRun run(reader);
    EXPECT_TRUE(run.Extract(0, Out("intro.mp3")));
    EXPECT_THROW(run.Extract(1, Out("rain.mp3")), platform::FileError);
    platform::SetFaultSource(nullptr);
    EXPECT_EQ(synced, std::vector<std::string>{Out("intro.mp3")});
    EXPECT_EQ(fixtures::FileNames(out_), std::set<std::string>{"intro.mp3"});
}

TEST_F(ExtractSongTest, ACancelMidwayLeavesNeitherPartNorDamagedOlderFile) {
    fixtures::WriteFile(Out("intro.mp3"), "the older file");
    TTunesheafExtractor reader = Open();
    int reports = 0;
    reader.SetProgress([&](const std::string&, int) { return ++reports < 2; });  // cancel in the second chunk
    EXPECT_FALSE(ExtractSong(reader, 0, Out("intro.mp3")));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), "the older file");
    EXPECT_EQ(fixtures::FileNames(out_), std::set<std::string>{"intro.mp3"});
}

TEST_F(ExtractSongTest, AFailureThrowsAndLeavesNothing) {
    // The second song's data reaches past the end of a cut archive.
    const std::string whole = fixtures::ReadFile(archive_);
    fixtures::WriteFile(archive_, whole.substr(0, whole.size() - 10));
    TTunesheafExtractor reader = Open();
    EXPECT_THROW(ExtractSong(reader, 1, Out("rain.mp3")), std::exception);
    // A destination in a folder that does not exist cannot be made.
    EXPECT_THROW(ExtractSong(reader, 0, Out("missing/intro.mp3")), platform::FileError);
    EXPECT_TRUE(fixtures::FileNames(out_).empty());
}

// The song takes the place of an older file through a temporary name beside it;
// names that others hold, a link among them, are passed over and never written.
TEST_F(ExtractSongTest, PartNamesThatAreTakenAreLeftAlone) {
    const std::string victim = dir_ / "victim.txt";
    fixtures::WriteFile(victim, "not yours");
    fixtures::WriteFile(Out("intro.mp3"), "the older file");
    fixtures::WriteFile(Out("intro.mp3.part"), "someone else's");
#ifndef _WIN32
    std::filesystem::create_symlink(victim, Out("intro.mp3~1.part"));
#endif
    TTunesheafExtractor reader = Open();
    ASSERT_TRUE(ExtractSong(reader, 0, Out("intro.mp3")));
    EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), album_.songs[0].data);
    EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3.part")), "someone else's");
    EXPECT_EQ(fixtures::ReadFile(victim), "not yours");
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(Out("intro.mp3~1.part")));
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"intro.mp3", "intro.mp3.part", "intro.mp3~1.part"}));
#else
    EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"intro.mp3", "intro.mp3.part"}));
#endif
}

TEST_F(ExtractSongTest, TheSearchForAPartNameEndsWhenEveryNameIsTaken) {
    // As beside a song named after a device, where every name seems to exist.
    std::vector<std::string> offered;
    EXPECT_THROW(TakePartName(Out("intro.mp3"),
                              [&](const std::string& name) {
                                  offered.push_back(name);
                                  return false;
                              }),
                 platform::FileError);
    ASSERT_EQ(offered.size(), 101u);
    EXPECT_EQ(offered[0], Out("intro.mp3.part"));
    EXPECT_EQ(offered[1], Out("intro.mp3~1.part"));
    EXPECT_EQ(offered[100], Out("intro.mp3~100.part"));
}

// Where the system makes files without a name the song is written into one (a
// crash leaves nothing); where it cannot, into a part file. Both ways give the
// same songs, and a failure or a cancel leaves no temporary file behind.
TEST_F(ExtractSongTest, SongsComeWholeWithAndWithoutUnnamedFiles) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files where the system has them" : "no unnamed files");
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        fixtures::WriteFile(Out("rain.mp3"), "the older file");
        std::vector<std::string> created;
        platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
            if (call != platform::FsCall::Create) return false;
            created.push_back(platform::BaseName(path));
            // A failed unnamed file is one the file system does not make.
            return !unnamed && path.find(".part") == std::string::npos;
        });
        TTunesheafExtractor reader = Open();
        const bool whole = ExtractSong(reader, 0, Out("intro.mp3")) && ExtractSong(reader, 1, Out("rain.mp3"));
        int reports = 0;
        reader.SetProgress([&](const std::string&, int) { return ++reports < 2; });
        EXPECT_FALSE(ExtractSong(reader, 0, Out("cancelled.mp3")));
        EXPECT_THROW(ExtractSong(reader, 0, Out("missing/intro.mp3")), platform::FileError);
        platform::SetFaultSource(nullptr);
        EXPECT_TRUE(whole);
        EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), album_.songs[0].data);
        EXPECT_EQ(fixtures::ReadFile(Out("rain.mp3")), album_.songs[1].data);
        EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"intro.mp3", "rain.mp3"}));
        // Each song asks for an unnamed file (POSIX) and, without one, for a part
        // file; the last fails in its missing folder either way.
#ifdef _WIN32
        const std::vector<std::string> expected = {"intro.mp3.part", "rain.mp3.part", "cancelled.mp3.part",
                                                   "intro.mp3.part"};
#else
        const std::vector<std::string> expected =
            unnamed ? std::vector<std::string>{"intro.mp3", "rain.mp3", "cancelled.mp3", "intro.mp3", "intro.mp3.part"}
                    : std::vector<std::string>{"intro.mp3",     "intro.mp3.part", "rain.mp3",  "rain.mp3.part",
                                               "cancelled.mp3", "cancelled.mp3.part", "intro.mp3", "intro.mp3.part"};
#endif
        EXPECT_EQ(created, expected);
    }
}

// Without replace a song never takes the place of a file: not of one that came
// under its name while it was written (from another run into the folder), nor of
// a link leading nowhere, which a look before the run cannot see.
TEST_F(ExtractSongTest, WithoutReplaceNoFileIsReplacedNotEvenOneThatCameMeanwhile) {
    std::vector<bool> links = {false};
#ifndef _WIN32
    links.push_back(true);
#endif
    for (const bool unnamed : {true, false}) {
        for (const bool link : links) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed files" : "no unnamed files") + (link ? ", link" : ", file"));
            std::filesystem::remove_all(out_);
            std::filesystem::create_directory(out_);
            bool came = false;
            platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
                // At the song's first file, unnamed or part.
                if (call != platform::FsCall::Create || path.rfind(Out("intro.mp3"), 0) != 0) return false;
                if (!came) {
                    if (link)
                        std::filesystem::create_symlink(dir_ / "nowhere", Out("intro.mp3"));
                    else
                        fixtures::WriteFile(Out("intro.mp3"), "theirs");
                    came = true;
                }
                return !unnamed && path == Out("intro.mp3");
            });
            TTunesheafExtractor reader = Open();
            EXPECT_THROW(ExtractSong(reader, 0, Out("intro.mp3"), false), platform::FileError);
            EXPECT_TRUE(ExtractSong(reader, 1, Out("rain.mp3"), false)) << "a free name takes the song";
            platform::SetFaultSource(nullptr);
            EXPECT_TRUE(came);
            if (link)
                EXPECT_TRUE(std::filesystem::is_symlink(Out("intro.mp3")));
            else
                EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), "theirs");
            EXPECT_EQ(fixtures::ReadFile(Out("rain.mp3")), album_.songs[1].data);
            EXPECT_EQ(fixtures::FileNames(out_), (std::set<std::string>{"intro.mp3", "rain.mp3"}));
        }
    }
}

#ifndef _WIN32
// A song's name may fill a folder entry (255 bytes), or its folder nearly all of
// the longest path (4095 bytes), so that no ".part" fits after it: the temporary
// name is cut short, never inside a character, so the song still replaces an
// older file, and comes out at all where no unnamed file can be made. (Windows'
// paths end at 260 characters before such names could.)
TEST_F(ExtractSongTest, ASongOfTheLongestNameOrPathComesOutAndReplacesAnOlderFile) {
    std::string greek = "x";  // 1 + 125 two-byte letters + ".mp3": a cut at 250 bytes falls inside a letter
    for (int i = 0; i < 125; ++i) greek += "\xCE\xA9";
    // A folder that leaves a song of 13 bytes a path of 4091 bytes, and ".part" no room.
    std::string deep = out_;
    while (deep.size() + 201 < 4076) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(4077 - deep.size() - 1, 'e');
    const std::pair<std::string, std::string> cases[] = {{out_, std::string(251, 'a') + ".mp3"},
                                                         {out_, greek + ".mp3"},
                                                         {deep, "x\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9.mp3"}};
    for (const auto& [folder, name] : cases) {
        const std::string dest = folder + "/" + name;
        ASSERT_TRUE(name.size() == 255 || dest.size() == 4091) << dest.size();
        std::vector<std::string> offered;
        TakePartName(dest, [&](const std::string& offer) {
            offered.push_back(offer);
            return offered.size() == 2;
        });
        const std::string tails[] = {".part", "~1.part"};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string offer = platform::BaseName(offered.at(i));
            EXPECT_LE(offer.size(), 255u) << offer;
            EXPECT_LE(offered[i].size(), 4095u) << offer;
            const std::string kept = offer.substr(0, offer.size() - tails[i].size());
            EXPECT_EQ(offer.substr(kept.size()), tails[i]) << offer;
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << offer;
            EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << offer << " is cut inside a letter";
        }
        for (const bool unnamed : {true, false}) {
            for (const bool older : {false, true}) {
                SCOPED_TRACE(std::string(unnamed ? "unnamed files" : "no unnamed files") + ", " + name.substr(0, 3) +
                             (older ? ", over an older file" : ", a new file"));
                std::filesystem::remove_all(out_);
                std::filesystem::create_directories(folder);
                if (older) fixtures::WriteFile(dest, "the older file");
                // A failed unnamed file is one the file system does not make.
                platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
                    return !unnamed && call == platform::FsCall::Create && path == dest;
                });
                TTunesheafExtractor reader = Open();
                bool whole = false;
                EXPECT_NO_THROW(whole = ExtractSong(reader, 1, dest));
                platform::SetFaultSource(nullptr);
                EXPECT_TRUE(whole);
                EXPECT_EQ(fixtures::ReadFile(dest), album_.songs[1].data);
                EXPECT_EQ(fixtures::FileNames(folder), std::set<std::string>{name});
            }
        }
    }
}

// A part file passes over every name that is taken, as the unnamed file's link
// does: links among them, even one leading nowhere, which a look through it calls
// free (as it would the name of a part file another run into the folder held only
// a moment), and a folder.
TEST_F(ExtractSongTest, APartFilePassesOverEveryTakenName) {
    const std::string victim = dir_ / "victim.txt";
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "no unnamed files");
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        fixtures::WriteFile(victim, "not yours");
        fixtures::WriteFile(Out("intro.mp3"), "the older file");
        std::filesystem::create_symlink(dir_ / "nowhere", Out("intro.mp3.part"));
        std::filesystem::create_symlink(victim, Out("intro.mp3~1.part"));
        std::filesystem::create_directory(Out("intro.mp3~2.part"));
        platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
            return !unnamed && call == platform::FsCall::Create && path == Out("intro.mp3");
        });
        TTunesheafExtractor reader = Open();
        bool whole = false;
        EXPECT_NO_THROW(whole = ExtractSong(reader, 0, Out("intro.mp3")));
        platform::SetFaultSource(nullptr);
        EXPECT_TRUE(whole);
        EXPECT_EQ(fixtures::ReadFile(Out("intro.mp3")), album_.songs[0].data);
        EXPECT_EQ(fixtures::ReadFile(victim), "not yours");
        EXPECT_TRUE(std::filesystem::is_symlink(Out("intro.mp3.part")));
        EXPECT_TRUE(std::filesystem::is_symlink(Out("intro.mp3~1.part")));
        const std::set<std::string> names = {"intro.mp3", "intro.mp3.part", "intro.mp3~1.part", "intro.mp3~2.part"};
        EXPECT_EQ(fixtures::FileNames(out_), names);
    }
}

// Between making its temporary file and opening it again to write it, another
// user may put a link to some file of theirs or ours in its place: a rebuilt
// album may never write through it. (An extraction writes through the handle
// that made its file and opens none again.)
TEST_F(ExtractSongTest, ATemporaryFileSwappedForALinkIsNeverWrittenThrough) {
    const std::string victim = dir_ / "victim.txt";
    fixtures::WriteFile(victim, "not yours");
    const std::string album = fixtures::ReadFile(archive_);
    const std::string tail = ".$$$";
    int opens = 0;
    platform::SetFaultSource([&](platform::FsCall call, const std::string& path) {
        if (call == platform::FsCall::Create && path.size() > tail.size() &&
            path.compare(path.size() - tail.size(), tail.size(), tail) == 0 && ++opens == 2) {
            std::filesystem::remove(path);
            std::filesystem::create_symlink(victim, path);
        }
        return false;
    });
    fixtures::WriteFile(dir_ / "new.mp3", "new song");
    {
        TTunesheafCreator writer(archive_);
        try {  // refused by a result or by the error itself
            EXPECT_NE(writer.AddFiles({dir_ / "new.mp3"}, "", "", "W", 1), E_SUCCESS);
        } catch (const platform::FileError&) {
        }
    }
    platform::SetFaultSource(nullptr);
    EXPECT_EQ(opens, 2) << "the temporary file was not opened again";
    EXPECT_EQ(fixtures::ReadFile(victim), "not yours");
    EXPECT_TRUE(fixtures::ReadFile(archive_) == album);
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_FALSE(e.is_symlink()) << e.path() << " is left behind";
}
#endif

TEST(ExtractChecks, SpaceIsCountedInWholeClusters) {
    struct Case {
        std::int64_t size, cluster, expected;
    } cases[] = {{1, 4096, 4096}, {4096, 4096, 4096}, {4097, 4096, 8192}, {0, 4096, 0},
                 {-5, 4096, 0},   {4097, 0, 4097},     {4097, 512, 4608}};
    for (const Case& c : cases) EXPECT_EQ(SpaceOnDisk(c.size, c.cluster), c.expected) << c.size << " " << c.cluster;
    // Sums past 32 bits stay right.
    const std::vector<std::int32_t> sizes(3, 0x7FFFFFFF);
    EXPECT_EQ(RequiredSpace(sizes, 4096), 3 * std::int64_t{0x80000000});
    EXPECT_EQ(RequiredSpace({1, 4096, 4097, 0}, 4096), 4096 + 4096 + 8192);
}

TEST(ExtractChecks, TheSpaceMessageShowsBothFiguresInMegabytes) {
    EXPECT_EQ(NotEnoughSpaceText(5 * 1048576 + 1048576 / 4, 1048576 / 2, ","),
              "There's not enough space left on the destination drive!\r\n\r\n"
              "Required space: 5,25Mb\r\nAvailable space: 0,50Mb\r\n\r\n"
              "Delete or move some files, and try again.");
    EXPECT_EQ(Megabytes(std::int64_t{3} << 40, "."), "3145728.00");
    EXPECT_EQ(Megabytes(1048576 / 200, "."), "0.00");
}

TEST(ExtractChecks, TheOverwriteQuestionListsAtMostFiveNames) {
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "g.mp3"};
    const std::string head = "The following files already exist in the destination folder:\r\n\r\n";
    const std::string tail = "\r\n\r\nDo you want to overwrite them?";
    struct Case {
        std::set<std::string> existing;
        std::string list;
    } cases[] = {
        {{}, ""},
        {{"c.mp3"}, "c.mp3"},
        {{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}, "a.mp3\r\nb.mp3\r\nc.mp3\r\nd.mp3\r\ne.mp3"},
        {{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "g.mp3"},
         "a.mp3\r\nb.mp3\r\nc.mp3\r\nd.mp3\r\ne.mp3\r\n... and others ..."},
        {{"b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "g.mp3"},
         "b.mp3\r\nc.mp3\r\nd.mp3\r\ne.mp3\r\nf.mp3\r\n... and others ..."},
    };
    for (const Case& c : cases) {
        const std::string text =
            OverwriteQuestion(names, [&](const std::string& name) { return c.existing.count(name) > 0; });
        EXPECT_EQ(text, c.list.empty() ? "" : head + c.list + tail) << c.list;
    }
    // The scan ends at the sixth existing file.
    std::vector<std::string> asked;
    OverwriteQuestion(names, [&](const std::string& name) {
        asked.push_back(name);
        return true;
    });
    EXPECT_EQ(asked.size(), 6u);
}

TEST(ExtractChecks, ACaptionIsTheNameWithoutItsLastExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"01 Intro.mp3", "01 Intro"}, {"a.b.mp3", "a.b"}, {"noext", "noext"}, {"dir.x\\song", "dir.x\\song"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(SongCaption(c.first), c.second) << c.first;
}

TEST(FolderSpace, TheFolderAnswersForItsVolumeAndASourceCanStandIn) {
    fixtures::TempDir dir;
    const platform::FolderSpace space = platform::SpaceOfFolder(dir.Path().string());
    EXPECT_GT(space.available, 0);
    EXPECT_GT(space.clusterSize, 0);
    EXPECT_EQ(space.clusterSize & (space.clusterSize - 1), 0) << "a power of two";
    EXPECT_EQ(platform::SpaceOfFolder(dir / "missing").available, -1);

    auto previous = platform::SetFolderSpaceSource([](const std::string&) { return platform::FolderSpace{10, 4096}; });
    EXPECT_EQ(platform::SpaceOfFolder(dir.Path().string()).available, 10);
    platform::SetFolderSpaceSource(previous);
    EXPECT_GT(platform::SpaceOfFolder(dir.Path().string()).available, 10);
}

TEST(FileStamp, ChangesWhenTheFileIsRewrittenOrReplaced) {
    fixtures::TempDir dir;
    const std::string path = dir / "album.mp3", other = dir / "other.mp3";
    fixtures::WriteFile(path, "first");
    const platform::FileStamp first = platform::StampOf(path);
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(platform::StampOf(path), first);
    fixtures::WriteFile(path, "second");
    EXPECT_NE(platform::StampOf(path), first);
    // Same size, same time, another file.
    const platform::FileStamp second = platform::StampOf(path);
    fixtures::WriteFile(other, "SECOND");
    std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
    platform::ReplaceFileAtomically(other, path);
    EXPECT_NE(platform::StampOf(path), second);
    EXPECT_EQ(platform::StampOf(dir / "missing").size, -1);
}

}  // namespace

TEST_F(ExtractSongTest, NoPathLeadsASongOverTheArchiveBeingRead) {
    const std::string original = fixtures::ReadFile(archive_);
    std::vector<std::string> ways = {archive_, out_ + "/../album.mp3"};
    std::error_code error;
    std::filesystem::create_hard_link(archive_, Out("hard.mp3"), error);
    if (!error) ways.push_back(Out("hard.mp3"));
#ifndef _WIN32
    std::filesystem::create_symlink(archive_, Out("link.mp3"));
    ways.push_back(Out("link.mp3"));
#endif
    const std::set<std::string> before = fixtures::FileNames(out_);
    for (const std::string& dest : ways) {
        TTunesheafExtractor reader = Open();
        EXPECT_THROW(ExtractSong(reader, 1, dest), platform::FileError) << dest;
        reader.CurrentIndex = 1;
        EXPECT_THROW(reader.ExtractCurrent(dest), platform::FileError) << dest;
        EXPECT_TRUE(fixtures::ReadFile(archive_) == original) << dest;
        EXPECT_EQ(fixtures::FileNames(out_), before) << dest;
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "out"})) << dest;
    }
}

TEST_F(ExtractSongTest, ANameWindowsCannotCreateIsRefusedThereAndWrittenElsewhere) {
    for (const std::string name : {"CON.mp3", "aux", "x.mp3.", "y.mp3 ", "why?.mp3"}) {
        TTunesheafExtractor reader = Open();
#ifdef _WIN32
        EXPECT_THROW(ExtractSong(reader, 1, Out(name)), platform::FileError) << name;
        reader.CurrentIndex = 1;
        EXPECT_THROW(reader.ExtractCurrent(Out(name)), platform::FileError) << name;
        EXPECT_TRUE(fixtures::FileNames(out_).empty()) << name;
#else
        ASSERT_TRUE(ExtractSong(reader, 1, Out(name))) << name;
        EXPECT_EQ(fixtures::ReadFile(Out(name)), album_.songs[1].data) << name;
#endif
    }
}

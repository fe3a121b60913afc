// The songcrate tool run the way a user runs it: the built program in a process of
// its own on real files, judged by its exit status, its output and the files it
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/fs.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Album;
using fixtures::BuildArchive;
using fixtures::ProcessResult;
using fixtures::ReadFile;
using fixtures::WriteFile;
using nlohmann::json;
using Args = std::vector<std::string>;

// Names and typed texts as the system hands them to the tool: the ANSI code page
// on Windows (which archives hold), UTF-8 under the test's locale elsewhere.
#ifdef _WIN32
const std::string kCafe = "Caf\xE9.mp3";
const std::string kArtist = "Mot\xF6rhead";
// Appended to the copied tool's file name so that the copy can be started as a program on Windows.
const char* const kProgramSuffix = ".exe";
#else
const std::string kCafe = "Caf\xC3\xA9.mp3";
const std::string kArtist = "Mot\xC3\xB6rhead";
const char* const kProgramSuffix = "";
#endif

// Exit status for a command that was understood but refused or failed; ExpectRefusal and the
// retries of concurrent adds key on it.
constexpr int kFailed = 1;
// Exit status for a command line the tool does not accept, such as a missing argument, an unknown
// option or an unknown code page.
constexpr int kWrongUsage = 2;

// Each test gets a fresh temporary folder that holds a private copy of the tool under tool/, and
// all inputs and outputs are paths inside it. FileNames on that folder can therefore show
// everything a run left behind.
class Cli : public ::testing::Test {
protected:
    // A copy of the built tool in a folder of its own, so that no configuration
    // file lies beside it unless a test puts one there.
    Cli() {
        // The folder must exist before copy_file, which does not create missing parent folders.
        fs::create_directory(dir_.Path() / "tool");
        // ProgramBeside locates the built tool. The copy lets tests put songcrate.Ini beside it
        // without touching the build.
        fs::copy_file(fixtures::ProgramBeside("songcrate"), program_);
    }

    // Runs the tool and waits for it, with LC_ALL=C.UTF-8 so that texts outside ASCII reach it as
    // UTF-8 on systems other than Windows.
    ProcessResult Run(const Args& args) const {
        ProcessResult r = fixtures::Run(program_, args, {"LC_ALL=C.UTF-8"});
        // Windows writes text lines with CR LF.
        for (std::string* text : {&r.out, &r.err})
            text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
        return r;
    }

    // Joined as 8-bit text: names stay in the system's code page on every system.
    std::string Path(const std::string& name) const { return dir_.Path().string() + "/" + name; }

    // Creates the folder and any missing parents before returning its path. Callers use it as the
    // -C target, which must already exist, since extract refuses a missing folder.
    std::string Folder(const std::string& name) const {
        fs::create_directories(dir_.Path() / name);
        return Path(name);
    }

    // Writes each song into the test folder as a file named after its stored name, and returns the
    // paths in album order, ready to be passed to create. A name with a slash would need its
    // folder to exist first.
    std::vector<std::string> WriteSongs(const Album& album) const {
        std::vector<std::string> paths;
        for (const fixtures::Song& song : album.songs) {
            paths.push_back(Path(song.name));
            WriteFile(paths.back(), song.data);
        }
        return paths;
    }

    // The archive is built by the fixtures, not by the tool, so tests of list, info, extract, add
    // and remove start from known bytes.
    std::string WriteArchive(const std::string& name, const Album& album) const {
        WriteFile(Path(name), BuildArchive(album));
        return Path(name);
    }


    // Declared before program_ so that it exists when program_'s initializer calls Path.
    fixtures::TempDir dir_;
    // Members are initialized in declaration order, so this path is built after dir_ and before
    // the constructor body copies the tool there.
    const std::string program_ = Path(std::string("tool/songcrate") + kProgramSuffix);
};

// Refused or failed: status 1 and one line on standard error that names the file.
void ExpectRefusal(const ProcessResult& r, const std::string& file) {
    EXPECT_EQ(r.exitCode, kFailed) << r.out << r.err;
    // Counting newlines demands exactly one line on standard error; a second line, such as a usage
    // text, fails the check.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // file may be any text; several tests pass a phrase of the message instead of a path.
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
}

// Artist and album keep Album's defaults. The default comment is the wrapper that remove is
// expected to keep from the worked example, while the add tests pass the tool's own
// "Nobody[][]0.9839".
Album WithSongs(std::vector<fixtures::Song> songs, const std::string& comment = "You[][]0.1337") {
    Album album;
    album.comment = comment;
    album.songs = std::move(songs);
    return album;
}

// The tool's output must equal BuildArchive of the same album byte for byte, so the command line
// carries every field the worked example holds: artist, album, wrapper and wrapper id, with the
// songs in their order.
TEST_F(Cli, CreateWritesTheWorkedExampleByteForByte) {
    const Album album = fixtures::WorkedExample();
    const std::vector<std::string> songs = WriteSongs(album);
    const ProcessResult r = Run({"create", Path("album.mp3"), songs[0], songs[1], "--artist", "Night Trio", "--album",
                                 "Blue Hours", "--wrapper", "You", "--wrapper-id", "1337"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // EXPECT_TRUE on == keeps gtest from printing megabytes of song data when the archives differ.
    EXPECT_TRUE(ReadFile(Path("album.mp3")) == BuildArchive(album));
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, CreateTakesTheWrapperFromTheToolsOwnConfigurationFile) {
    struct Case {
        const char* ini;  // null: no configuration file
        const char* wrapper;
        int id;
    };
    // The case without a file runs first, because the file written for the second case is never
    // removed. Without any file the tool falls back to the wrapper Nobody with ID 9839.
    for (const Case& c : {Case{nullptr, "Nobody", 9839}, Case{"[Songcrate]\nWrapper=Ada\nWrapperID=42\n", "Ada", 42}}) {
        SCOPED_TRACE(c.wrapper);
        std::error_code ec;
        // create refuses an existing archive, so the previous case's album is removed first. The
        // error_code form lets the first pass go on when there is nothing to remove.
        fs::remove(Path("album.mp3"), ec);
        if (c.ini) WriteFile(Path("tool/songcrate.Ini"), c.ini);
        WriteFile(Path("a.mp3"), fixtures::SongBytes(1000, 3));
        ASSERT_EQ(Run({"create", Path("album.mp3"), Path("a.mp3"), "--artist", "X", "--album", "Y"}).exitCode, 0);
        // info's JSON reports the wrapper and wrapper_id, the two fields that the configuration
        // file sets.
        const json info = json::parse(Run({"info", "--json", Path("album.mp3")}).out);
        EXPECT_EQ(info["wrapper"], c.wrapper);
        EXPECT_EQ(info["wrapper_id"], c.id);
    }
}

TEST_F(Cli, CreateRefusesAnArchiveThatExists) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    WriteFile(Path("new.mp3"), "new");
    const ProcessResult r = Run({"create", archive, Path("new.mp3"), "--artist", "A", "--album", "B"});
    ExpectRefusal(r, archive);
    // The refusal points the user to the add command instead.
    EXPECT_NE(r.err.find("songcrate add"), std::string::npos);
    // The existing archive is left byte for byte as it was.
    EXPECT_TRUE(ReadFile(archive) == BuildArchive(fixtures::WorkedExample()));
}

TEST_F(Cli, InfoAndListPrintTheAlbumAsJson) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    const ProcessResult r = Run({"info", archive, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json info = json::parse(r.out);
    // Exactly five keys: album, artist, wrapper, wrapper_id and songs. Any further key fails the
    // size check.
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info["album"], "Blue Hours");
    EXPECT_EQ(info["artist"], "Night Trio");
    EXPECT_EQ(info["wrapper"], "You");
    EXPECT_EQ(info["wrapper_id"], 1337);
    // The offsets chain: the first song starts at 2339 and ends at 2339 + 4123456 = 4125795, which
    // is where the second song starts.
    const json expected = json::parse(R"([{"name": "01 Intro.mp3", "size": 4123456, "offset": 2339},
                                          {"name": "02 Rain.mp3", "size": 3000000, "offset": 4125795}])");
    EXPECT_EQ(info["songs"], expected);
    // list --json prints only the songs array. Here the option comes before the archive, and both
    // orders are accepted.
    EXPECT_EQ(json::parse(Run({"list", "--json", archive}).out), expected);
}

TEST_F(Cli, InfoAndListPrintTheAlbumAsText) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    // Plain list prints one stored name per line and nothing else.
    EXPECT_EQ(Run({"list", archive}).out, "01 Intro.mp3\n02 Rain.mp3\n");
    const std::string info = Run({"info", archive}).out;
    // Each song line shows the size, the offset and the name; the spacing checked here pins the
    // column widths.
    for (const char* part : {"Blue Hours", "Night Trio", "You (ID 1337)", "4123456         2339  01 Intro.mp3",
                             "3000000      4125795  02 Rain.mp3"})
        EXPECT_NE(info.find(part), std::string::npos) << part << " in\n" << info;
}

TEST_F(Cli, AddAppendsNewSongsAndReplacesSongsOfTheSameName) {
    const Album old = fixtures::WorkedExample();
    const std::string archive = WriteArchive("album.mp3", old);
    const fixtures::Song dawn{"03 Dawn.mp3", fixtures::SongBytes(70000, 4)};
    // Differs from the stored "02 Rain.mp3" only in case, so add treats it as the same song.
    const fixtures::Song rain{"02 RAIN.mp3", fixtures::SongBytes(5000, 5)};
    fs::create_directories(dir_.Path() / "new");
    WriteFile(Path("new/" + dawn.name), dawn.data);
    WriteFile(Path("new/" + rain.name), rain.data);
    const ProcessResult r = Run({"add", archive, Path("new/" + dawn.name), Path("new/" + rain.name)});
    // The expected layout: the replaced song leaves its place, and the new songs follow the kept
    // one in command-line order, the replacement under its new spelling.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Album and artist stay; the wrapper is the tool's, as when the packer adds songs.
    EXPECT_TRUE(ReadFile(archive) == BuildArchive(WithSongs({old.songs[0], dawn, rain}, "Nobody[][]0.9839")));
}

TEST_F(Cli, AddNeedsAnExistingAlbumArchive) {
    WriteFile(Path("song.mp3"), "song");
    // add never creates an archive, so a missing album is refused and stays missing.
    ExpectRefusal(Run({"add", Path("missing.mp3"), Path("song.mp3")}), Path("missing.mp3"));
    EXPECT_FALSE(fs::exists(Path("missing.mp3")));
}

TEST_F(Cli, RemoveDropsTheNamedSongsWhateverTheirCase) {
    const Album old = fixtures::WorkedExample();
    const std::string archive = WriteArchive("album.mp3", old);
    // Names are matched without regard to case.
    ASSERT_EQ(Run({"remove", archive, "01 INTRO.MP3"}).exitCode, 0);
    EXPECT_TRUE(ReadFile(archive) == BuildArchive(WithSongs({old.songs[1]})));
    ASSERT_EQ(Run({"remove", archive, "02 Rain.mp3"}).exitCode, 0);
    // With every song gone, the archive is what BuildArchive gives for no songs: 1337 bytes here.
    EXPECT_EQ(ReadFile(archive), BuildArchive(WithSongs({})));
    EXPECT_EQ(fs::file_size(archive), 1337u);
}

TEST_F(Cli, RemoveRefusesANameTheArchiveDoesNotHold) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    // One unknown name refuses the whole command, so the known 01 Intro is not removed either.
    ExpectRefusal(Run({"remove", archive, "01 Intro.mp3", "09 Nothing.mp3"}), archive);
    EXPECT_TRUE(ReadFile(archive) == BuildArchive(fixtures::WorkedExample()));
}

TEST_F(Cli, ExtractWritesTheSongsIntoTheFolder) {
    const Album album = fixtures::WorkedExample();
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string all = Folder("all"), one = Folder("one");
    // Without any names, every song is extracted.
    ASSERT_EQ(Run({"extract", archive, "-C", all}).exitCode, 0);
    ASSERT_EQ(fixtures::FileNames(all), (std::set<std::string>{"01 Intro.mp3", "02 Rain.mp3"}));
    for (const fixtures::Song& song : album.songs) EXPECT_TRUE(ReadFile(all + "/" + song.name) == song.data);

    // Names select songs without regard to case, but the file takes the stored spelling.
    ASSERT_EQ(Run({"extract", archive, "-C", one, "02 rain.mp3"}).exitCode, 0);
    ASSERT_EQ(fixtures::FileNames(one), (std::set<std::string>{"02 Rain.mp3"}));
    EXPECT_TRUE(ReadFile(one + "/02 Rain.mp3") == album.songs[1].data);
    // An unknown song name is blamed on the archive, and a missing folder on the folder, so -C
    // does not create it.
    ExpectRefusal(Run({"extract", archive, "-C", one, "09 Nothing.mp3"}), archive);
    ExpectRefusal(Run({"extract", archive, "-C", Path("no-such-folder")}), Path("no-such-folder"));
}

TEST_F(Cli, ExtractReplacesExistingFilesOnlyWithOverwrite) {
    const Album album = fixtures::WorkedExample();
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string out = Folder("out");
    WriteFile(out + "/02 Rain.mp3", "mine");

    // The refusal names the song whose file already exists.
    ExpectRefusal(Run({"extract", archive, "-C", out}), "02 Rain.mp3");
    // Checked before anything is written: not even the first song came out.
    EXPECT_EQ(fixtures::FileNames(out), std::set<std::string>{"02 Rain.mp3"});
    EXPECT_EQ(ReadFile(out + "/02 Rain.mp3"), "mine");

    ASSERT_EQ(Run({"extract", archive, "-C", out, "--overwrite"}).exitCode, 0);
    EXPECT_EQ(fixtures::FileNames(out), (std::set<std::string>{"01 Intro.mp3", "02 Rain.mp3"}));
    EXPECT_TRUE(ReadFile(out + "/02 Rain.mp3") == album.songs[1].data);
}

#ifndef _WIN32
// Nor is a link leading nowhere replaced without --overwrite, though the look
// before the run cannot see it: the song that would replace it fails instead.
TEST_F(Cli, ExtractReplacesALinkLeadingNowhereOnlyWithOverwrite) {
    const Album album = fixtures::WorkedExample();
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string out = Folder("out");
    fs::create_symlink(Path("nowhere"), out + "/02 Rain.mp3");

    // The look before the run lets it start, so 01 Intro is written before 02 Rain fails on the
    // link.
    ExpectRefusal(Run({"extract", archive, "-C", out}), "02 Rain.mp3");
    // The link itself is kept; it is neither written through nor removed.
    EXPECT_TRUE(fs::is_symlink(out + "/02 Rain.mp3"));
    EXPECT_EQ(fixtures::FileNames(out), (std::set<std::string>{"01 Intro.mp3", "02 Rain.mp3"}));

    ASSERT_EQ(Run({"extract", archive, "-C", out, "--overwrite"}).exitCode, 0);
    // With --overwrite the link is replaced by a regular file rather than followed to "nowhere".
    EXPECT_FALSE(fs::is_symlink(out + "/02 Rain.mp3"));
    EXPECT_TRUE(ReadFile(out + "/02 Rain.mp3") == album.songs[1].data);
}
#endif

TEST_F(Cli, ExtractKeepsEveryStoredNameInsideTheFolder) {
    // The expected names show each stored name cut down to its last part, with both slash and
    // backslash counted as separators; "..", which has no usable part, becomes "_".
    const Album album = WithSongs({{"../up.mp3", "1"},
                                   {"sub/dir/deep.mp3", "22"},
                                   {"C:\\Windows\\win.mp3", "333"},
                                   {"..", "4444"},
                                   {"/abs.mp3", "55555"}});
    const std::string archive = WriteArchive("album.mp3", album);
    // inner sits inside outer, so a name that climbed one level up would show in outer.
    const std::string outer = Folder("outer"), inner = Folder("outer/inner");
    const ProcessResult r = Run({"extract", archive, "-C", inner});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fixtures::FileNames(inner), (std::set<std::string>{"_", "abs.mp3", "deep.mp3", "up.mp3", "win.mp3"}));
    // outer holding only inner shows that "../up.mp3" stayed inside.
    EXPECT_EQ(fixtures::FileNames(outer), std::set<std::string>{"inner"});
    EXPECT_EQ(ReadFile(inner + "/up.mp3"), "1");
    EXPECT_EQ(ReadFile(inner + "/_"), "4444");
    // list shows the names as stored.
    EXPECT_EQ(Run({"list", archive}).out, "../up.mp3\nsub/dir/deep.mp3\nC:\\Windows\\win.mp3\n..\n/abs.mp3\n");
}

#ifndef _WIN32
// The kernel answers every read of the process's own memory at address 0 with
// EIO: the tool says the file could not be read, never that it is no album.
TEST_F(Cli, AFileThatCannotBeReadIsReportedAsAReadError) {
    const std::string unreadable = "/proc/self/mem";
    const std::string out = Folder("out");
    // Each command that only reads an archive; extract needs an existing folder to write into.
    for (const Args& command : {Args{"list"}, Args{"info"}, Args{"verify"}, Args{"extract", "-C", out}}) {
        SCOPED_TRACE(command[0]);
        Args args = command;
        // The archive goes right after the command word, before any options.
        args.insert(args.begin() + 1, unreadable);
        const ProcessResult r = Run(args);
        ExpectRefusal(r, unreadable);
        EXPECT_NE(r.err.find("could not be read"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("not an album archive"), std::string::npos) << r.err;
    }
}
#endif

TEST_F(Cli, EveryCommandRefusesWhatIsNotAnAlbumArchive) {
    // The valid worked example, whose prefixes serve as cut files.
    const std::string good = BuildArchive(fixtures::WorkedExample());
    struct Input {
        const char* name;
        const char* content;  // null: no such file
        std::size_t length;
    };
    // The inputs are a file that does not exist, 22 bytes of text without a tag, and the worked
    // example cut after 1000 and after 2000 bytes, both short of 2339, where its first song's data
    // begins.
    const Input inputs[] = {{"missing.mp3", nullptr, 0},
                            {"plain.mp3", "just some text, no tag", 22},
                            {"cut-in-tag.mp3", good.data(), 1000},
                            {"cut-in-records.mp3", good.data(), 2000}};
    WriteFile(Path("song.mp3"), "song");
    const std::string out = Folder("out");
    for (const Input& input : inputs) {
        const std::string archive = Path(input.name);
        // Written once per input; every command that follows must leave it unchanged.
        if (input.content) WriteFile(archive, std::string(input.content, input.length));
        // Every command, whether it only reads or rewrites the archive, runs against each input.
        for (const Args& command : {Args{"list"}, Args{"info"}, Args{"info", "--json"}, Args{"verify"},
                                    Args{"extract", "-C", out}, Args{"add", Path("song.mp3")},
                                    Args{"remove", "01 Intro.mp3"}}) {
            SCOPED_TRACE(std::string(input.name) + " " + command[0]);
            Args args = command;
            args.insert(args.begin() + 1, archive);
            ExpectRefusal(Run(args), archive);
            if (input.content) {
                // Even add and remove leave a bad file's bytes as they were.
                EXPECT_EQ(ReadFile(archive), std::string(input.content, input.length));
            }
            // The missing file is never created, not even by add or remove.
            EXPECT_EQ(fs::exists(archive), input.content != nullptr);
        }
    }
    // extract wrote nothing for any of the inputs.
    EXPECT_TRUE(fixtures::FileNames(out).empty());
    // A folder with an archive's name is refused as well.
    ExpectRefusal(Run({"list", Folder("a-folder.mp3")}), Path("a-folder.mp3"));
}

TEST_F(Cli, TruncatedSongDataIsFoundAndNeverExtractedInPart) {
    const Album album = fixtures::WorkedExample();
    const std::string archive = Path("album.mp3");
    // Cut at 5000000 bytes: the first song ends at 4125795 and is whole, while the second, which
    // runs to 7125795, is not.
    const std::string cut = BuildArchive(album).substr(0, 5000000);
    WriteFile(archive, cut);
    // list needs only the tag and the records, which lie whole in the cut file, so it succeeds.
    EXPECT_EQ(Run({"list", archive}).exitCode, 0);

    const ProcessResult verify = Run({"verify", archive});
    ExpectRefusal(verify, archive);
    EXPECT_NE(verify.out.find("song 2 \"02 Rain.mp3\": its data (bytes 4125795 to 7125795) lies outside the file "
                              "of 5000000 bytes"),
              std::string::npos)
        << verify.out;

    const std::string out = Folder("out");
    ExpectRefusal(Run({"extract", archive, "-C", out}), archive);
    // extract writes the whole first song, then refuses the second without leaving part of it.
    EXPECT_EQ(fixtures::FileNames(out), std::set<std::string>{"01 Intro.mp3"});
    EXPECT_TRUE(ReadFile(out + "/01 Intro.mp3") == album.songs[0].data);

    WriteFile(Path("song.mp3"), "song");
    // add fails with status 1 on the damaged archive as well.
    EXPECT_EQ(Run({"add", archive, Path("song.mp3")}).exitCode, kFailed);
    EXPECT_TRUE(ReadFile(archive) == cut);
    // Nothing is left beside the archive, such as a partly built new album.
    EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "out", "song.mp3", "tool"}));
}

TEST_F(Cli, VerifyReportsGapsOverlapsAndBytesAfterTheLastSong) {
    struct Case {
        const char* what;
        std::string records;  // two songs of 100 and 200 bytes unless the record says otherwise
        std::size_t dataBytes;
        const char* report;  // null: the layout is sound
    };
    // The first song's record, shared by most cases. With the head it places a's data at 2339,
    // right after the records, as the "outside" case's file of 2339 + 300 = 2639 bytes shows.
    const std::string first = fixtures::Record("0.01[][]0.2339[][]a.mp3");
    // With a at 2339 to 2439: b at 2449 leaves a 10-byte gap (100 + 10 + 200 = 310 data bytes),
    // and b at 2429 overlaps by 10 (290 bytes). 307 bytes leave 7 after b ends at 2739. In
    // "outside", b's record claims bytes up to 2739, where only 200 follow it.
    const Case cases[] = {
        {"sound", first + fixtures::Record("0.02[][]0.2439[][]b.mp3"), 300, nullptr},
        {"gap", first + fixtures::Record("0.02[][]0.2449[][]b.mp3"), 310,
         "song 2 \"b.mp3\": starts at 2449, leaving a gap of 10 bytes after the previous song"},
        {"overlap", first + fixtures::Record("0.02[][]0.2429[][]b.mp3"), 290,
         "song 2 \"b.mp3\": starts at 2429, overlapping the previous song by 10 bytes"},
        {"after the records", fixtures::Record("0.01[][]0.2340[][]a.mp3") + fixtures::Record("0.02[][]0.2440[][]b.mp3"),
         301, "song 1 \"a.mp3\": starts at 2340, leaving a gap of 1 bytes after the song records"},
        {"trailing bytes", first + fixtures::Record("0.02[][]0.2439[][]b.mp3"), 307,
         "7 bytes follow the end of the last song"},
        {"outside", first + fixtures::Record("0.03[][]0.2439[][]b.mp3"), 300,
         "song 2 \"b.mp3\": its data (bytes 2439 to 2739) lies outside the file of 2639 bytes"},
    };
    // The tag holds a marker, album, artist and comment frames, followed by the song count 2. It
    // is built from fixture parts so that the records after it can be written by hand.
    const std::string head = fixtures::TagWithFrames(fixtures::MarkerFrame() + fixtures::PrefixedFrame("TALB", "A") +
                                                     fixtures::PrefixedFrame("TPE1", "B") +
                                                     fixtures::PrefixedFrame("COMM", "You[][]0.1337")) +
                             fixtures::CountField("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = Path("album.mp3");
        WriteFile(archive, head + c.records + std::string(c.dataBytes, 'x'));
        const ProcessResult r = Run({"verify", archive});
        // A sound layout passes with status 0; nothing in its output is checked.
        if (!c.report) {
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            continue;
        }
        ExpectRefusal(r, archive);
        // The layout report goes to standard output, while ExpectRefusal takes the single error
        // line.
        EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
    }
}

TEST_F(Cli, AFolderThatCannotBeWrittenFailsWithoutLeavingFiles) {
    // Not even the superuser can create files in /proc.
#ifdef _WIN32
    const std::string unwritable = "Z:\\proc";
#else
    const std::string unwritable = "/proc";
#endif
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    WriteFile(Path("song.mp3"), "song");
    // The separator follows the path's first character: "/" for /proc, a backslash for the Windows
    // drive path.
    const std::string target = unwritable + (unwritable[0] == '/' ? "/" : "\\") + "sgc-album.mp3";
    // create into an unwritable folder is refused, and the message names the target.
    ExpectRefusal(Run({"create", target, Path("song.mp3"), "--artist", "A", "--album", "B"}), target);
    ExpectRefusal(Run({"extract", archive, "-C", unwritable}), unwritable);
    // No partial archive is left there.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Cli, WrongUsageExitsWithTwo) {
    WriteFile(Path("song.mp3"), "song");
    const std::string song = Path("song.mp3"), archive = Path("album.mp3");
    // In order: no arguments, an unknown command, list without an archive, create without --album,
    // create without songs, a wrapper without an id and an id without a wrapper, a negative id, a
    // non-number, and 4294967296, which is 2^32, one past the largest unsigned 32-bit value; then
    // add without songs and an unknown option.
    const Args cases[] = {
        {},
        {"pack", archive},
        {"list"},
        {"create", archive, song, "--artist", "A"},
        {"create", archive, "--artist", "A", "--album", "B"},
        {"create", archive, song, "--artist", "A", "--album", "B", "--wrapper", "You"},
        {"create", archive, song, "--artist", "A", "--album", "B", "--wrapper-id", "5"},
        {"create", archive, song, "--artist", "A", "--album", "B", "--wrapper", "You", "--wrapper-id", "-1"},
        {"create", archive, song, "--artist", "A", "--album", "B", "--wrapper", "You", "--wrapper-id", "many"},
        {"create", archive, song, "--artist", "A", "--album", "B", "--wrapper", "You", "--wrapper-id", "4294967296"},
        {"add", archive},
        {"list", archive, "--xml"},
    };
    for (const Args& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, kWrongUsage) << r.err;
        // Some message must appear on standard error, though ExpectRefusal's one-line rule does
        // not apply to usage errors.
        EXPECT_NE(r.err, "");
    }
    // None of these runs created the archive.
    EXPECT_FALSE(fs::exists(archive));
    // --help is not wrong usage: it exits with 0 and prints text on standard output that names the
    // commands.
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("extract"), std::string::npos);
}

TEST_F(Cli, QuietLeavesNothingOnEitherStream) {
    WriteFile(Path("song.mp3"), fixtures::SongBytes(100000, 6));
    const ProcessResult loud = Run({"create", Path("a.mp3"), Path("song.mp3"), "--artist", "A", "--album", "B"});
    EXPECT_EQ(loud.exitCode, 0);
    // The summary names the archive and the count, with "song" in the singular for one.
    EXPECT_EQ(loud.out, "Created " + Path("a.mp3") + " with 1 song.\n");
    EXPECT_EQ(loud.err, "");  // no progress bar when standard error is not a terminal
    const ProcessResult quiet =
        Run({"create", "--quiet", Path("b.mp3"), Path("song.mp3"), "--artist", "A", "--album", "B"});
    EXPECT_EQ(quiet.exitCode, 0);
    // --quiet after the command word silences both streams.
    EXPECT_EQ(quiet.out + quiet.err, "");
    // The short -q silences verify's report too.
    EXPECT_EQ(Run({"verify", "-q", Path("b.mp3")}).out, "");
}

TEST_F(Cli, NamesAndTextsTravelInTheArchivesCodePage) {
    const std::string data = fixtures::SongBytes(1234, 7);
    WriteFile(Path(kCafe), data);
    const std::string archive = Path("album.mp3");
    // The name and the artist are given in the system's encoding, as kCafe and kArtist hold them.
    ASSERT_EQ(Run({"create", archive, Path(kCafe), "--artist", kArtist, "--album", "Blue"}).exitCode, 0);
    const std::string bytes = ReadFile(archive);
    // The same archive bytes are expected on both systems, whatever kCafe holds there.
    EXPECT_NE(bytes.find("Caf\xE9.mp3"), std::string::npos);
    // The archive stores the artist after a fixed prefix.
    EXPECT_NE(bytes.find("Tunesheaf - Mot\xF6rhead"), std::string::npos);

    const json info = json::parse(Run({"info", "--json", archive}).out);  // JSON is UTF-8 on every system
    EXPECT_EQ(info["artist"], "Mot\xC3\xB6rhead");
    EXPECT_EQ(info["songs"][0]["name"], "Caf\xC3\xA9.mp3");
    // Plain-text output converts back to the system's encoding and gives kCafe again.
    EXPECT_EQ(Run({"list", archive}).out, kCafe + "\n");

    const std::string out = Folder("out");
    ASSERT_EQ(Run({"extract", archive, "-C", out}).exitCode, 0);
    // The extracted file takes the system's spelling of the name.
    EXPECT_EQ(ReadFile(out + "/" + kCafe), data);
    // remove accepts the name in the system's encoding too.
    ASSERT_EQ(Run({"remove", archive, kCafe}).exitCode, 0);
    EXPECT_EQ(Run({"list", archive}).out, "");
}

#ifndef _WIN32
TEST_F(Cli, WhatTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten) {
    const std::string japanese = Path("\xE6\x97\xA5\xE6\x9C\xAC.mp3");
    WriteFile(japanese, "song");
    WriteFile(Path("ok.mp3"), "ok");
    const std::string archive = Path("album.mp3");
    // Checked before anything is written: the valid ok.mp3, given first, does not leave a partial
    // archive.
    ExpectRefusal(Run({"create", archive, Path("ok.mp3"), japanese, "--artist", "A", "--album", "B"}), japanese);
    EXPECT_FALSE(fs::exists(archive));
    // Texts given for the album's fields are checked the same way; the message quotes the artist
    // and names the code page.
    const ProcessResult artist = Run({"create", archive, Path("ok.mp3"), "--artist", "\xE6\x97\xA5", "--album", "B"});
    ExpectRefusal(artist, archive);
    EXPECT_NE(
        artist.err.find("cannot store the artist: \"\xE6\x97\xA5\" holds characters that WINDOWS-1252 cannot hold"),
        std::string::npos)
        << artist.err;
    EXPECT_FALSE(fs::exists(archive));

    const std::string existing = WriteArchive("existing.mp3", fixtures::WorkedExample());
    // add refuses too and leaves the existing archive byte for byte as it was.
    ExpectRefusal(Run({"add", existing, Path("ok.mp3"), japanese}), japanese);
    EXPECT_TRUE(ReadFile(existing) == BuildArchive(fixtures::WorkedExample()));
    // No temporary file is left beside the archive.
    EXPECT_EQ(fixtures::FileNames(dir_.Path()),
              (std::set<std::string>{"existing.mp3", "ok.mp3", "tool", "\xE6\x97\xA5\xE6\x9C\xAC.mp3"}));
}

TEST_F(Cli, CodepageChoosesAnotherCodePage) {
    const std::string omega = "\xCE\xA9mega.mp3";  // Greek capital omega, 0xD9 in ISO-8859-7
    WriteFile(Path(omega), "song");
    const std::string archive = Path("album.mp3");
    // --codepage goes before the command here and after the archive below; both positions are
    // accepted.
    ASSERT_EQ(
        Run({"--codepage", "ISO-8859-7", "create", archive, Path(omega), "--artist", "A", "--album", "B"}).exitCode, 0);
    EXPECT_NE(ReadFile(archive).find("\xD9mega.mp3"), std::string::npos);
    EXPECT_EQ(Run({"list", archive, "--codepage", "ISO-8859-7"}).out, omega + "\n");
    EXPECT_EQ(Run({"list", archive}).out, "\xC3\x99mega.mp3\n");  // the same byte read as Windows-1252
    const ProcessResult unknown = Run({"list", archive, "--codepage", "NO-SUCH-PAGE"});
    // An unknown code page is wrong usage, and the message names it.
    EXPECT_EQ(unknown.exitCode, kWrongUsage);
    EXPECT_NE(unknown.err.find("NO-SUCH-PAGE"), std::string::npos) << unknown.err;
}


TEST_F(Cli, OnlyCodePagesOfOneByteOverAsciiAreTaken) {
    WriteFile(Path("a.mp3"), "a");
    const std::string archive = Path("album.mp3");
    // These are refused: pages that are not one byte per character, and names with suffixes such
    // as //TRANSLIT or //IGNORE. Each gives status 2, names the page and writes nothing.
    for (const char* page : {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "UTF-8", "SHIFT_JIS", "GBK", "EUC-JP",
                             "WINDOWS-1252//TRANSLIT", "ASCII//TRANSLIT", "ISO-8859-1//TRANSLIT//IGNORE"}) {
        const ProcessResult r =
            Run({"--codepage", page, "create", archive, Path("a.mp3"), "--artist", "A", "--album", "B"});
        EXPECT_EQ(r.exitCode, kWrongUsage) << page << r.err;
        EXPECT_NE(r.err.find(page), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(archive)) << page;
    }
    // Accepted single-byte pages round-trip an ASCII name. The archive is removed after each pass,
    // since create refuses an existing file.
    for (const char* page : {"ISO-8859-7", "CP1251", "WINDOWS-1250", "KOI8-R", "ISO-8859-1"}) {
        EXPECT_EQ(Run({"--codepage", page, "create", archive, Path("a.mp3"), "--artist", "A", "--album", "B"}).exitCode,
                  0) << page;
        EXPECT_EQ(Run({"--codepage", page, "list", archive}).out, "a.mp3\n") << page;
        fs::remove(archive);
    }
}

#endif

#ifndef _WIN32
TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    // A small album, so that the failure comes from the write itself, not from the size of the
    // output.
    const std::string archive = WriteArchive("album.mp3", WithSongs({{"a.mp3", "1"}, {"b.mp3", "22"}}));
    for (const Args& command : {Args{"list"}, Args{"list", "--json"}, Args{"info"}, Args{"info", "--json"},
                                Args{"verify"}}) {
        // The shell line reads exec "$0" list "$1" >/dev/full, where $0 is the program and $1 the
        // archive, both passed after the -c string, so no word needs quoting inside the line.
        std::string line = "exec \"$0\"";
        for (const std::string& word : command) line += " " + word;
        line += " \"$1\" >/dev/full";
        SCOPED_TRACE(line);
        // The tool's standard output is /dev/full, where writes fail with ENOSPC, so a tool that
        // ignored write errors would exit with 0.
        const ProcessResult r = fixtures::Run("/bin/sh", {"-c", line, program_, archive});
        EXPECT_EQ(r.exitCode, kFailed);
        EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
    }
}
#endif

TEST_F(Cli, StoredNamesReachTheTerminalWithTheirControlCharactersWrittenOut) {
    // The names hold escape sequences and a newline that would fake a line of the tool's own
    // output.
    Album album = WithSongs({{"title\x1B]0;owned\x07.mp3", "1"}, {"fake\nsongcrate: OK.mp3", "22"}});
    album.album = "\x1B[2J\x1B[H";
    album.artist = "Bell\x07";
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string cut = Path("cut.mp3");
    WriteFile(cut, BuildArchive(album).substr(0, 1337 + 2 * 501 + 2));  // the second song reaches past the end
    // Each way a stored text reaches the terminal: list, info, and verify's report on the cut
    // file.
    for (const Args& args : {Args{"list", archive}, Args{"info", archive}, Args{"verify", cut}}) {
        const ProcessResult r = Run(args);
        for (const std::string* text : {&r.out, &r.err}) {
            // No ESC or BEL byte may reach either stream.
            EXPECT_EQ(text->find_first_of("\x1B\x07"), std::string::npos) << args[0] << ": " << *text;
            EXPECT_EQ(text->find("\nsongcrate: OK"), std::string::npos) << args[0] << ": " << *text;
        }
    }
    // A control character is written out as \x and two upper-case hex digits, so the newline
    // becomes \x0A.
    EXPECT_EQ(Run({"list", archive}).out, "title\\x1B]0;owned\\x07.mp3\nfake\\x0Asongcrate: OK.mp3\n");
    EXPECT_NE(Run({"info", archive}).out.find("Album:    \\x1B[2J\\x1B[H\nArtist:   Bell\\x07\n"), std::string::npos);
    EXPECT_NE(Run({"verify", cut}).out.find("song 2 \"fake\\x0Asongcrate: OK.mp3\": its data"), std::string::npos);
}

TEST_F(Cli, RemoveCountsTheSongsItRemoved) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    // Three spellings of one name remove one song, and the count says so.
    const ProcessResult r = Run({"remove", archive, "01 Intro.mp3", "01 INTRO.MP3", "01 intro.mp3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Removed 1 song from " + archive + ".\n");
}

TEST_F(Cli, AddingTheAlbumToItselfIsRefusedForWhatItIs) {
    const std::string archive = WriteArchive("album.mp3", fixtures::WorkedExample());
    const std::string original = ReadFile(archive);
    // The archive is given as its own song.
    const ProcessResult r = Run({"add", archive, archive});
    // The message says what is wrong, and it must not blame another process holding the album.
    ExpectRefusal(r, "is the album archive itself");
    EXPECT_EQ(r.err.find("another process"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadFile(archive) == original);
}

TEST_F(Cli, NoSongIsExtractedOverTheArchiveBeingRead) {
    // The second song's stored name equals the archive's file name.
    const Album album = WithSongs({{"a.mp3", "1"}, {"album.mp3", "22"}});
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string original = ReadFile(archive);
    // The same folder twice, once plainly and once as sub/.., so the refusal cannot rest on
    // comparing the text of the paths.
    for (const std::string& folder : {dir_.Path().string(), Folder("sub") + "/.."}) {
        // Refused even with --overwrite, both for a full run and for that one song.
        ExpectRefusal(Run({"extract", archive, "-C", folder, "--overwrite"}), "album.mp3");
        ExpectRefusal(Run({"extract", archive, "-C", folder, "--overwrite", "album.mp3"}), "album.mp3");
        EXPECT_TRUE(ReadFile(archive) == original) << folder;
        // Not even a.mp3 came out, so the check runs before any song is written.
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "sub", "tool"})) << folder;
    }
}

TEST_F(Cli, PackingRefusesNamesThatCouldNotBeExtractedAgain) {
    const std::string archive = Path("album.mp3");
    // Names with a trailing dot or space, a leading space, or a reserved device name with or
    // without an extension and in any case.
    for (const std::string name : {"x.mp3.", "y.mp3 ", " z.mp3", "CON.mp3", "lpt1.wav", "Aux"}) {
#ifndef _WIN32
        WriteFile(Path(name), "data");  // Windows cannot even make them
#endif
        const ProcessResult r = Run({"create", archive, Path(name), "--artist", "A", "--album", "B"});
        // Refused on every system, quoting the name, before the archive is created.
        ExpectRefusal(r, "\"" + name + "\" cannot be a song's name");
        EXPECT_FALSE(fs::exists(archive)) << name;
    }
}

TEST_F(Cli, SongsNoFileHereCanTakeAreNamedAndTheOthersExtracted) {
    // An archive can still hold such names, since BuildArchive writes them.
    const Album album = WithSongs({{"x.mp3", "plain"}, {"x.mp3.", "dotted"}, {"CON.mp3", "device"}, {"b.mp3", "b"}});
    const std::string archive = WriteArchive("album.mp3", album);
    const std::string out = Folder("out");
    const ProcessResult r = Run({"extract", archive, "-C", out});
#ifdef _WIN32
    // On Windows both names that cannot become files appear in the one error line, and the other
    // two songs are extracted.
    ExpectRefusal(r, "\"x.mp3.\"");
    EXPECT_NE(r.err.find("\"CON.mp3\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 songs extracted"), std::string::npos) << r.err;
    EXPECT_EQ(fixtures::FileNames(out), (std::set<std::string>{"b.mp3", "x.mp3"}));
#else
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Elsewhere all four names are valid file names.
    EXPECT_EQ(fixtures::FileNames(out), (std::set<std::string>{"CON.mp3", "b.mp3", "x.mp3", "x.mp3."}));
    EXPECT_EQ(ReadFile(out + "/x.mp3."), "dotted");
#endif
    EXPECT_EQ(ReadFile(out + "/x.mp3"), "plain");
}

// A song file large enough for work that takes a while; sparse, so it takes no
// disk space until it is copied.
std::string SparseSong(const std::string& path, std::uintmax_t megabytes) {
    { std::ofstream(path, std::ios::binary); }
    // The file exists and is closed by this point, as resize_file needs; 400 gives 419430400
    // bytes.
    fs::resize_file(path, megabytes * 1024 * 1024);
    return path;
}

#ifndef _WIN32
TEST_F(Cli, AProgressBarShowsOnATerminalUnlessQuiet) {
    // 400 MiB makes the copy take long enough for the bar to be drawn.
    const std::string big = SparseSong(Path("big.mp3"), 400);
    const std::vector<std::string> locale{"LC_ALL=C.UTF-8"};
    // Standard error is a terminal here, unlike in Run, where no bar appears.
    const ProcessResult shown = fixtures::Run(program_, {"create", Path("a.mp3"), big, "--artist", "A", "--album", "B"},
                                              locale, fixtures::ErrorStream::Terminal);
    EXPECT_EQ(shown.exitCode, 0);
    // Each redraw begins with a carriage return and the bar's opening.
    EXPECT_NE(shown.err.find("\r[#"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("% Adding: big.mp3"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.back(), '\r');  // the bar is wiped at the end
    const ProcessResult quiet = fixtures::Run(
        program_, {"create", "-q", Path("b.mp3"), big, "--artist", "A", "--album", "B"}, locale,
        fixtures::ErrorStream::Terminal);
    EXPECT_EQ(quiet.exitCode, 0);
    // -q suppresses the bar even on a terminal.
    EXPECT_EQ(quiet.err, "");
}
#endif

#ifndef _WIN32
// A song that cannot be written (here: larger than the files the process may make)
// ends the run; the songs before it are whole in the folder, and the user is told so.
TEST_F(Cli, ARunEndedByAFailingSongSaysWhichSongsAreOut) {
    const Album album = WithSongs({{"Caf\xE9.mp3", fixtures::SongBytes(4096, 1)},  // as the archive stores it
                                   {"b.mp3", fixtures::SongBytes(4096, 2)},
                                   {"big.mp3", fixtures::SongBytes(1 << 20, 3)},
                                   {"d.mp3", fixtures::SongBytes(4096, 4)}});
    // The 4 KiB songs fit under the limit; big.mp3, at 1 MiB, does not.
    const std::string archive = WriteArchive("album.mp3", album), out = Folder("out");
    // At most 200 KiB a file, whichever block size the shell counts in; the run
    // fails on big.mp3 with EFBIG instead of ending by the signal.
    const ProcessResult r =
        fixtures::Run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 200; exec \"$0\" \"$@\"", program_, "extract",
                                  archive, "-C", out},
                      {"LC_ALL=C.UTF-8"});
    ExpectRefusal(r, archive);
    // The two songs before big.mp3 are reported as whole.
    EXPECT_NE(r.err.find("2 of 4 songs were extracted completely"), std::string::npos) << r.err;
    // kCafe is the first song's name in the system's spelling, converted from the stored bytes.
    EXPECT_EQ(fixtures::FileNames(out), (std::set<std::string>{kCafe, "b.mp3"}));
    EXPECT_TRUE(ReadFile(out + "/" + kCafe) == album.songs[0].data);
}
#endif

// Ctrl+C while a large song is being copied cancels like the callback's 0: the
// archive is as it was, and nothing is left beside it. A closed terminal (SIGHUP)
// does the same.
TEST_F(Cli, InterruptLeavesTheArchiveUntouched) {
    // 1500 MiB, so that the copy is still running when the signal arrives.
    const std::string big = SparseSong(Path("big.mp3"), 1500);
    const std::string original = BuildArchive(fixtures::WorkedExample());
    struct Case {
        const char* what;
        Args args;
        std::string growing;  // the file the tool writes into
        bool hangup;
    };
    const std::string existing = Path("album.mp3"), fresh = Path("fresh.mp3");
    // The tool writes into a file named like the archive with .$$$ as its extension: album.$$$ for
    // album.mp3.
    std::vector<Case> cases = {
        {"add", {"add", existing, big}, Path("album.$$$"), false},
        {"create", {"create", fresh, big, "--artist", "A", "--album", "B"}, Path("fresh.$$$"), false}};
#ifndef _WIN32
    // n is fixed before the loop, so the appended copies are not copied again; each copy repeats a
    // case with hangup set.
    for (std::size_t i = 0, n = cases.size(); i < n; ++i) {
        cases.push_back(cases[i]);
        cases.back().hangup = true;
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.hangup ? " hung up" : " interrupted"));
        // Restored on each pass, since the add cases run against this file.
        WriteFile(existing, original);
        fixtures::Process tool(program_, c.args, {"LC_ALL=C.UTF-8"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code ec;
        // Waits until the tool ends, the deadline passes or the growing file exceeds 20 MiB.
        // file_size with an error code returns uintmax_t(-1) on failure, which alone would pass
        // the size test, hence the !ec.
        while (tool.Running() && std::chrono::steady_clock::now() < deadline &&
               !(fs::file_size(c.growing, ec) > 20 * 1024 * 1024 && !ec))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Had the tool ended first, the signal would find nothing to cancel and the case would
        // prove nothing.
        ASSERT_TRUE(tool.Running()) << "finished before it could be interrupted";
#ifdef _WIN32
        tool.Interrupt();
#else
        c.hangup ? tool.Hangup() : tool.Interrupt();
#endif
        const ProcessResult r = tool.Wait();
        // c.args[1] is the archive in both commands.
        ExpectRefusal(r, c.args[1]);
        EXPECT_NE(r.err.find("cancelled"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFile(existing) == original);
        // No fresh.mp3 and no .$$$ file remain, only what the test itself made.
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "big.mp3", "tool"}));
    }
}

// Two adds to one album at once: the one that comes second is refused while the
// first runs (and started again, as a user would) or gets through after it; no
// song an add reported as added is ever lost.
TEST_F(Cli, TwoAddsAtOnceLoseNoSong) {
    // 4 MiB songs make an add take long enough for the second to meet the first.
    const std::string album = WriteArchive("album.mp3", WithSongs({{"a.mp3", fixtures::SongBytes(4 << 20, 1)}}));
    std::vector<std::string> expected = {"a.mp3"};
    // One deadline for all three rounds bounds all the retries.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int round = 0; round < 3; ++round) {
        const std::string first = "first" + std::to_string(round) + ".mp3";
        const std::string second = "second" + std::to_string(round) + ".mp3";
        WriteFile(Path(first), fixtures::SongBytes(4 << 20, 10 + round));
        WriteFile(Path(second), fixtures::SongBytes(1 << 20, 20 + round));
        // The first add runs in the background while the second is tried.
        fixtures::Process a(program_, {"-q", "add", album, Path(first)}, {"LC_ALL=C.UTF-8"});
        // Started again and again while the first one runs, until it gets through.
        ProcessResult b;
        // Status 1 means refused, as when the first add still holds the album. Any other status
        // ends the retrying and fails the check below.
        do b = Run({"-q", "add", album, Path(second)});
        while (b.exitCode == kFailed && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(b.exitCode, 0) << b.err;
        ProcessResult ra = a.Wait();
        // If the first add was the one refused, it is run again until it gets through.
        while (ra.exitCode == kFailed && std::chrono::steady_clock::now() < deadline)
            ra = Run({"-q", "add", album, Path(first)});
        EXPECT_EQ(ra.exitCode, 0) << ra.err;
        expected.push_back(first);
        expected.push_back(second);
        const ProcessResult list = Run({"list", album});
        std::vector<std::string> listed;
        // Splits list's output into lines; each name ends with a newline, so none is dropped.
        for (std::size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1)
            listed.push_back(list.out.substr(at, end - at));
        // Sorted, since the order in which the adds finish decides the order in the archive.
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> want = expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(listed, want) << "round " << round;
    }
}

// An album named by a path relative to the current folder is rebuilt beside
// itself and takes its name by a rename, never copied back over itself.
TEST_F(Cli, AnAlbumGivenByARelativePathIsReplacedWhole) {
    const std::string album = WriteArchive("album.mp3", WithSongs({{"a.mp3", "aaa"}}));
    WriteFile(Path("new.mp3"), "new");
    // The stamp's id identifies the file, so a different id after the add means a new file took
    // the name.
    const platform::FileStamp before = platform::StampOf(album);
    const fs::path previous = fs::current_path();
    // Relative names resolve against the test folder.
    fs::current_path(dir_.Path());
    const ProcessResult r = Run({"-q", "add", "album.mp3", "new.mp3"});
    // Restored before any ASSERT can return, so a failure does not leave later tests in another
    // folder.
    fs::current_path(previous);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // "Nobody[][]0.9839" is the tool's own wrapper, which add writes.
    EXPECT_TRUE(ReadFile(album) == BuildArchive(WithSongs({{"a.mp3", "aaa"}, {"new.mp3", "new"}}, "Nobody[][]0.9839")));
    EXPECT_NE(platform::StampOf(album).id, before.id) << "the album was written over in place";
    EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "new.mp3", "tool"}));
}

#ifndef _WIN32
// A file-size limit (ulimit -f) the new album would pass: a write error names the
// reason, the album stays as it was and nothing is left beside it.
TEST_F(Cli, AFileSizeLimitFailsTheAddAndKeepsTheAlbum) {
    const std::string original = BuildArchive(WithSongs({{"a.mp3", fixtures::SongBytes(100000, 1)}}));
    const std::string album = Path("album.mp3");
    WriteFile(album, original);
    WriteFile(Path("big.mp3"), fixtures::SongBytes(3 << 20, 2));
    // bash counts the limit in KiB: 1 MiB.
    const ProcessResult r = fixtures::Run("/bin/bash", {"-c", "ulimit -f 1024; exec \"$0\" \"$@\"", program_, "-q",
                                                        "add", album, Path("big.mp3")});
    EXPECT_EQ(r.exitCode, kFailed) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    // The 3 MiB song would push the new album past 1 MiB, yet the old album stays byte for byte as
    // it was.
    EXPECT_TRUE(ReadFile(album) == original);
    // Neither a temporary file nor a partial album is left beside it.
    EXPECT_EQ(fixtures::FileNames(dir_.Path()), (std::set<std::string>{"album.mp3", "big.mp3", "tool"}));
}
#endif

#ifndef _WIN32
// Removing grows with the number of songs, not with its square: half of 40,000
// songs go in well under the bound (a name-by-name search took about a minute).
// Windows command lines cannot carry 20,000 names.
TEST_F(Cli, RemovingHalfOfFortyThousandSongsTakesSeconds) {
    std::vector<fixtures::Song> songs;
    Args args = {"-q", "remove", Path("album.mp3")};
    // Songs with odd indices go on the command line: 20,000 names.
    for (int i = 0; i < 40000; ++i) {
        // Each song's data is a single letter, cycling from a to z, so the archive stays small.
        songs.push_back({"song " + std::to_string(i) + ".mp3", std::string(1, static_cast<char>('a' + i % 26))});
        if (i % 2 == 1) args.push_back(songs.back().name);
    }
    const std::string album = WriteArchive("album.mp3", WithSongs(songs));
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = Run(args);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(took, std::chrono::seconds(10))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    std::vector<fixtures::Song> left;
    // The songs with even indices remain, in their order.
    for (std::size_t i = 0; i < songs.size(); i += 2) left.push_back(songs[i]);
    EXPECT_TRUE(ReadFile(album) == BuildArchive(WithSongs(left)));
}
#endif

}  // namespace

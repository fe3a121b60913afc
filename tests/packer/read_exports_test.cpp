// The packer's read exports, driven through the loaded module as the file manager
// drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <memory>
#include <vector>

#include "packer/wcxhead.h"
#include "tests/support/fixtures.h"
#include "tests/support/host_progress.h"
#include "tests/support/plugin.h"
#include "tests/support/process.h"

#include <utime.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using fixtures::TempDir;
using fixtures::kSep;

namespace {


// Each test gets its own plugin wrapper, progress recorder and scratch folder. SetUp routes the
// plugin's progress reports to fixtures::HostProgress::Callback, and the tests read the recorded
// calls from progress_. TearDown clears the callback so no later test reports into this one's
// recorder.
class ReadExports : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_.SetProcessDataProc(nullptr, fixtures::HostProgress::Callback);
    }
    void TearDown() override { plugin_.SetProcessDataProc(nullptr, nullptr); }

    // Puts the bytes in the scratch folder under name, album.mp3 unless given, and returns the
    // full path for Open, CanHandle and the other calls.
    std::string Write(const std::string& bytes, const std::string& name = "album.mp3") {
        std::string path = dir_ / name;
        fixtures::WriteFile(path, bytes);
        return path;
    }

    fixtures::Plugin plugin_;
    fixtures::HostProgress progress_;
    TempDir dir_;
};

fixtures::Album ThreeSongs() {
    fixtures::Album a;
    // Songs of 40000, 0 and 70000 bytes: the empty middle one checks that a zero-length song
    // lists, extracts and reports no progress, while the others span one and two 32768-byte
    // chunks.
    a.songs = {{"01 One.mp3", fixtures::SongBytes(40000, 1)},
               {"02 Two.mp3", fixtures::SongBytes(0, 2)},
               {"03 Three.mp3", fixtures::SongBytes(70000, 3)}};
    return a;
}

}  // namespace

TEST_F(ReadExports, ReportsItsCapabilities) {
    // The capability value is compared as a whole, not bit by bit.
    EXPECT_EQ(plugin_.GetPackerCaps(), 351);
    plugin_.SetChangeVolProc(nullptr, nullptr);  // accepted and ignored
}

// The archive's time as the host's FileTime field has it: Unix time on Linux,
// local time in the DOS format on Windows.
std::int32_t HostTime(std::time_t t) {
#ifdef _WIN32
    const std::tm* local = std::localtime(&t);
    // DOS packing: years since 1980 from bit 25, month 1 to 12 from bit 21, day from bit 16, hour
    // from bit 11, minute from bit 5, halved seconds in the low bits. For example, 1 January 1980
    // at midnight gives (0<<25)|(1<<21)|(1<<16) = 0x00210000, the value the out-of-range date
    // cases expect.
    return static_cast<std::int32_t>(((local->tm_year - 80u) << 25) | ((local->tm_mon + 1u) << 21) |
                                     (static_cast<unsigned>(local->tm_mday) << 16) |
                                     (static_cast<unsigned>(local->tm_hour) << 11) |
                                     (static_cast<unsigned>(local->tm_min) << 5) | (local->tm_sec / 2u));
#else
    // The Unix time is only narrowed to 32 bits, so it stays exact until 2038.
    return static_cast<std::int32_t>(t);
#endif
}

TEST_F(ReadExports, ListsAndExtractsEverySongLikeTheFileManager) {
    const fixtures::Album album = ThreeSongs();
    const std::string archive = Write(fixtures::BuildArchive(album));
    // Every song carries the archive's time, whenever it is listed.
    const std::time_t written = 981173106;  // 3 February 2001
    // utime sets both access and modification time. The plugin must give every song the archive
    // file's time, whichever song is read.
    utimbuf times{written, written};
    ASSERT_EQ(::utime(archive.c_str(), &times), 0);
    int result = -1;
    void* handle = plugin_.Open(archive, result);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(result, 0);

    // Joining "" yields the folder with a trailing separator, the form the host passes as
    // DestPath.
    const std::string dest = dir_ / "";
    std::vector<std::string> names;
    tHeaderData header;
    for (int i = 0;; ++i) {
        // Filling the record with 0x5A first makes any field that ReadHeader leaves unset show up
        // as a wrong value rather than a lucky zero.
        std::memset(&header, 0x5A, sizeof header);
        int rc = plugin_.ReadHeader(handle, &header);
        if (rc == E_END_ARCHIVE) break;
        ASSERT_EQ(rc, 0);
        // Stops a plugin that reports a fourth song before album.songs[i] below is read out of
        // range.
        ASSERT_LT(i, 3);
        names.push_back(header.FileName);
        EXPECT_STREQ(header.ArcName, archive.c_str());
        // PackSize and UnpSize must both equal the song's byte count: nothing is compressed.
        EXPECT_EQ(header.PackSize, static_cast<int>(album.songs[i].data.size()));
        EXPECT_EQ(header.UnpSize, static_cast<int>(album.songs[i].data.size()));
        EXPECT_EQ(header.Flags, 0);
#ifdef _WIN32
        EXPECT_EQ(header.FileAttr, 0);
#else
        EXPECT_EQ(header.FileAttr, 0100644);  // a regular file, as the Linux hosts expect
#endif
        EXPECT_EQ(header.HostOS, 0);
        EXPECT_EQ(header.FileCRC, 0);
        EXPECT_EQ(header.FileTime, HostTime(written));
        // ProcessFile takes writable char pointers, so the folder and the bare song name are
        // copied into NUL-terminated buffers rather than passed from c_str().
        std::vector<char> path(dest.begin(), dest.end());
        path.push_back('\0');
        std::vector<char> name(album.songs[i].name.begin(), album.songs[i].name.end());
        name.push_back('\0');
        ASSERT_EQ(plugin_.ProcessFile(handle, PK_EXTRACT, path.data(), name.data()), 0);
        EXPECT_EQ(fixtures::ReadFile(dir_ / album.songs[i].name), album.songs[i].data);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"01 One.mp3", "02 Two.mp3", "03 Three.mp3"}));
    // Once the end has been reported, a further ReadHeader keeps answering E_END_ARCHIVE.
    EXPECT_EQ(plugin_.ReadHeader(handle, &header), E_END_ARCHIVE);
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);

    // Two chunks for the first song, none for the empty one, three for the last.
    std::vector<int> sizes;
    for (const fixtures::ProgressCall& c : progress_.calls) sizes.push_back(c.size);
    // Worked sizes: 40000 = 32768 + 7232 and 70000 = 32768 + 32768 + 4464. Extraction therefore
    // reports at most 32768 bytes per callback, and the 0-byte song adds no call.
    EXPECT_EQ(sizes, (std::vector<int>{32768, 7232, 32768, 32768, 4464}));
}

TEST_F(ReadExports, HeaderRecordLayoutMatchesTheHost) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    int result;
    void* handle = plugin_.Open(archive, result);
    ASSERT_NE(handle, nullptr);
    // The host's record may be larger than ours (64-bit hosts differ after FileAttr):
    // nothing past the fields every host shares may be written on 64-bit builds.
    std::vector<unsigned char> buffer(1024, 0xA5);
    auto* header = reinterpret_cast<tHeaderData*>(buffer.data());
    ASSERT_EQ(plugin_.ReadHeader(handle, header), 0);
    EXPECT_STREQ(header->FileName, "01 One.mp3");
    // How far ReadHeader may write: 572 bytes on a 32-bit build, 556 on a 64-bit build, where the
    // layouts part after FileAttr.
    const std::size_t written = sizeof(void*) == 4 ? 572 : 556;
    for (std::size_t i = written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << "byte " << i;
    // Two ReadHeader calls without ProcessFile report the same song.
    ASSERT_EQ(plugin_.ReadHeader(handle, header), 0);
    EXPECT_STREQ(header->FileName, "01 One.mp3");
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);
}

TEST_F(ReadExports, SkipReportsWholeSongsAndTestReadsThemChunkByChunk) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    int result;
    void* handle = plugin_.Open(archive, result);
    tHeaderData header;
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    // PK_SKIP reports the first song's 40000 bytes in one call. PK_TEST of the last song reports
    // it in the same chunks as extraction, as the expected lines show.
    EXPECT_EQ(plugin_.ProcessFile(handle, PK_SKIP, nullptr, nullptr), 0);
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    EXPECT_EQ(plugin_.ProcessFile(handle, PK_TEST, nullptr, nullptr), 0);  // empty: nothing to report
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    EXPECT_EQ(plugin_.ProcessFile(handle, PK_TEST, nullptr, nullptr), 0);
    EXPECT_EQ(plugin_.ReadHeader(handle, &header), E_END_ARCHIVE);
    plugin_.CloseArchive(handle);
    EXPECT_EQ(progress_.Lines(), (std::vector<std::string>{"01 One.mp3 40000", "03 Three.mp3 32768",
                                                                   "03 Three.mp3 32768", "03 Three.mp3 4464"}));
}

TEST_F(ReadExports, CallbackAnsweringZeroAborts) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    int result;
    void* handle = plugin_.Open(archive, result);
    tHeaderData header;
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    // With cancelAt set, the recorder answers zero at that progress call; the extraction under way
    // must then stop and ProcessFile must return E_EABORTED.
    progress_.cancelAt = 1;
    std::string target = dir_ / "x.mp3";
    std::vector<char> name(target.begin(), target.end());
    name.push_back('\0');
    // DestPath is null here and DestName carries the whole target path, the other form the host
    // uses.
    EXPECT_EQ(plugin_.ProcessFile(handle, PK_EXTRACT, nullptr, name.data()), E_EABORTED);
    plugin_.CloseArchive(handle);
}

namespace {

// The file manager's loop over an open archive: ReadHeader, then ProcessFile with
// op, until ReadHeader says the end. Gives each song's name and result; a loop
// that does not end fails the test instead of hanging it.
std::vector<std::string> HostLoop(const fixtures::Plugin& plugin, void* handle, int op, const std::string& folder) {
    std::vector<std::string> results;
    // Zero-initialised so FileName is a valid empty string for the final call even when the
    // archive yields no song.
    tHeaderData header{};
    for (int rc; (rc = plugin.ReadHeader(handle, &header)) != E_END_ARCHIVE;) {
        // A three-song archive never reaches more than 10 results, so this limit turns a plugin
        // that never ends into a failure instead of a hang.
        if (rc != 0 || results.size() > 10) {
            ADD_FAILURE() << "ReadHeader gave " << rc << " after " << results.size() << " songs";
            break;
        }
        // A fresh copy for each song, since ProcessFile receives a writable pointer to it.
        std::string path = folder;
        results.push_back(std::string(header.FileName) + " " +
                          std::to_string(plugin.ProcessFile(handle, op, &path[0], header.FileName)));
    }
    // Past the end, ProcessFile itself must answer E_END_ARCHIVE rather than act on a song.
    EXPECT_EQ(plugin.ProcessFile(handle, op, nullptr, header.FileName), E_END_ARCHIVE);
    return results;
}

}  // namespace

TEST_F(ReadExports, EveryProcessFileMovesOnAndTellsTheTruth) {
    // Each case gives the op, the error to inject and the expected "name code" line for each song,
    // plus the file names left in the output folder.
    const struct {
        const char* what;
        bool truncated;  // the last song cut short, as by a broken download
        int op;
        bool missingFolder;
        int cancelAt;
        std::vector<std::string> results;
        std::set<std::string> created;
    } cases[] = {
        {"extract into a folder that is not there", false, PK_EXTRACT, true, -1,
         {"01 One.mp3 16", "02 Two.mp3 16", "03 Three.mp3 16"}, {}},
        {"extract a truncated archive", true, PK_EXTRACT, false, -1,
         {"01 One.mp3 0", "02 Two.mp3 0", "03 Three.mp3 12"}, {"01 One.mp3", "02 Two.mp3"}},
        {"test a truncated archive", true, PK_TEST, false, -1, {"01 One.mp3 0", "02 Two.mp3 0", "03 Three.mp3 12"}, {}},
        {"cancel while extracting", false, PK_EXTRACT, false, 1,
         {"01 One.mp3 21", "02 Two.mp3 21", "03 Three.mp3 21"}, {"01 One.mp3"}},
        {"cancel while testing", false, PK_TEST, false, 2, {"01 One.mp3 21", "02 Two.mp3 21", "03 Three.mp3 21"}, {}},
        {"cancel while skipping", false, PK_SKIP, false, 1, {"01 One.mp3 21", "02 Two.mp3 21", "03 Three.mp3 21"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir out;
        std::string bytes = fixtures::BuildArchive(ThreeSongs());
        // Dropping the final byte cuts only the last song, so the first two must still succeed.
        if (c.truncated) bytes.resize(bytes.size() - 1);
        // All cases share progress_, so its calls and its cancel point are reset before each one.
        progress_.Reset();
        progress_.cancelAt = c.cancelAt;
        int result;
        void* handle = plugin_.Open(Write(bytes), result);
        ASSERT_NE(handle, nullptr);
        // The missing variant names a folder below out that was never created, with its separator,
        // as the host would pass it.
        const std::string folder = c.missingFolder ? out / "missing" + kSep : out / "";
        EXPECT_EQ(HostLoop(plugin_, handle, c.op, folder), c.results);
        EXPECT_EQ(plugin_.CloseArchive(handle), 0);
        // Only the file names actually created in out are compared, so a song extracted to the
        // wrong place or a stray partial file shows up.
        EXPECT_EQ(fixtures::FileNames(out.Path()), c.created);
    }
}

TEST_F(ReadExports, ADestinationFolderWithoutItsSeparatorStillTakesTheSong) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    int result;
    void* handle = plugin_.Open(archive, result);
    fixtures::fs::create_directories(dir_.Path() / "out");
    // The folder has no trailing separator. The song must land inside it, not beside it as "out01
    // One.mp3", which the last check rules out.
    std::string folder = dir_ / "out", name = "01 One.mp3";
    tHeaderData header;
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    EXPECT_EQ(plugin_.ProcessFile(handle, PK_EXTRACT, &folder[0], &name[0]), 0);
    plugin_.CloseArchive(handle);
    EXPECT_EQ(fixtures::ReadFile(dir_ / "out" + kSep + name), ThreeSongs().songs[0].data);
    EXPECT_FALSE(fixtures::fs::exists(dir_ / "out01 One.mp3"));
}

TEST_F(ReadExports, RecognisesOnlyAlbumArchives) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    // An ID3 tag with one title frame followed by 5000 0xFF bytes: an ordinary MP3-like file that
    // is no album.
    const std::string plain = Write(fixtures::TagWithFrames(fixtures::Frame("TIT2", std::string("\0Song", 5))) +
                                        std::string(5000, '\xFF'),
                                    "plain.mp3");
    const std::string empty = Write("", "empty.mp3");
    EXPECT_EQ(plugin_.CanHandle(archive), -1);  // all bits set
    // A plain file, an empty file, a missing file and a folder must each be refused by CanHandle,
    // and by Open with E_EOPEN.
    for (const std::string& path : {plain, empty, dir_ / "missing.mp3", dir_.Path().string()}) {
        EXPECT_EQ(plugin_.CanHandle(path), 0) << path;
        int result = -1;
        EXPECT_EQ(plugin_.Open(path, result), nullptr) << path;
        EXPECT_EQ(result, E_EOPEN) << path;
    }
    // A null name gives 0, and closing a null handle gives E_ECLOSE rather than crashing.
    EXPECT_EQ(plugin_.CanYouHandleThisFile(nullptr), 0);
    EXPECT_EQ(plugin_.CloseArchive(nullptr), E_ECLOSE);
}

#ifndef _WIN32
// A file whose every read fails (the kernel answers EIO for the process's own
// memory at address 0) is a read error, not a file of another kind.
TEST_F(ReadExports, AFileThatCannotBeReadIsAReadErrorNotAForeignFile) {
    const std::string unreadable = "/proc/self/mem";
    int result = -1;
    EXPECT_EQ(plugin_.Open(unreadable, result), nullptr);
    // E_EREAD rather than the E_EOPEN that the foreign files above get.
    EXPECT_EQ(result, E_EREAD);
    EXPECT_EQ(plugin_.CanHandle(unreadable), 0);
}
#endif

TEST_F(ReadExports, TwoReadersShareAnArchiveAndAWriterWaitsForThem) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    int result;
    void* first = plugin_.Open(archive, result);
    ASSERT_NE(first, nullptr);
    void* second = plugin_.Open(archive, result);
    ASSERT_NE(second, nullptr);
    // A second Open of an archive that is already open succeeds.
    EXPECT_EQ(result, E_SUCCESS);
    EXPECT_EQ(plugin_.CanHandle(archive), -1);
    // The second handle reads every song while the first is still open.
    EXPECT_EQ(HostLoop(plugin_, second, PK_TEST, ""),
              (std::vector<std::string>{"01 One.mp3 0", "02 Two.mp3 0", "03 Three.mp3 0"}));
    EXPECT_EQ(plugin_.Delete(archive, {"01 One.mp3"}), E_EOPEN);  // not while somebody reads it
    plugin_.CloseArchive(second);
    plugin_.CloseArchive(first);
    // Delete succeeds only after both handles are closed, so each CloseArchive must release its
    // hold on the archive.
    EXPECT_EQ(plugin_.Delete(archive, {"01 One.mp3"}), E_SUCCESS);
}

#ifndef _WIN32
// A FIFO named like an album: opening it the ordinary way waits for a writer that
// never comes. Each call runs in a child process, so a hang fails the test.
TEST_F(ReadExports, AFifoIsNoAlbumAndNeverBlocks) {
    const std::string fifo = dir_ / "f.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        const char* what;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"CanYouHandleThisFile", [&] { return plugin_.CanHandle(fifo); }, 0},
        {"OpenArchive", [&] { int r = -1; plugin_.Open(fifo, r); return r; }, E_EOPEN},
        {"PackFiles into it", [&] { return plugin_.Pack(fifo, {Write("song", "s.mp3")}); }, E_EOPEN},
        {"PackFiles of it", [&] { return plugin_.Pack(dir_ / "Band - New.mp3", {fifo}); }, E_EOPEN},
        {"DeleteFiles from it", [&] { return plugin_.Delete(fifo, {"s.mp3"}); }, E_EOPEN},
    };
    // The call runs in a child process and its result comes back to be compared here, so a call
    // that blocks on the FIFO fails its case instead of the whole run.
    for (const auto& c : cases) EXPECT_EQ(fixtures::RunInChild(c.call, 10), c.expected) << c.what;
    // The refused Pack of the FIFO must not leave a new archive behind.
    EXPECT_FALSE(fixtures::fs::exists(dir_ / "Band - New.mp3"));
}
#endif

TEST_F(ReadExports, ReportsOnlyPlainFileNamesAndCutsLongOnes) {
    fixtures::Album a;
    const std::string longName = std::string(300, 'n') + ".mp3";
    // Song names with backslash and slash folder parts, and one of 304 characters.
    a.songs = {{"..\\..\\evil.mp3", "1"}, {"/etc/passwd", "2"}, {longName, "3"}};
#ifdef _WIN32
    const std::string archive = Write(fixtures::BuildArchive(a));  // Windows paths stop at 260 characters
    const std::size_t arcNameLength = archive.size();
#else
    // A 254-character file name in the scratch folder makes the archive path longer than the
    // host's 260-byte ArcName, which must then hold 259 characters and the terminator.
    const std::string archive = Write(fixtures::BuildArchive(a), std::string(250, 'a') + ".mp3");
    const std::size_t arcNameLength = 259;
#endif
    int result;
    void* handle = plugin_.Open(archive, result);
    ASSERT_NE(handle, nullptr);
    tHeaderData header;
    std::vector<std::string> names;
    while (plugin_.ReadHeader(handle, &header) == 0) {
        EXPECT_EQ(std::strlen(header.ArcName), arcNameLength);
        names.push_back(header.FileName);
        plugin_.ProcessFile(handle, PK_SKIP, nullptr, nullptr);
    }
    plugin_.CloseArchive(handle);
    // Only the last part of each name is reported, and the 304-character name is cut to 259
    // characters to leave room for the terminator.
    EXPECT_EQ(names, (std::vector<std::string>{"evil.mp3", "passwd", longName.substr(0, 259)}));
}

TEST_F(ReadExports, AnAlbumDatedOutsideTheHostsTimeRangeStillOpens) {
    const std::string archive = Write(fixtures::BuildArchive(ThreeSongs()));
    // Before 1980 and after 2107 the DOS format of Windows hosts holds no time: the nearest end stands in.
    const struct {
        std::time_t written;
        std::int32_t windowsTime;
    } cases[] = {
        {std::time_t{86400} * 365 * 5, 0x00210000},               // 1975
        {std::time_t{86400}, 0x00210000},                          // 2 January 1970
        {std::time_t{86400} * 365 * 30, HostTime(86400L * 365 * 30)},  // 1999, as it is
    };
    for (const auto& c : cases) {
        utimbuf times{c.written, c.written};
        ASSERT_EQ(::utime(archive.c_str(), &times), 0);
        EXPECT_EQ(plugin_.CanHandle(archive), -1) << c.written;
        int result = -1;
        void* handle = plugin_.Open(archive, result);
        ASSERT_NE(handle, nullptr) << c.written;
        EXPECT_EQ(result, E_SUCCESS);
        tHeaderData header{};
        ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
#ifdef _WIN32
        EXPECT_EQ(header.FileTime, c.windowsTime) << c.written;
#else
        // On POSIX every case passes through unchanged, 1970 included.
        EXPECT_EQ(header.FileTime, static_cast<std::int32_t>(c.written));
#endif
        plugin_.CloseArchive(handle);
    }
}

#ifdef _WIN32
namespace {

// The memory the process has committed for itself.
std::size_t CommittedBytes() {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    // Walks the address space region by region from address 0, counting only private committed
    // memory so mapped images and files are left out.
    for (const char* at = nullptr; ::VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // The next address wraps below the current one at the top of the address space, which
        // would otherwise restart the walk.
        if (next <= at) break;  // the top of the address space
        at = next;
    }
    return total;
}

}  // namespace

// A host may keep many archives open: each costs its song table, not a copy
// buffer of its own that stays once a song has been extracted through it.
TEST_F(ReadExports, ArchivesKeptOpenHoldNoCopyBufferOnceTheirSongsAreOut) {
    fixtures::Album album;
    // (3<<19)+1 = 1572865 bytes, more than one 512 KiB block per song.
    album.songs = {{"01 Ouverture \xE0 l'aube.mp3", fixtures::SongBytes((3 << 19) + 1, 5)}};
    const std::string archive = Write(fixtures::BuildArchive(album));
    constexpr int kOpen = 16;
    std::vector<void*> handles;
    for (int i = 0; i < kOpen; ++i) {
        int result = -1;
        if (void* handle = plugin_.Open(archive, result)) handles.push_back(handle);
    }
    ASSERT_EQ(handles.size(), std::size_t{kOpen});
    // Measured after all 16 opens, so the song tables are already counted in the baseline and only
    // what extraction leaves behind is measured.
    const std::size_t before = CommittedBytes();
    for (int i = 0; i < kOpen; ++i) {
        tHeaderData header{};
        std::string dest = dir_ / ("copy " + std::to_string(i) + ".mp3");
        EXPECT_EQ(plugin_.ReadHeader(handles[i], &header), 0);
        EXPECT_EQ(plugin_.ProcessFile(handles[i], PK_EXTRACT, nullptr, &dest[0]), 0);
    }
    const std::size_t grown = CommittedBytes() - before;
    for (void* handle : handles) EXPECT_EQ(plugin_.CloseArchive(handle), 0);
    // 16<<19 is 8 MiB. If every handle kept a 512 KiB buffer after extracting, growth would reach
    // this bound.
    EXPECT_LT(grown, std::size_t{kOpen} << 19) << "bytes committed while " << kOpen << " open archives extracted a song";
    EXPECT_TRUE(fixtures::ReadFile(dir_ / ("copy " + std::to_string(kOpen - 1) + ".mp3")) == album.songs[0].data);
}
#endif

// Drive and folder queries, the atomic replace the archive writer relies on, and
// the block copy both the reader and the writer move songs with.
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file.h"
#include "platform/path.h"
#include "tests/support/fixtures.h"

namespace {

class FsTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
};

TEST_F(FsTest, IsDirectoryTellsFoldersFromFilesAndMissingPaths) {
    fixtures::WriteFile(dir / "song.mp3", "x");
    EXPECT_TRUE(platform::IsDirectory(dir.Path().string()));
    EXPECT_FALSE(platform::IsDirectory(dir / "song.mp3"));
    EXPECT_FALSE(platform::IsDirectory(dir / "missing"));
    // An empty path is no folder.
    EXPECT_FALSE(platform::IsDirectory(""));
}

TEST_F(FsTest, DeviceNamesAreKnownWhereTheSystemKeepsThem) {
    const struct {
        const char* name;
        bool device;
    } cases[] = {{"NUL.mp3", true},     {"nul", true},          {"Con.mp3", true},      {"AUX .mp3", true},
                 {"com1.x.mp3", true},  {"LPT9.mp3", true},     {"CONOUT$.mp3", true},  {"prn.MP3", true},
                 {"COM0.mp3", false},   {"LPT10.mp3", false},   {"CONSOLE.mp3", false}, {"Null.mp3", false},
                 {"01 NUL.mp3", false}, {"N\xC9L.mp3", false}};
    for (const auto& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(platform::IsDeviceName(dir / c.name), c.device) << c.name;
#else
        // On POSIX, IsDeviceName is false for every name.
        EXPECT_FALSE(platform::IsDeviceName(dir / c.name)) << c.name << ": any name is a file's on POSIX";
#endif
    }
}

TEST_F(FsTest, TempFolderIsAnExistingFolderEndingInASeparator) {
    const std::string folder = platform::TempFolder();
    // The folder must end in its separator so callers can append a file name directly.
    ASSERT_FALSE(folder.empty());
#ifdef _WIN32
    EXPECT_EQ(folder.back(), '\\');
#else
    EXPECT_EQ(folder.back(), '/');
#endif
    EXPECT_TRUE(platform::IsDirectory(folder));
}

TEST_F(FsTest, TheScratchFoldersDriveIsFixedAndAMissingOneHasNoRoot) {
#ifdef _WIN32
    // The first three characters of the scratch path form its drive root.
    const std::string root = dir.Path().string().substr(0, 3);  // "C:\"
    EXPECT_EQ(platform::DriveType(root), platform::kDriveFixed) << root;
    EXPECT_EQ(platform::DriveType("Q:\\"), platform::kDriveNoRootDir);
#else
    EXPECT_EQ(platform::DriveType(dir.Path().string()), platform::kDriveFixed);
    // On POSIX a path that does not exist reports kDriveNoRootDir rather than a drive type.
    EXPECT_EQ(platform::DriveType(dir / "missing"), platform::kDriveNoRootDir);
#endif
}

TEST_F(FsTest, FreeBytesAgreeWithTheSystemForAFileAndItsFolder) {
    const std::string file = dir / "archive.mp3";
    fixtures::WriteFile(file, "x");
    const auto expected = static_cast<std::int64_t>(std::filesystem::space(dir.Path()).available);
    // A 256 MiB margin, because other programs use the same disk between the two measurements.
    const std::int64_t slack = std::int64_t{256} << 20;  // others write to the same disk meanwhile
    // A file, its folder and a name not yet created in that folder must all report the folder's
    // drive.
    for (const std::string& path : {file, dir.Path().string(), dir / "not yet there.mp3"}) {
        const std::int64_t free = platform::FreeBytesOnDrive(path);
        EXPECT_GT(free, 0) << path;
        EXPECT_LT(std::llabs(free - expected), slack) << path;
    }
#ifdef _WIN32
    EXPECT_EQ(platform::FreeBytesOnDrive("Q:\\song.mp3"), -1);
#else
    // A path inside a missing folder gives -1.
    EXPECT_EQ(platform::FreeBytesOnDrive(dir / "missing/archive.mp3"), -1);
#endif
}

TEST_F(FsTest, ReplaceFileAtomicallyPutsTheNewFileInPlace) {
    const std::string archive = dir / "album.mp3", rebuilt = dir / "album.$$$";
    fixtures::WriteFile(archive, "old album");
    fixtures::WriteFile(rebuilt, "new album");
    platform::ReplaceFileAtomically(rebuilt, archive);
    EXPECT_EQ(fixtures::ReadFile(archive), "new album");
    // The rebuilt file is moved into place, not copied, so it is gone afterwards.
    EXPECT_FALSE(platform::PathExists(rebuilt));

    // Without an old file the new one simply takes the name.
    fixtures::WriteFile(rebuilt, "first album");
    platform::ReplaceFileAtomically(rebuilt, dir / "other.mp3");
    EXPECT_EQ(fixtures::ReadFile(dir / "other.mp3"), "first album");
}

TEST_F(FsTest, AFailedReplaceThrowsAndLeavesTheArchiveAlone) {
    const std::string archive = dir / "album.mp3";
    fixtures::WriteFile(archive, "old album");
    try {
        // With no new file the replace throws a Create error that names the target, and the old
        // archive keeps its content.
        platform::ReplaceFileAtomically(dir / "missing.$$$", archive);
        FAIL() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.Kind(), platform::FileErrorKind::Create);
        EXPECT_EQ(e.Path(), archive);
    }
    EXPECT_EQ(fixtures::ReadFile(archive), "old album");
}

// Blocks of every size one after another, small after large and the reverse,
// the source moved to a new owner midway, the last block cut by the source's end;
// from a place in line with the destination's within a page, and from one apart.
TEST_F(FsTest, CopyToMovesExactlyTheBytesAskedForBlockAfterBlock) {
    // (3<<20)+123 = 3145851 bytes, so large blocks do not divide it evenly.
    const std::string bytes = fixtures::SongBytes((3 << 20) + 123, 9);
    fixtures::WriteFile(dir / "source", bytes);
    // Start 3 puts the source offset out of line with the destination's within a page, while start
    // 0 keeps them in line.
    for (const std::size_t start : {0, 3}) {
        SCOPED_TRACE(start);
        platform::File source(dir / "source", platform::File::Mode::Read);
        platform::File dest(dir / "dest", platform::File::Mode::Create);
        source.Seek(static_cast<std::int64_t>(start));
        std::int64_t left = static_cast<std::int64_t>(bytes.size() - start);
        // The counts add up to 10 + 1048583 + 5000 + 1 = 1053594 bytes, each of which must be
        // copied in full.
        for (const std::int64_t count : {10, (1 << 20) + 7, 5000, 1}) {
            ASSERT_EQ(source.CopyTo(dest, count), count);
            left -= count;
        }
        // The moved-to file keeps the source's position.
        platform::File moved = std::move(source);
        // Asking for 4 MiB returns only what is left, because the source ends first: for start 0
        // that is 3145851 - 1053594 = 2092257 bytes.
        EXPECT_EQ(moved.CopyTo(dest, 4 << 20), left);
        // At the end of the source, CopyTo copies nothing and returns 0.
        EXPECT_EQ(moved.CopyTo(dest, 100), 0);
        dest.Close();
        EXPECT_TRUE(fixtures::ReadFile(dir / "dest") == bytes.substr(start));
    }
}

}  // namespace

// Long names from real 8.3 short names. Wine gives every long name a short alias
// (a hash-based form such as "LONG~FTD"), reports it through GetShortPathName and
// FindFirstFile's alternate name, and resolves it in every lookup, so these tests
// use the short names the system itself hands out, as the shell would pass them.
#include "platform/SBUtils.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "tests/support/fixtures.h"

namespace {

using platform::LongDirName;
using platform::LongFileName;

std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH];
    // The count returned excludes the terminator. Zero means failure and a count of MAX_PATH or
    // more means the name did not fit, so both throw.
    DWORD n = ::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) throw std::runtime_error("no short name for " + path);
    return std::string(buffer, n);
}

std::string StoredPath(const std::string& path) {
    char buffer[MAX_PATH];
    // Gives the path as the entries are stored, long and in their own letter case.
    DWORD n = ::GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) throw std::runtime_error("no long name for " + path);
    return std::string(buffer, n);
}

// The short alias of the last part of a path, where GetShortPathName cannot
// help (network paths under Wine).
std::string ShortNameOf(const std::string& path) {
    WIN32_FIND_DATAA data{};
    HANDLE find = ::FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot find " + path);
    ::FindClose(find);
    // cAlternateFileName is empty when the name already fits 8.3, and then the name itself is the
    // short form.
    return data.cAlternateFileName[0] ? data.cAlternateFileName : data.cFileName;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void MakeFolder(const std::string& path, DWORD attributes = 0) {
    if (!::CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot create " + path);
    if (attributes && !::SetFileAttributesA(path.c_str(), attributes)) throw std::runtime_error("attributes " + path);
}

void MakeFile(const std::string& path, DWORD attributes = 0) {
    fixtures::WriteFile(path, "song");
    if (attributes && !::SetFileAttributesA(path.c_str(), attributes)) throw std::runtime_error("attributes " + path);
}

// Enters folder for its lifetime and returns to the folder saved at construction when destroyed.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) {
        ::GetCurrentDirectoryA(sizeof saved_, saved_);
        if (!::SetCurrentDirectoryA(folder.c_str())) throw std::runtime_error("cannot enter " + folder);
    }
    ~CurrentFolder() { ::SetCurrentDirectoryA(saved_); }

private:
    char saved_[MAX_PATH];
};

class LongNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scratch path is turned into its stored long form, so the expected values built from
        // root match what LongFileName returns.
        root = StoredPath(dir.Path().string());
        folder = root + "\\Long Folder Name\\Second Long Folder";
        MakeFolder(root + "\\Long Folder Name");
        MakeFolder(folder);
        song = folder + "\\A Long Song Name.mp3";
        MakeFile(song);
    }

    fixtures::TempDir dir;
    std::string root;    // the scratch folder as stored
    std::string folder;  // two long-named folders below it
    std::string song;    // a long-named file in them
};

TEST_F(LongNameTest, ShortPathWithDriveComesBackLongInEveryPart) {
    const std::string shortSong = ShortPath(song);
    ASSERT_NE(shortSong, song);
    // No part may still contain "Long", which proves each folder and the file were given as short
    // names.
    ASSERT_EQ(shortSong.find("Long"), std::string::npos) << shortSong;  // every part is short
    EXPECT_EQ(LongFileName(shortSong), song);
    // LongDirName ends its result with a separator whether or not the input had one.
    EXPECT_EQ(LongDirName(ShortPath(folder)), folder + "\\");
    EXPECT_EQ(LongDirName(ShortPath(folder) + "\\"), folder + "\\");
    // Letter case comes from the entries as stored; the drive stays as given.
    EXPECT_EQ(LongFileName(Lower(song)), Lower(song.substr(0, 3)) + song.substr(3));
}

TEST_F(LongNameTest, AMissingFileComesBackUnchanged) {
    // A missing short name, a missing long name, a missing drive and a wildcard name all come back
    // exactly as given.
    for (const std::string& path : {ShortPath(folder) + "\\NOSUCH~1.MP3", folder + "\\No Such Song.mp3",
                                    std::string("Q:\\NOWHERE~1\\SONG~1.MP3"), std::string("song?.mp3")}) {
        EXPECT_EQ(LongFileName(path), path);
    }
}

TEST_F(LongNameTest, FoldersAreNotFilesAndPatternsNameNoFile) {
    // A folder passed to LongFileName stays short, and so does a wildcard pattern in it.
    EXPECT_EQ(LongFileName(ShortPath(folder)), ShortPath(folder));
    const std::string pattern = ShortPath(folder) + "\\*.mp3";
    EXPECT_EQ(LongFileName(pattern), pattern);
}

TEST_F(LongNameTest, HiddenAndSystemFilesComeBackUnchanged) {
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}}) {
        const std::string file = folder + "\\Secret Long Song " + std::to_string(attributes) + ".mp3";
        // Hidden or system files keep their short name.
        MakeFile(file, attributes);
        const std::string shortFile = ShortPath(file);
        EXPECT_EQ(LongFileName(shortFile), shortFile);
    }
}

TEST_F(LongNameTest, BelowAHiddenOrSystemFolderOnlyTheNameTurnsLong) {
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}}) {
        const std::string secret = folder + "\\Secret Long Folder " + std::to_string(attributes);
        MakeFolder(secret, attributes);
        MakeFile(secret + "\\Inside Long Song.mp3");
        const std::string shortSecret = ShortPath(secret);
        const std::string shortFile = ShortPath(secret + "\\Inside Long Song.mp3");
        // Below a hidden or system folder, the folder part stays short and only the file name is
        // expanded. LongDirName then returns that folder unchanged, without adding a separator.
        EXPECT_EQ(LongFileName(shortFile), shortSecret + "\\Inside Long Song.mp3");
        EXPECT_EQ(LongDirName(shortSecret), shortSecret);
    }
}

TEST_F(LongNameTest, ANameWithoutFolderUsesTheCurrentFolderAndStaysWithoutFolder) {
    CurrentFolder inside(folder);
    // The song's short name alone, with no folder part.
    const std::string shortName = ShortPath(song).substr(ShortPath(song).rfind('\\') + 1);
    ASSERT_NE(shortName, "A Long Song Name.mp3");
    EXPECT_EQ(LongFileName(shortName), "A Long Song Name.mp3");
    // A missing name without a folder comes back unchanged, with no folder added.
    EXPECT_EQ(LongFileName("Not Here.mp3"), "Not Here.mp3");
    // "C:name" means the name in drive C's current folder, not in its root.
    ASSERT_EQ(folder[1], ':');
    const std::string drive = folder.substr(0, 2);
    // The drive-relative form resolves against the drive's current folder, which CurrentFolder set
    // to folder.
    EXPECT_EQ(LongFileName(drive + shortName), drive + "A Long Song Name.mp3");
}

TEST(LongDirName, PathsWithoutDriveOrServerComeBackUnchanged) {
    for (const std::string& path : {std::string(""), std::string("Music\\Albums\\"), std::string("\\Music\\"),
                                    std::string("C:Music\\")}) {
        EXPECT_EQ(LongDirName(path), path);
    }
}

// Wine serves \\server\share from $WINEPREFIX/dosdevices/unc/server/share.
class NetworkPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* prefix = std::getenv("WINEPREFIX");
        if (!prefix) GTEST_SKIP() << "needs Wine's folder for network shares";
        // The Unix prefix behind Z:, with slashes turned into backslashes.
        std::string unc = std::string("Z:") + prefix + "/dosdevices/unc";
        for (char& c : unc)
            if (c == '/') c = '\\';
        // A random server name keeps runs from sharing a folder; TearDown removes it.
        server = "sgc" + std::to_string(std::random_device{}() % 100000);
        serverFolder = unc + "\\" + server;
        std::filesystem::create_directories(serverFolder + "\\Music");
    }
    void TearDown() override {
        std::error_code ec;
        // serverFolder stays empty when SetUp skipped, so there is nothing to remove.
        if (!serverFolder.empty()) std::filesystem::remove_all(serverFolder, ec);
    }

    std::string server, serverFolder;
};

TEST_F(NetworkPathTest, AFolderNotFoundKeepsServerAndFolderWhileTheNameTurnsLong) {
    const std::string share = "\\\\" + server + "\\Music";
    const std::string hidden = share + "\\Hidden Long Folder";
    MakeFolder(hidden, FILE_ATTRIBUTE_HIDDEN);
    MakeFile(hidden + "\\Network Long Song.mp3");
    // ShortNameOf is used because GetShortPathName gives nothing for network paths here.
    const std::string shortFolder = share + "\\" + ShortNameOf(hidden) + "\\";
    const std::string shortFile = shortFolder + ShortNameOf(hidden + "\\Network Long Song.mp3");
    ASSERT_EQ(shortFile.find("Long"), std::string::npos) << shortFile;
    // The server, share and hidden folder stay as given, and only the song name turns long.
    EXPECT_EQ(LongFileName(shortFile), shortFolder + "Network Long Song.mp3");
    EXPECT_EQ(LongFileName(share + "\\Missing Folder\\Song.mp3"), share + "\\Missing Folder\\Song.mp3");
}

TEST(IsWindowsNT, IsTrueOnEveryWindowsThatRunsThisCode) { EXPECT_TRUE(platform::IsWindowsNT()); }

}  // namespace

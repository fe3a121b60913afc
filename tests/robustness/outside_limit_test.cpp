// A full disk on Windows, made from outside: ctest starts this program under a
// file size limit (ulimit -f, SIGXFSZ ignored) that Wine turns into failing
// writes, and names the limit in SONGCRATE_FILE_SIZE_LIMIT. Without it the tests
// have nothing to check and skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/tunesheaf.h"
#include "tests/support/plugin.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"

namespace fs = fixtures::fs;

namespace {

class OutsideFileSizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* limit = std::getenv("SONGCRATE_FILE_SIZE_LIMIT");
        if (!limit) GTEST_SKIP() << "run by ctest under a file size limit only";
        limit_ = std::strtoull(limit, nullptr, 10);
        fixtures::Album album;
        album.songs = {{"a.mp3", fixtures::SongBytes(limit_ / 4, 1)}, {"b.mp3", fixtures::SongBytes(limit_ / 4, 2)}};
        original_ = fixtures::BuildArchive(album);
        fixtures::WriteFile(archive_, original_);
        fs::create_directories(songs_.Path());
        fixtures::WriteFile(big_, fixtures::SongBytes(limit_ * 3 / 4, 3));  // old archive + this > limit
    }

    void ExpectUnchanged(const std::string& what) {
        EXPECT_TRUE(fixtures::ReadFile(archive_) == original_) << what;
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), std::set<std::string>{"album.mp3"}) << what;
    }

    std::size_t limit_ = 0;
    fixtures::TempDir dir_, songs_;
    const std::string archive_ = dir_ / "album.mp3";
    const std::string big_ = songs_ / "big.mp3";
    std::string original_;
};

TEST_F(OutsideFileSizeLimit, AddingPastTheLimitIsAWriteErrorAndChangesNothing) {
    fixtures::MessageBoxCatcher boxes;
    EXPECT_EQ(fixtures::Plugin().Pack(archive_, {big_}), E_EWRITE);
    ExpectUnchanged("PackFiles");
    std::vector<std::string> files = {big_};
    try {
        tunesheaf::TTunesheafCreator(archive_).AddFiles(files, "", "", "W", 1);
        ADD_FAILURE() << "a failed write was reported as success";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.Kind(), platform::FileErrorKind::Write) << e.what();
    }
    ExpectUnchanged("AddFiles");
    boxes.Stop();
}

TEST_F(OutsideFileSizeLimit, ANewArchivePastTheLimitLeavesNoFile) {
    fixtures::WriteFile(songs_ / "more.mp3", fixtures::SongBytes(limit_ / 2, 4));
    std::vector<std::string> files = {big_, songs_ / "more.mp3"};
    EXPECT_THROW(tunesheaf::TTunesheafCreator(dir_ / "new.mp3").AddFiles(files, "A", "B", "W", 1),
                 platform::FileError);
    ExpectUnchanged("a new archive");
}

}  // namespace

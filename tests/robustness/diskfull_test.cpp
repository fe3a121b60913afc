// Writes that fail for want of room, and a rebuilt archive that does not fit
// beside the old one. Two ways to run out of room: a size limit on the process's
// files (RLIMIT_FSIZE in a child process, SIGXFSZ ignored or left to its default),
// and a small file system of its own (tmpfs in a private mount namespace, where
// the system allows it).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/tunesheaf.h"
#include "tests/robustness/layout.h"
#include "tests/support/plugin.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"

namespace fs = fixtures::fs;
using namespace tunesheaf;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Runs body in a child process whose files may not grow past limit bytes; a
// write beyond it fails with EFBIG, or raises SIGXFSZ, which ends a process that
// leaves it at its default. The child's result is body's (0 to 255), or 128 plus
// the signal that ended it.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body, bool signalIgnored = true) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(120);  // a child that hangs ends, so the test fails instead of waiting for ever
        std::signal(SIGXFSZ, signalIgnored ? SIG_IGN : SIG_DFL);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(250);
        int result = 251;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fixtures::Album AlbumOf(std::vector<fixtures::Song> songs) {
    fixtures::Album a;
    a.songs = std::move(songs);
    return a;
}

class FileSizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = fixtures::BuildArchive(AlbumOf({{"a.mp3", fixtures::SongBytes(kMiB, 1)},
                                                    {"b.mp3", fixtures::SongBytes(kMiB, 2)}}));
        fixtures::WriteFile(archive_, original_);
        fs::create_directories(songs_.Path());
        fixtures::WriteFile(bigSong_, fixtures::SongBytes(2 * kMiB, 3));
    }

    void ExpectUnchanged(const std::string& what) {
        EXPECT_TRUE(fixtures::ReadFile(archive_) == original_) << what;
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), std::set<std::string>{"album.mp3"}) << what;
    }

    fixtures::TempDir dir_, songs_;
    const std::string archive_ = dir_ / "album.mp3";
    const std::string bigSong_ = songs_ / "big.mp3";
    std::string original_;
};

TEST_F(FileSizeLimit, ExportsReportAWriteErrorAndKeepTheArchive) {
    fixtures::MessageBoxCatcher boxes;
    const rlim_t limit = original_.size() + kMiB / 2;  // the old archive fits, a bigger one does not
    EXPECT_EQ(WithFileSizeLimit(limit, [&] { return fixtures::Plugin().Pack(archive_, {bigSong_}); }), E_EWRITE);
    ExpectUnchanged("add past the limit");
    // Removing one song of two still needs a file of 1 MiB.
    EXPECT_EQ(WithFileSizeLimit(kMiB / 2, [&] { return fixtures::Plugin().Delete(archive_, {"a.mp3"}); }), E_EWRITE);
    ExpectUnchanged("remove past the limit");
    boxes.Stop();
}

// A host that leaves SIGXFSZ at its default is not ended by the plug-in: the
// write past the limit is a write error like any other, and the host's own
// handling of the signal is as it was.
TEST_F(FileSizeLimit, TheSignalOfTheLimitEndsNoHost) {
    fixtures::MessageBoxCatcher boxes;
    const rlim_t limit = original_.size() + kMiB / 2;
    const auto packThenCheckTheHandler = [&] {
        const int result = fixtures::Plugin().Pack(archive_, {bigSong_});
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        return now.sa_handler == SIG_DFL && !sigismember(&blocked, SIGXFSZ) ? result : 200;
    };
    EXPECT_EQ(WithFileSizeLimit(limit, packThenCheckTheHandler, false), E_EWRITE);
    ExpectUnchanged("add past the limit, signal at its default");
    EXPECT_EQ(WithFileSizeLimit(kMiB / 2, [&] { return fixtures::Plugin().Delete(archive_, {"a.mp3"}); }, false),
              E_EWRITE);
    ExpectUnchanged("remove past the limit, signal at its default");
    boxes.Stop();
}

TEST_F(FileSizeLimit, WriterThrowsAWriteErrorAndLeavesNoFile) {
    const auto writeError = [](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const platform::FileError& e) {
            return e.Kind() == platform::FileErrorKind::Write ? 0 : 1;
        }
        return 2;
    };
    const std::string fresh = dir_ / "fresh.mp3";
    EXPECT_EQ(WithFileSizeLimit(kMiB, [&] {
                  return writeError([&] {
                      std::vector<std::string> files = {bigSong_};
                      TTunesheafCreator(fresh).AddFiles(files, "A", "B", "W", 1);
                  });
              }),
              0);
    ExpectUnchanged("a new archive past the limit");
    EXPECT_EQ(WithFileSizeLimit(kMiB, [&] {
                  return writeError([&] {
                      std::vector<std::string> files = {bigSong_};
                      TTunesheafCreator(archive_).AddFiles(files, "", "", "W", 1);
                  });
              }),
              0);
    ExpectUnchanged("an added song past the limit");
}

// A tmpfs of a few MiB mounted for one test. The mount lives in a mount namespace
// private to this test program, so it disappears with the program whatever happens.
class SmallVolume : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ready_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
        fs::create_directories(volume_);
        const std::string options = "size=" + std::to_string(4 * kMiB);
        if (::mount("tmpfs", volume_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a small file system here";
        mounted_ = true;
        fs::create_directories(temp_.Path() / "tmp");
        const char* previous = std::getenv("TMPDIR");
        previousTmp_ = previous ? previous : "";
        hadTmp_ = previous != nullptr;
        ::setenv("TMPDIR", tempFolder_.c_str(), 1);
    }

    void TearDown() override {
        if (!mounted_) return;
        ::umount2(volume_.c_str(), MNT_DETACH);
        if (hadTmp_)
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::string Song(const std::string& name, std::size_t size, unsigned seed) {
        const std::string path = songs_ / name;
        fixtures::WriteFile(path, fixtures::SongBytes(size, seed));
        return path;
    }

    std::vector<fixtures::Song> ThreeSongs() const {
        return {{"a.mp3", fixtures::SongBytes(kMiB, 1)}, {"b.mp3", fixtures::SongBytes(kMiB, 2)},
                {"c.mp3", fixtures::SongBytes(kMiB, 3)}};
    }

    static bool ready_;
    bool mounted_ = false;
    fixtures::TempDir temp_, songs_;
    const std::string volume_ = temp_ / "volume";
    const std::string tempFolder_ = temp_ / "tmp";
    const std::string archive_ = volume_ + "/album.mp3";
    std::string previousTmp_;
    bool hadTmp_ = false;
};

bool SmallVolume::ready_ = false;

// Too little room beside the archive for the rebuilt one: the operation fails and
// changes nothing. It is never rebuilt elsewhere and copied back over the old
// archive, which a full disk or a crash during the copy would leave damaged.
TEST_F(SmallVolume, ARebuildThatDoesNotFitBesideTheArchiveFailsAndChangesNothing) {
    const std::string original = fixtures::BuildArchive(AlbumOf(ThreeSongs()));  // 3 MiB of a 4 MiB volume
    const std::string extra = Song("d.mp3", kMiB / 2, 4);
    const struct {
        const char* what;
        std::function<void()> operation;
    } cases[] = {
        {"remove one song of three", [&] { TTunesheafCreator(archive_).RemoveFiles({"b.mp3"}); }},
        {"add a song", [&] { TTunesheafCreator(archive_).AddFiles({extra}, "", "", "You", 1337); }},
    };
    for (const auto& c : cases) {
        fixtures::WriteFile(archive_, original);
        try {
            c.operation();
            ADD_FAILURE() << c.what << ": reported done";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.Kind(), platform::FileErrorKind::Write) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(fixtures::ReadFile(archive_) == original) << c.what;
        EXPECT_EQ(fixtures::FileNames(volume_), std::set<std::string>{"album.mp3"}) << c.what;
        EXPECT_TRUE(fixtures::FileNames(tempFolder_).empty()) << c.what;
    }
}

TEST_F(SmallVolume, AFullVolumeDuringARebuildChangesNothing) {
    fixtures::MessageBoxCatcher boxes;
    std::vector<fixtures::Song> one = {{"a.mp3", fixtures::SongBytes(kMiB, 1)}};
    const std::string original = fixtures::BuildArchive(AlbumOf(one));
    fixtures::WriteFile(archive_, original);
    const std::string big = Song("big.mp3", 3 * kMiB + kMiB / 2, 5);  // fits beside the old archive only in part
    fixtures::Plugin plugin;
    EXPECT_EQ(plugin.Pack(archive_, {big}), E_EWRITE);
    EXPECT_TRUE(fixtures::ReadFile(archive_) == original);
    EXPECT_EQ(fixtures::FileNames(volume_), std::set<std::string>{"album.mp3"});
    EXPECT_TRUE(fixtures::FileNames(tempFolder_).empty());

    std::vector<std::string> files = {big};
    EXPECT_THROW(TTunesheafCreator(volume_ + "/new.mp3").AddFiles(files, "A", "B", "W", 1), platform::FileError);
    EXPECT_EQ(fixtures::FileNames(volume_), std::set<std::string>{"album.mp3"})
        << "a half-written new archive stays behind";
    boxes.Stop();
}

TEST_F(SmallVolume, AFolderThatCannotBeWrittenChangesNothing) {
    fixtures::MessageBoxCatcher boxes;
    const std::string original = fixtures::BuildArchive(AlbumOf({{"a.mp3", "aaa"}, {"b.mp3", "bb"}}));
    fixtures::WriteFile(archive_, original);
    // Read-only even for root, which file permissions would not stop.
    ASSERT_EQ(::mount(nullptr, volume_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    fixtures::Plugin plugin;
    // The archive on it is as read-only as one whose permissions say so.
    EXPECT_EQ(plugin.Pack(archive_, {Song("c.mp3", 10, 6)}), E_EWRITE);
    EXPECT_EQ(plugin.Delete(archive_, {"a.mp3"}), E_EWRITE);
    EXPECT_TRUE(fixtures::ReadFile(archive_) == original);
    EXPECT_EQ(fixtures::FileNames(volume_), std::set<std::string>{"album.mp3"});
    boxes.Stop();
}

}  // namespace

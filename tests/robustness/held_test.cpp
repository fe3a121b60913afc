// Files another process holds open, and song files that are gone: every export
// answers with its code and the archive stays as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "tests/support/plugin.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"
#include "tests/support/process.h"

namespace fs = fixtures::fs;
using fixtures::Plugin;

namespace {

// Another process that holds a file open until it is let go: as a writer does,
// keeping everybody else out, or as a reader that lets other readers in.
class Holder {
public:
    enum class Way { Exclusive, Shared };
    Holder(const std::string& file, const fixtures::TempDir& dir, Way way)
        : ready_(dir / "held.ready"), release_(dir / "held.release"),
          process_(fixtures::ProgramBeside("fault_driver"),
                   {way == Way::Shared ? "share" : "hold", file, ready_, release_}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(ready_) && process_.Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(ready_)) throw std::runtime_error("the holding process did not take " + file);
    }
    ~Holder() {
        fixtures::WriteFile(release_, "");
        process_.Wait();
        fs::remove(ready_), fs::remove(release_);
    }

private:
    std::string ready_, release_;
    fixtures::Process process_;
};

class HeldFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::Album album;
        album.songs = {{"a.mp3", fixtures::SongBytes(70000, 1)}, {"b.mp3", fixtures::SongBytes(3, 2)}};
        original_ = fixtures::BuildArchive(album);
        fixtures::WriteFile(archive_, original_);
        fs::create_directories(songs_.Path());
        fixtures::WriteFile(song_, fixtures::SongBytes(40000, 3));
    }

    void ExpectUnchanged(const std::string& what) {
        EXPECT_TRUE(fixtures::ReadFile(archive_) == original_) << what;
        EXPECT_EQ(fixtures::FileNames(dir_.Path()), std::set<std::string>{"album.mp3"}) << what;
    }

    Plugin plugin_;
    fixtures::TempDir dir_, songs_, control_;
    const std::string archive_ = dir_ / "album.mp3";
    const std::string song_ = songs_ / "new.mp3";
    std::string original_;
};

TEST_F(HeldFiles, AFileHeldByAnotherProcessIsRefusedAndNothingChanges) {
    using Way = Holder::Way;
    const auto open = [&] {
        int result = -1;
        if (void* handle = plugin_.Open(archive_, result)) plugin_.CloseArchive(handle);
        return result;
    };
    const auto add = [&] { return plugin_.Pack(archive_, {song_}); };
    const auto remove = [&] { return plugin_.Delete(archive_, {"a.mp3"}); };
    const auto recognise = [&] { return plugin_.CanHandle(archive_); };
    const struct {
        const char* what;
        bool holdArchive;  // else the song file
        Way way;
        std::function<int()> run;
        int heldResult, freeResult;
    } cases[] = {
        {"add a song a writer holds", false, Way::Exclusive, add, E_EOPEN, E_SUCCESS},
        {"add to an archive a writer holds", true, Way::Exclusive, add, E_EOPEN, E_SUCCESS},
        {"delete from an archive a writer holds", true, Way::Exclusive, remove, E_EOPEN, E_SUCCESS},
        {"open an archive a writer holds", true, Way::Exclusive, open, E_EOPEN, E_SUCCESS},
        {"recognise an archive a writer holds", true, Way::Exclusive, recognise, 0, -1},
        // A media player playing the album: reading goes on, changing waits.
        {"add a song a player holds", false, Way::Shared, add, E_SUCCESS, E_SUCCESS},
        {"open an archive a player holds", true, Way::Shared, open, E_SUCCESS, E_SUCCESS},
        {"recognise an archive a player holds", true, Way::Shared, recognise, -1, -1},
        {"add to an archive a player holds", true, Way::Shared, add, E_EOPEN, E_SUCCESS},
        {"delete from an archive a player holds", true, Way::Shared, remove, E_EOPEN, E_SUCCESS},
    };
    for (const auto& c : cases) {
        {
            Holder holder(c.holdArchive ? archive_ : song_, control_, c.way);
            EXPECT_EQ(c.run(), c.heldResult) << c.what;
        }
        // A held file cannot even be read on Windows: look once it is free.
        if (c.heldResult != E_SUCCESS) ExpectUnchanged(c.what);
        // Let go, the same call gets through: the hold was the only obstacle.
        fixtures::WriteFile(archive_, original_);
        EXPECT_EQ(c.run(), c.freeResult) << c.what << ", after the other process let go";
        fixtures::WriteFile(archive_, original_);
    }
}

TEST_F(HeldFiles, ASongFileThatIsGoneIsRefusedAndNothingChanges) {
    const std::string present = songs_ / "c.mp3";
    fixtures::WriteFile(present, "ccc");
    fs::remove(song_);
    EXPECT_EQ(plugin_.Pack(archive_, {present, song_}), E_EOPEN);
    ExpectUnchanged("a song file that is gone");
}

}  // namespace

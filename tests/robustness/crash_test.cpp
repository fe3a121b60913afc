// An add or remove killed at any moment costs nothing: the archive is the old one
// byte for byte or the complete new one, and a temporary file beside it is the
// only trace. The writer runs in a process of its own that ends itself abruptly
// (SIGKILL, TerminateProcess) after a random delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/robustness/layout.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace fs = fixtures::fs;

namespace {

constexpr int kTrialsPerOperation = 30;

struct Operation {
    const char* verb;
    std::vector<std::string> items;  // file names under songs/, or song names
};

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::Album album;
        for (int i = 0; i < 6; ++i)
            album.songs.push_back({std::string(1, static_cast<char>('a' + i)) + ".mp3",
                                   fixtures::SongBytes(2 * 1024 * 1024 + 1000 * i, static_cast<unsigned>(i))});
        original_ = fixtures::BuildArchive(album);
        fs::create_directories(dir_.Path() / "work");
        fs::create_directories(dir_.Path() / "songs");
        fixtures::WriteFile(dir_ / "songs/new.mp3", fixtures::SongBytes(3 * 1024 * 1024, 40));
        fixtures::WriteFile(dir_ / "songs/b.mp3", fixtures::SongBytes(1024 * 1024 + 7, 41));
    }

    std::vector<std::string> DriverArgs(const Operation& op, long long killAfterUs, const std::string& archive) {
        std::vector<std::string> args = {op.verb, std::to_string(killAfterUs), archive};
        for (const std::string& item : op.items)
            args.push_back(std::string(op.verb) == "add" ? dir_ / ("songs/" + item) : item);
        return args;
    }

    // The new archive an uninterrupted run makes, and how long the operation takes.
    std::string CompleteRun(const Operation& op, long long& tookUs) {
        const std::string archive = dir_ / "complete.mp3";
        fixtures::WriteFile(archive, original_);
        const fixtures::ProcessResult r = fixtures::Run(driver_, DriverArgs(op, 0, archive));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        tookUs = std::max(1000LL, std::atoll(r.out.c_str()));
        EXPECT_TRUE(robustness::WellFormedArchive(archive));
        std::string bytes = fixtures::ReadFile(archive);
        fs::remove(archive);
        return bytes;
    }

    // Every file in the work folder besides the archive must be a temporary name of
    // it; true when there was one.
    bool OnlyTemporaryLeftovers(const std::string& trial) {
        bool any = false;
        for (const auto& e : fs::directory_iterator(dir_.Path() / "work")) {
            const std::string name = e.path().filename().string();
            if (name == "album.mp3") continue;
            EXPECT_TRUE(name.size() > 4 && name.compare(0, 5, "album") == 0 &&
                        name.compare(name.size() - 4, 4, ".$$$") == 0)
                << trial << ": unexpected file " << name;
            fs::remove(e.path());
            any = true;
        }
        return any;
    }

    void KillAtRandom(const Operation& op, std::mt19937& random, std::map<std::string, int>& outcomes) {
        long long took = 0;
        const std::string complete = CompleteRun(op, took);
        ASSERT_NE(complete, original_);
        // Anywhere from the start of the operation to a little after its end.
        std::uniform_int_distribution<long long> delay(1, took * 5 / 4);
        const std::string archive = dir_ / "work/album.mp3";
        for (int trial = 0; trial < kTrialsPerOperation; ++trial) {
            const long long after = delay(random);
            const std::string what = std::string(op.verb) + " killed after " + std::to_string(after) + " us";
            fixtures::WriteFile(archive, original_);
            fixtures::Process driver(driver_, DriverArgs(op, after, archive));
            // The driver ends itself at the kill point; Wine can leave a process stuck in
            // ending itself, and one still there long after is ended from outside, as abruptly.
            if (!driver.Ends(static_cast<int>(took / 1000) * 2 + 20000)) driver.Kill();
            const fixtures::ProcessResult r = driver.Wait();
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == kKilled) << what << ": exit " << r.exitCode << " " << r.err;

            const std::string now = fixtures::ReadFile(archive);
            if (now == original_) {
                ++outcomes["old archive"];
            } else {
                EXPECT_TRUE(now == complete) << what << ": the archive is neither the old nor the new one";
                EXPECT_TRUE(robustness::WellFormedArchive(archive)) << what;
                ++outcomes["new archive"];
            }
            ++outcomes[r.exitCode == 0 ? "finished before the kill" : "killed"];
            if (OnlyTemporaryLeftovers(what)) ++outcomes["temporary file left"];
        }
    }

#ifdef _WIN32
    static constexpr int kKilled = 9;
#else
    static constexpr int kKilled = 128 + 9;
#endif
    const std::string driver_ = fixtures::ProgramBeside("fault_driver");
    fixtures::TempDir dir_;
    std::string original_;
};

TEST_F(CrashTest, KilledAddsAndRemovesLeaveTheOldOrTheNewArchive) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::map<std::string, int> outcomes;
    // Adding replaces b.mp3 and appends new.mp3; removing drops two songs.
    KillAtRandom({"add", {"b.mp3", "new.mp3"}}, random, outcomes);
    KillAtRandom({"remove", {"c.mp3", "e.mp3"}}, random, outcomes);

    std::string summary = "seed " + std::to_string(seed);
    for (const auto& [what, count] : outcomes) summary += ", " + what + ": " + std::to_string(count);
    RecordProperty("outcomes", summary);
    std::printf("%s\n", summary.c_str());
    // Both ends must have been reached, and some kills must have hit a running rebuild.
    EXPECT_GT(outcomes["old archive"], 0) << summary;
    EXPECT_GT(outcomes["new archive"], 0) << summary;
    EXPECT_GT(outcomes["temporary file left"], 0) << summary;
}

}  // namespace

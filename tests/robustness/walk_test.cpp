// Create, add, remove and extract walked through every call they make to the file
// system: the Nth call fails as a full or failing disk would, or the process is
// killed there, for N = 1, 2, ... until the operation gets through. Each run must
// end with a true result and leave the folder as it was or as a complete run
// leaves it; only a killed run may leave a temporary file behind. The operation
// runs in the fault driver, a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/robustness/layout.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace fs = fixtures::fs;

namespace {

// Each run's whole trace is bounded: a walk that does not end is a failure.
constexpr long long kMaxCalls = 400;

struct Operation {
    const char* verb;
    bool albumExists;
    std::vector<std::string> items;  // file names under songs/, song names, or the extraction folder
};

const Operation kOperations[] = {
    {"create", false, {"a.mp3", "b.mp3"}},
    {"add", true, {"b.mp3", "new.mp3"}},  // replaces b.mp3, appends new.mp3
    {"remove", true, {"b.mp3"}},
    {"extract", true, {"out"}},
};

using Snapshot = std::map<std::string, std::string>;  // path under work/ -> bytes

class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::Album album;
        // Songs of a few blocks, so that copies take more than one call.
        for (int i = 0; i < 3; ++i)
            album.songs.push_back({std::string(1, static_cast<char>('a' + i)) + ".mp3",
                                   fixtures::SongBytes(100000 + 1000 * i, static_cast<unsigned>(i))});
        original_ = fixtures::BuildArchive(album);
        fs::create_directories(dir_.Path() / "songs");
        fixtures::WriteFile(dir_ / "songs/a.mp3", fixtures::SongBytes(70000, 30));
        fixtures::WriteFile(dir_ / "songs/b.mp3", fixtures::SongBytes(90000, 31));
        fixtures::WriteFile(dir_ / "songs/new.mp3", fixtures::SongBytes(120000, 32));
    }

    // The folder as the operation finds it.
    void Prepare(const Operation& op) {
        fs::remove_all(work_);
        fs::create_directories(work_ / "out");
        if (op.albumExists) fixtures::WriteFile((work_ / "album.mp3").string(), original_);
    }

    std::vector<std::string> Args(const Operation& op, const std::string& at) {
        std::vector<std::string> args = {op.verb, at, (work_ / "album.mp3").string()};
        for (const std::string& item : op.items) {
            const std::string verb = op.verb;
            args.push_back(verb == "create" || verb == "add" ? dir_ / ("songs/" + item)
                           : verb == "extract"               ? (work_ / item).string()
                                                             : item);
        }
        return args;
    }

    Snapshot Take() const {
        Snapshot files;
        for (const auto& e : fs::recursive_directory_iterator(work_))
            if (e.is_regular_file())
                files[fs::relative(e.path(), work_).generic_string()] = fixtures::ReadFile(e.path().string());
        return files;
    }

    static bool Temporary(const std::string& name) {
        const auto endsWith = [&](const std::string& tail) {
            return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        return endsWith(".$$$") || endsWith(".part");
    }

    // Every file is as it was before or after the operation, none is missing that
    // both had; the archive, the files an operation replaces whole, are one or the
    // other. Extracted songs are each complete or absent. Returns how many
    // temporary files were left.
    int ExpectBeforeOrAfter(const Snapshot& before, const Snapshot& after, const Snapshot& now, bool failed,
                            const std::string& what) {
        int leftovers = 0;
        for (const auto& [name, bytes] : now) {
            if (Temporary(name)) {
                ++leftovers;
                continue;
            }
            const auto b = before.find(name), a = after.find(name);
            EXPECT_TRUE((b != before.end() && b->second == bytes) || (a != after.end() && a->second == bytes))
                << what << ": " << name << " is neither the old nor the new file";
        }
        for (const auto& [name, bytes] : before) {
            if (after.count(name)) {
                EXPECT_TRUE(now.count(name)) << what << ": " << name << " is gone";
            }
        }
        // A failure of an album operation changes nothing.
        if (failed) {
            EXPECT_EQ(now.count("album.mp3"), before.count("album.mp3")) << what;
            if (now.count("album.mp3") && before.count("album.mp3")) {
                EXPECT_TRUE(now.at("album.mp3") == before.at("album.mp3")) << what << ": failed, but the album changed";
            }
        }
        if (now.count("album.mp3")) {
            EXPECT_TRUE(robustness::WellFormedArchive((work_ / "album.mp3").string())) << what;
        }
        return leftovers;
    }

#ifdef _WIN32
    static constexpr int kKilled = 9;
#else
    static constexpr int kKilled = 128 + 9;
#endif
    const std::string driver_ = fixtures::ProgramBeside("fault_driver");
    fixtures::TempDir dir_;
    const fs::path work_ = dir_.Path() / "work";
    std::string original_;
};

TEST_F(Walk, EveryFailingCallEndsInATrueResult) {
    int points = 0;
    std::string counts;
    for (const Operation& op : kOperations) {
        const int walked = points;
        Prepare(op);
        const Snapshot before = Take();
        const fixtures::ProcessResult complete = fixtures::Run(driver_, Args(op, "0"));
        ASSERT_EQ(complete.exitCode, 0) << op.verb << ": " << complete.err;
        const Snapshot after = Take();
        ASSERT_NE(before, after) << op.verb;
        for (long long n = 1;; ++n) {
            ASSERT_LE(n, kMaxCalls) << op.verb << " never gets through";
            const std::string what = std::string(op.verb) + " with call " + std::to_string(n) + " failing";
            Prepare(op);
            const fixtures::ProcessResult r = fixtures::Run(driver_, Args(op, "fail:" + std::to_string(n)));
            const bool reached = std::atoll(r.out.c_str()) >= n;
            const Snapshot now = Take();
            // A result code or an exception; never a crash.
            EXPECT_TRUE(r.exitCode >= 0 && r.exitCode <= 100) << what << ": exit " << r.exitCode << " " << r.err;
            EXPECT_EQ(ExpectBeforeOrAfter(before, after, now, r.exitCode != 0, what), 0) << what;
            if (r.exitCode == 0) {
                EXPECT_TRUE(now == after) << what << ": reported done, but the result differs";
            }
            if (!reached) {
                EXPECT_EQ(r.exitCode, 0) << what;
                break;
            }
            ++points;
        }
        counts += std::string(" ") + op.verb + " " + std::to_string(points - walked);
    }
    RecordProperty("fault_points", points);
    std::printf("fault points walked: %d (%s)\n", points, counts.c_str() + 1);
}

TEST_F(Walk, AKillAtEveryCallLeavesTheOldOrTheNewState) {
    int points = 0;
    std::string counts;
    for (const Operation& op : kOperations) {
        Prepare(op);
        const Snapshot before = Take();
        const fixtures::ProcessResult count = fixtures::Run(driver_, Args(op, "call:0"));
        ASSERT_EQ(count.exitCode, 0) << op.verb << ": " << count.err;
        const long long calls = std::atoll(count.out.c_str());
        ASSERT_GT(calls, 0) << op.verb;
        ASSERT_LE(calls, kMaxCalls) << op.verb;
        const Snapshot after = Take();
        for (long long n = 1; n <= calls; ++n) {
            const std::string what = std::string(op.verb) + " killed at call " + std::to_string(n);
            Prepare(op);
            const fixtures::ProcessResult r = fixtures::Run(driver_, Args(op, "call:" + std::to_string(n)));
            EXPECT_EQ(r.exitCode, kKilled) << what << ": " << r.err;
            ExpectBeforeOrAfter(before, after, Take(), false, what);
            ++points;
        }
        counts += std::string(" ") + op.verb + " " + std::to_string(calls);
    }
    RecordProperty("crash_points", points);
    std::printf("crash points walked: %d (%s)\n", points, counts.c_str() + 1);
}

}  // namespace

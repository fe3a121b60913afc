// Random sequences of create, add, remove and extract on names drawn from a
// hostile alphabet, run on real files and checked after every step against a
// plain in-memory album. Seeded: a failure prints the seed and step to replay with
//   SONGCRATE_MODEL_SEED=<seed> SONGCRATE_MODEL_STEPS=<steps> engine_tests --gtest_filter=AlbumModel.*
// (make model runs 20,000 steps on a seed of its own; the suite 4 seeds of 120).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/extract_song.h"
#include "engine/tunesheaf.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "tests/support/fixtures.h"

using namespace tunesheaf;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kSuiteSeeds = 4;
constexpr int kSuiteStepsPerSeed = 120;

struct ModelSong {
    std::string name;  // the file-name string it was packed from
    std::string data;
};

// Upper case the way songs are told apart: ASCII letters always, and on Windows
// the ANSI code page's other letters.
std::string Key(const std::string& name) { return platform::AnsiUpperCase(name); }

// The model's own statement of which names may be songs: written out here, not
// taken from the engine, so that both have to agree.
bool Travels(const std::string& name, const platform::TextConverter& text) {
    if (name.empty() || static_cast<unsigned char>(name.front()) <= ' ') return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
            return false;
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "COM1", "COM2", "COM3", "COM4", "COM5",
                               "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
                               "LPT8", "LPT9"})
        if (stem == device) return false;
    try {
        text.ToArchive(name);
    } catch (const platform::CodePageError&) {
        return false;
    }
    return true;
}

class AlbumModelRun {
public:
    AlbumModelRun(unsigned seed, const fs::path& root)
        : random_(seed), root_(root), archive_((root / "album.mp3").string()) {}

    // One random step, then the album checked against the model.
    void Step(int step) {
        const std::string what = Operation(step);
        SCOPED_TRACE(what);
        CheckAlbum();
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string Native(const std::string& archiveText) const { return text_.ToNative(archiveText); }

    // A name from pieces users and crafted files bring: case variants, blanks,
    // dots, device names, accents, other scripts, long names.
    std::string RandomName() {
        static const std::vector<std::string> stems = {
            "a", "A", "song", "SONG", "Song", "con", "CON", "nul", "Aux", "com1", "LPT9", "COM10", "CONSOLE",
            "\xE9t\xE9", "\xC9T\xC9", "Caf\xE9 cr\xE8me", "x x", "[][]", ".hidden", std::string(150, 'l'), "prn ",
        };
        static const std::vector<std::string> endings = {".mp3", ".MP3", ".Mp3", "", ".tar.gz"};
        static const std::vector<std::string> hostileEndings = {".", " ", ".mp3.", ".mp3 ", ". ", "?", ":x", "\t"};
        const auto any = [this](const std::vector<std::string>& from) {
            return from[static_cast<std::size_t>(Pick(static_cast<int>(from.size())))];
        };
        std::string name;
        const int prefix = Pick(30);
        if (prefix == 0) name = " ";
        if (prefix == 1) name = "\x01";
        name += Native(any(stems));
#ifndef _WIN32
        if (Pick(20) == 0) name += "\xD0\x96";  // Cyrillic: no place in Windows-1252
#endif
        return name + (Pick(5) == 0 ? any(hostileEndings) : any(endings));
    }

    // Song files of random names in a folder of their own. POSIX holds every one
    // of them, so the writer has to refuse by name; on Windows a name that does
    // not travel is passed as a path all the same, as a host might.
    std::vector<ModelSong> NewFiles(int step, std::vector<std::string>& paths) {
        const fs::path folder = root_ / ("step" + std::to_string(step));
        fs::create_directories(folder);
        std::vector<ModelSong> files;
        for (int i = 0, n = 1 + Pick(3); i < n; ++i) {
            ModelSong song{RandomName(), fixtures::SongBytes(static_cast<std::size_t>(Pick(3000)), random_())};
            const std::string path = folder.string() + "/" + song.name;
#ifdef _WIN32
            if (Travels(song.name, text_))
#endif
                fixtures::WriteFile(path, song.data);
            paths.push_back(path);
            files.push_back(std::move(song));
        }
        return files;
    }

    // What the model says packing files does: false when the writer must refuse.
    bool ModelPack(const std::vector<ModelSong>& files) {
        std::vector<std::string> keys;
        for (const ModelSong& f : files) {
            if (!Travels(f.name, text_)) return false;
            for (const std::string& k : keys)
                if (k == Key(f.name)) return false;
            keys.push_back(Key(f.name));
        }
        std::vector<ModelSong> next;
        for (const ModelSong& s : songs_)
            if (std::find(keys.begin(), keys.end(), Key(s.name)) == keys.end()) next.push_back(s);
        next.insert(next.end(), files.begin(), files.end());
        songs_ = std::move(next);
        exists_ = true;
        return true;
    }

    std::string Pack(int step) {
        std::vector<std::string> paths;
        const std::vector<ModelSong> files = NewFiles(step, paths);
        std::string what = (exists_ ? "add" : "create");
        for (const ModelSong& f : files) what += " \"" + EscapeControls(f.name, false) + "\"";
        const bool accepted = ModelPack(files);
        try {
            const std::int32_t code =
                TTunesheafCreator(archive_, text_).AddFiles(paths, "Artist \xE9", "Album", "W", 7);
            EXPECT_TRUE(accepted) << what << ": packed, the model refuses";
            EXPECT_EQ(code, E_SUCCESS) << what;
        } catch (const WriterError& e) {
            EXPECT_FALSE(accepted) << what << ": refused (" << e.what() << "), the model packs";
            EXPECT_EQ(e.Code(), E_NOT_SUPPORTED) << what;
        }
#ifdef _WIN32
        catch (const platform::FileError& e) {
            // Windows reads "name:x" as a stream of "name": no such file, refused all the same.
            EXPECT_FALSE(accepted) << what << ": failed (" << e.what() << "), the model packs";
        }
#endif
        return what;
    }

    std::string Remove() {
        std::vector<std::string> names;
        std::string what = "remove";
        for (int i = 0, n = 1 + Pick(2); i < n; ++i) {
            std::string name;
            if (!songs_.empty() && Pick(3) > 0) {
                name = songs_[static_cast<std::size_t>(Pick(static_cast<int>(songs_.size())))].name;
                if (Pick(2)) name = Key(name);  // as the user types it
            } else {
                do name = RandomName();
                while (!Travels(name, text_));
            }
            names.push_back(name);
            what += " \"" + EscapeControls(name, false) + "\"";
        }
        std::vector<ModelSong> next;
        for (const ModelSong& s : songs_) {
            bool named = false;
            for (const std::string& n : names) named = named || Key(n) == Key(s.name);
            if (!named) next.push_back(s);
        }
        const std::int32_t expected = next.size() == songs_.size() ? E_NO_FILES : E_SUCCESS;
        std::vector<std::string> stored;
        for (const std::string& n : names) stored.push_back(text_.ToArchive(n));
        TTunesheafCreator writer(archive_, text_);
        EXPECT_EQ(writer.RemoveFiles(stored), expected) << what;
        EXPECT_EQ(writer.SongsRemoved, songs_.size() - next.size()) << what;
        songs_ = std::move(next);
        return what;
    }

    std::string Extract(int step) {
        const fs::path folder = root_ / ("out" + std::to_string(step));
        fs::create_directories(folder);
        TTunesheafExtractor reader(archive_);
        EXPECT_TRUE(reader.ReadArchive(false));
        for (std::size_t i = 0; i < reader.Songs.size(); ++i)
            EXPECT_TRUE(ExtractSong(reader, static_cast<std::int32_t>(i),
                                    folder.string() + "/" + Native(PlainFileName(reader.Songs[i].Name))));
        std::set<std::string> expected;
        for (const ModelSong& s : songs_) {
            expected.insert(text_.ToUtf8(text_.ToArchive(s.name)));  // as the folder listing gives names
            EXPECT_TRUE(fixtures::ReadFile(folder.string() + "/" + s.name) == s.data) << s.name;
        }
        EXPECT_EQ(fixtures::FileNames(folder), expected);
        fs::remove_all(folder);
        return "extract";
    }

    std::string Operation(int step) {
        const int roll = Pick(10);
        if (!exists_ || roll < 6) return Pack(step);
        if (roll < 8) return Remove();
        return Extract(step);
    }

    // The album on disk holds exactly the model's songs, and nothing is left beside it.
    void CheckAlbum() {
        std::set<std::string> expectedFiles;
        for (const auto& entry : fs::directory_iterator(root_))
            if (entry.is_directory()) expectedFiles.insert(entry.path().filename().string());
        if (!exists_) {
            EXPECT_EQ(fixtures::FileNames(root_), expectedFiles) << "no album, and nothing else";
            return;
        }
        expectedFiles.insert("album.mp3");
        EXPECT_EQ(fixtures::FileNames(root_), expectedFiles);
        TTunesheafExtractor reader(archive_);
        ASSERT_TRUE(reader.ReadArchive(false));
        EXPECT_EQ(reader.Album, "Album");
        ASSERT_EQ(reader.Songs.size(), songs_.size());
        const std::string bytes = fixtures::ReadFile(archive_);
        for (std::size_t i = 0; i < songs_.size(); ++i) {
            EXPECT_EQ(Native(reader.Songs[i].Name), songs_[i].name) << "song " << i + 1;
            EXPECT_TRUE(bytes.substr(static_cast<std::size_t>(reader.Songs[i].Offset),
                                     static_cast<std::size_t>(reader.Songs[i].Size)) == songs_[i].data)
                << "song " << i + 1 << " \"" << EscapeControls(songs_[i].name, false) << "\"";
        }
    }

    std::mt19937 random_;
    const fs::path root_;
    const std::string archive_;
    const platform::TextConverter text_;
    bool exists_ = false;
    std::vector<ModelSong> songs_;
};

void RunModel(unsigned seed, int steps) {
    fixtures::TempDir dir;
    AlbumModelRun run(seed, dir.Path());
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("replay: SONGCRATE_MODEL_SEED=" + std::to_string(seed) + " SONGCRATE_MODEL_STEPS=" +
                     std::to_string(step));
        run.Step(step);
        if (::testing::Test::HasFailure()) return;  // the first disagreement is the one to replay
    }
}

}  // namespace

// The suite walks the same seeds every time; a longer run names its own seed.
TEST(AlbumModel, RandomStepsAgreeWithTheModel) {
    const char* seed = std::getenv("SONGCRATE_MODEL_SEED");
    const char* steps = std::getenv("SONGCRATE_MODEL_STEPS");
    const int stepsPerSeed = steps ? std::atoi(steps) : kSuiteStepsPerSeed;
    if (seed) return RunModel(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)), stepsPerSeed);
    for (unsigned s = 1; s <= kSuiteSeeds && !HasFailure(); ++s) RunModel(s, stepsPerSeed);
}

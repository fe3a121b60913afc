// Hand-built album archives and scratch folders for the tests. The builder lays
// the bytes out independently of the engine, so the engine is checked against it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fixtures {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return path_; }
    // The path of a file in the folder as 8-bit text.
    std::string operator/(const std::string& name) const;

private:
    fs::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// Paths in any script: the file names' UTF-8 text (as the library's windows show
// them), and the files themselves.
std::string Utf8(const fs::path& path);
void WriteFileAt(const fs::path& path, const std::string& bytes);
std::string ReadFileAt(const fs::path& path);
// The names of a folder's entries in UTF-8.
std::set<std::string> Utf8FileNames(const fs::path& folder);
// The names of the entries in a folder.
std::set<std::string> FileNames(const fs::path& folder);
// size bytes of a pattern that differs from song to song (seed).
std::string SongBytes(std::size_t size, unsigned seed);

// One ID3v2.3 frame: ID, big-endian size, two zero flag bytes, content.
std::string Frame(const std::string& id, const std::string& content);

struct Song {
    std::string name;
    std::string data;
};

struct Album {
    std::string album = "Blue Hours";
    std::string artist = "Night Trio";
    std::string comment = "You[][]0.1337";  // the COMM text after the prefix
    std::vector<Song> songs;
};

// The complete archive as the format lays it out.
std::string BuildArchive(const Album& album);

// The ID3 header, the given frames and padding up to the 1315-byte body.
std::string TagWithFrames(const std::string& frames, std::size_t bodySize = 1315);

// The 12-byte count field, and a 501-byte song record.
std::string CountField(const std::string& text);
std::string Record(const std::string& text);

// Standard frames of an album archive.
std::string MarkerFrame();
std::string PrefixedFrame(const std::string& id, const std::string& text);

// The worked example: Blue Hours / Night Trio / You 1337, two songs of 4123456 and 3000000 bytes.
Album WorkedExample();

// An album "Grüße" of the songs "Café" and "Zoë", written as "Μουσική Ωδή/Grüße - Zoë.mp3"
// under folder, as a user drags one from Explorer; its path.
fs::path WriteAccentedAlbum(const fs::path& folder);

}  // namespace fixtures

/*
 * Builds test data by hand and handles scratch files. TempDir makes a uniquely named folder and
 * deletes it with its contents, and the file helpers read and write whole files as raw bytes,
 * throwing on failure. BuildArchive lays an album out in order: an ID3v2.3 tag with marker, album,
 * artist and comment frames in a body padded to 1315 bytes, then a 12-byte song count, then one
 * 501-byte text record per song, then the songs' bytes back to back. Each record gives a song's
 * size and data offset divided by 10000, so the offsets rely on those fixed sizes.
 */
#include "tests/support/fixtures.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fixtures {

// create_directory returns false when the random name is taken, so a clash just tries another
// name; after 100 taken names, construction throws.
TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("sgc-test-" + std::to_string(rd()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// The error_code form keeps the destructor from throwing, and a folder that cannot be removed is
// left behind.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const { return (path_ / name).string(); }

namespace {

template <typename Path>
void Write(const Path& path, const std::string& bytes, const std::string& shown) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so both a failed open and a short write throw.
    if (!out) throw std::runtime_error("cannot write " + shown);
}

template <typename Path>
std::string Read(const Path& path, const std::string& shown) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + shown);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void WriteFile(const std::string& path, const std::string& bytes) { Write(path, bytes, path); }

std::string ReadFile(const std::string& path) { return Read(path, path); }

std::string Utf8(const fs::path& path) { return path.u8string(); }

void WriteFileAt(const fs::path& path, const std::string& bytes) { Write(path, bytes, Utf8(path)); }

std::string ReadFileAt(const fs::path& path) { return Read(path, Utf8(path)); }

std::set<std::string> Utf8FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(Utf8(e.path().filename()));
    return names;
}

std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string SongBytes(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    // Each byte is the low 8 bits of a 32-bit xorshift state started from the seed, so the same
    // size and seed always give the same bytes.
    std::uint32_t x = 2463534242u ^ (seed * 2654435761u);
    for (char& c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

std::string Frame(const std::string& id, const std::string& content) {
    std::string f = id;
    const std::size_t n = content.size();
    f += static_cast<char>(n >> 24), f += static_cast<char>(n >> 16), f += static_cast<char>(n >> 8),
        f += static_cast<char>(n);
    f += std::string(2, '\0');
    return f + content;
}

// The explicit length keeps the leading zero byte, where a plain literal would end.
std::string MarkerFrame() { return Frame("TIT2", std::string("\0Tunesheaf Album", 16)); }

std::string PrefixedFrame(const std::string& id, const std::string& text) {
    return Frame(id, std::string("\0Tunesheaf - ", 13) + text);
}

std::string TagWithFrames(const std::string& frames, std::size_t bodySize) {
    std::string tag = "ID3";
    tag += '\x03', tag += '\0', tag += '\0';
    // The tag size is syncsafe, with seven bits per byte: 1315 gives the bytes 0, 0, 10, 35.
    tag += static_cast<char>((bodySize >> 21) & 0x7F), tag += static_cast<char>((bodySize >> 14) & 0x7F);
    tag += static_cast<char>((bodySize >> 7) & 0x7F), tag += static_cast<char>(bodySize & 0x7F);
    std::string body = frames;
    if (body.size() < bodySize) body.resize(bodySize, '\0');
    return tag + body;
}

std::string CountField(const std::string& text) {
    std::string f = text;
    f.resize(12, ' ');
    return f;
}

std::string Record(const std::string& text) {
    std::string r = text;
    r.resize(501, ' ');
    return r;
}

namespace {

// value / 10000 written by hand, the way the format's examples show it.
std::string Number(long long value) {
    std::string sign = value < 0 ? "-" : "";
    if (value < 0) value = -value;
    std::string whole = std::to_string(value / 10000);
    // Adding 10000 before taking the digits keeps leading zeros. For example, 4123456 gives whole
    // 412 and fraction 3456, so "412.3456", while 3000000 gives "0000", which is trimmed to "300".
    std::string frac = std::to_string(10000 + value % 10000).substr(1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    return sign + whole + (frac.empty() ? "" : "." + frac);
}

}  // namespace

std::string BuildArchive(const Album& a) {
    std::string out = TagWithFrames(MarkerFrame() + PrefixedFrame("TALB", a.album) +
                                    PrefixedFrame("TPE1", a.artist) + PrefixedFrame("COMM", a.comment));
    out += CountField(std::to_string(a.songs.size()));
    // 1337 is the 10-byte ID3 header plus the 1315-byte body plus the 12-byte count field, which
    // holds while the frames fit in the body. With two songs, the first song's data starts at 1337
    // + 1002 = 2339, written "0.2339", and the second at 2339 + 4123456.
    long long offset = 1337 + 501 * static_cast<long long>(a.songs.size());
    for (const Song& s : a.songs) {
        out += Record(Number(static_cast<long long>(s.data.size())) + "[][]" + Number(offset) + "[][]" + s.name);
        offset += static_cast<long long>(s.data.size());
    }
    for (const Song& s : a.songs) out += s.data;
    return out;
}

Album WorkedExample() {
    Album a;
    a.songs = {{"01 Intro.mp3", SongBytes(4123456, 1)}, {"02 Rain.mp3", SongBytes(3000000, 2)}};
    return a;
}

fs::path WriteAccentedAlbum(const fs::path& folder) {
    Album album;
    // The literal is split so the 'e' is not read into the preceding hex escape. The names inside
    // the archive are single-byte text, while the folder and file names go through u8path.
    album.album = "Gr\xFC\xDF" "e";
    album.songs = {{"Caf\xE9.mp3", "one"}, {"Zo\xEB.mp3", "two"}};
    const fs::path path = folder / fs::u8path("Μουσική Ωδή") / fs::u8path("Grüße - Zoë.mp3");
    fs::create_directories(path.parent_path());
    WriteFileAt(path, BuildArchive(album));
    return path;
}

}  // namespace fixtures

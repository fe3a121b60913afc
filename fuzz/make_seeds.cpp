// Writes the seed corpora under fuzz/corpus/<target>/. The archives come from the
// test fixtures' independent layout, with songs kept small so the seeds stay
// small enough to commit and fast to mutate.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// One corpus file: name is its file name inside the target's folder, and bytes is its whole
// content, which may hold NUL bytes.
struct Seed {
    std::string name;
    std::string bytes;
};

// The first five seeds go through the fixtures' BuildArchive; the last three are put together by
// hand so the tag can hold frames or a version byte that an album built from songs alone does not
// have.
std::vector<Seed> ArchiveSeeds() {
    Album empty;
    Album one;
    one.songs = {{"01 Intro.mp3", SongBytes(700, 1)}};
    // The worked example's album, names and wrapper, with small songs.
    Album worked;
    worked.songs = {{"01 Intro.mp3", SongBytes(412, 1)}, {"02 Rain.mp3", SongBytes(300, 2)}};
    Album several;
    // An empty song, and a name containing the same "[][]" that separates the fields in the record
    // text below.
    several.songs = {{"a.mp3", SongBytes(33, 3)}, {"empty.mp3", ""}, {"c [][] d.mp3", SongBytes(120, 4)},
                     {"d.mp3", SongBytes(5, 5)}};
    Album noId;
    noId.comment = "Nobody[][]x";
    noId.songs = {{"x.mp3", "xyz"}};

    // Extra frames around the album's own, as a tagger might leave them.
    const std::string extra = Frame("TYER", std::string("\0" "2001", 5)) + MarkerFrame() +
                              Frame("TXXX", std::string("\0note\0text", 10)) + PrefixedFrame("TALB", "Blue Hours") +
                              Frame("PRIV", std::string(40, '\x7f')) + PrefixedFrame("TPE1", "Night Trio") +
                              PrefixedFrame("COMM", "You[][]0.1337");
    // A count field of "1" followed by a single record and the four bytes "song" as that song's
    // data.
    const std::string withExtra =
        TagWithFrames(extra) + CountField("1") + Record("0.0004[][]0.1838[][]s.mp3") + "song";
    // A tag with only a title frame followed by song bytes, and no count field or record after it.
    const std::string plain = TagWithFrames(Frame("TIT2", std::string("\0A Song", 7))) + SongBytes(64, 9);
    std::string v24 = TagWithFrames(MarkerFrame()) + CountField("0");
    // In an ID3v2 header the byte at offset 3 is the major version, so this marks the tag as
    // version 2.4.
    v24[3] = 0x04;
    return {{"empty", BuildArchive(empty)},   {"one", BuildArchive(one)},
            {"worked", BuildArchive(worked)}, {"several", BuildArchive(several)},
            {"no-id", BuildArchive(noId)},    {"extra-frames", withExtra},
            {"plain-mp3", plain},             {"id3v24", v24}};
}

// Decimal fractions, a plain integer, a negative value, an exponent, blanks around digits, a '$'
// form, a '0x' form and text with no digits; the seeds are named n0 to n11 in that order.
std::vector<Seed> NumberSeeds() {
    std::vector<Seed> seeds;
    const char* texts[] = {"412.3456", "0.2339", "0.05",  "412",      "-0.0001", "12345.6789",
                           "0.00005",  "1e3",    " 7  ", "$FFFFFFFF", "0x7fffffff", "abc"};
    int i = 0;
    for (const char* t : texts) seeds.push_back({"n" + std::to_string(i++), t});
    // Backslashes, a drive colon and a ".." part, for PlainFileName.
    seeds.push_back({"path", "C:\\music\\..\\01 Intro.mp3"});
    return seeds;
}

// The seeds cover CRLF line ends after a comment line, a section of another name, a lower-case
// section name, blanks and quotes around a value, the same section twice, and a 2100-character
// value.
std::vector<Seed> ProfileSeeds() {
    return {{"plain", "[Songcrate]\nWrapper=You\nWrapperID=1337\n"},
            {"crlf-quoted",
             "; comment\r\n[Other]\r\nWrapper=no\r\n[songcrate]\r\n  wrapper = \"Me \" \r\nWrapperID=$539\r\n"},
            {"twice", "[Songcrate]\nWrapperID=0x10\n[Songcrate]\nWrapper=second\n"},
            {"long", "[Songcrate]\nWrapper=" + std::string(2100, 'w') + "\nWrapperID=-5\n"}};
}

// The lengths are given explicitly because the NULs inside would end a C string early: 14 and 46
// bytes each keep the NUL after the last entry, and the fuzz target adds the closing NULs itself.
std::vector<Seed> FileListSeeds() {
    return {{"three", std::string("a.mp3\0b\0c.mp3\0", 14)},
            {"paths", std::string("C:\\music\\01 Intro.mp3\0sub\\02 Rain.mp3\0folder\\\0", 46)},
            {"empty", ""}};
}

// create_directories also makes root when it is missing and does not fail when the folders already
// exist.
void WriteSeeds(const fs::path& root, const std::string& target, const std::vector<Seed>& seeds) {
    fs::create_directories(root / target);
    for (const Seed& s : seeds) WriteFile((root / target / s.name).string(), s.bytes);
}

}  // namespace

// Exit code 2 means the call was wrong. Each target's seeds go into a subfolder named after its
// fuzz target's source file.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    WriteSeeds(root, "archive_fuzz", ArchiveSeeds());
    WriteSeeds(root, "number_fuzz", NumberSeeds());
    WriteSeeds(root, "profile_fuzz", ProfileSeeds());
    WriteSeeds(root, "filelist_fuzz", FileListSeeds());
    return 0;
}

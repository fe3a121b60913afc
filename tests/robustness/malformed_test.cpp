// Damaged and foreign files through every way in: the plug-in's exports and the
// command-line tool. Each gives a clear result, nothing crashes, and extraction
// writes nothing outside its destination folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/robustness/layout.h"
#include "tests/support/plugin.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"
#include "tests/support/process.h"

namespace fs = fixtures::fs;
using namespace fixtures;
using fixtures::kSep;

namespace {

// One damaged or foreign input, with the results each way in must give. scans decides what
// CanHandle answers (-1 or 0), the OpenResult, and whether deleting an absent name gives
// E_NO_FILES or E_BAD_ARCHIVE. extractCodes is compared in order with the ProcessFile results of
// the extraction loop. layoutSound defaults to false, so only a case that sets it expects the
// tool's verify to exit 0.
struct Case {
    const char* what;
    std::string bytes;
    bool scans;                    // the reader takes it for an album archive
    std::vector<int> extractCodes;  // ProcessFile's results, song by song
    // When this is E_SUCCESS the rebuilt archive must pass WellFormedArchive; any other code means
    // the file must keep its exact bytes.
    int rebuildCode;               // PackFiles of one more song
    bool layoutSound = false;      // the songs lie where the layout puts them
};

// Builds a 10-byte ID3v2 header: "ID3", the version byte, a zero revision and zero flags, then the
// tag size as four 7-bit bytes, most significant first. For example, 1315 = 10*128 + 35 gives the
// size bytes 0, 0, 10, 35. The mask keeps only the low 28 bits of tagSize.
std::string Header(std::uint32_t tagSize, unsigned char version = 3) {
    std::string h = "ID3";
    h += static_cast<char>(version), h += '\0', h += '\0';
    for (int shift : {21, 14, 7, 0}) h += static_cast<char>((tagSize >> shift) & 0x7F);
    return h;
}

// Builds a fresh list on each call, so both tests walk the same cases. marker and tag are the
// shared valid prefix, one adds a count field of "1", and data is 100 bytes of song body.
std::vector<Case> Cases() {
    const std::string marker = MarkerFrame();
    const std::string tag = TagWithFrames(marker);
    const std::string one = tag + CountField("1");
    const std::string data(100, 'd');
    return {
        // Every way the scan can refuse a file.
        {"empty file", "", false, {}, E_BAD_ARCHIVE},
        {"header cut short", "ID3\x03", false, {}, E_BAD_ARCHIVE},
        {"no ID3 tag", std::string(3000, '\xFF'), false, {}, E_BAD_ARCHIVE},
        {"ID3v2.4", Header(1315, 4) + tag.substr(10), false, {}, E_BAD_ARCHIVE},
        {"ordinary title",
         TagWithFrames(Frame("TIT2", std::string("\0Song", 5))) + CountField("0"),
         false,
         {},
         E_BAD_ARCHIVE},
        {"ordinary album", TagWithFrames(marker + Frame("TALB", std::string("\0Abbey", 6))), false, {}, E_BAD_ARCHIVE},
        {"ordinary artist", TagWithFrames(marker + Frame("TPE1", std::string("\0Band", 5))), false, {}, E_BAD_ARCHIVE},
        {"ordinary comment",
         TagWithFrames(marker + Frame("COMM", std::string("\0engHi", 6))),
         false,
         {},
         E_BAD_ARCHIVE},
        {"no marker", TagWithFrames(PrefixedFrame("TALB", "x")) + CountField("0"), false, {}, E_BAD_ARCHIVE},
        {"frame larger than the frame buffer",
         Header(20000) + marker + Frame("PRIV", std::string(10242, 'p')),
         false,
         {},
         E_BAD_ARCHIVE},
        {"frame reaching past the end",
         Header(1315) + "TIT2" + std::string("\0\0\x01\0\0\0\0Tune", 11),
         false,
         {},
         E_BAD_ARCHIVE},
        {"tag ends before its size", tag.substr(0, 600), false, {}, E_BAD_ARCHIVE},
        {"no count field", tag + "1  ", false, {}, E_BAD_ARCHIVE},
        {"count is letters", tag + CountField("abc"), false, {}, E_BAD_ARCHIVE},
        {"count far beyond the records",
         tag + CountField("2147483647") + Record("0[][]0[][]a"),
         false,
         {},
         E_BAD_ARCHIVE},
        {"record without separators", one + Record("a.mp3"), false, {}, E_BAD_ARCHIVE},
        {"record size not a number", one + Record("x[][]0.1838[][]a.mp3"), false, {}, E_BAD_ARCHIVE},
        {"record offset not a number", one + Record("0.01[][]y[][]a.mp3"), false, {}, E_BAD_ARCHIVE},
        // Records the scan accepts whose data is not where the layout puts it.
        {"song reaching past the end",
         one + Record("0.0200[][]0.1838[][]long.mp3") + data,
         true,
         {E_BAD_DATA},
         E_BAD_ARCHIVE},
        {"song far past the end",
         one + Record("0.0010[][]214748.3647[][]far.mp3") + data,
         true,
         {E_BAD_DATA},
         E_BAD_ARCHIVE},
        {"negative size", one + Record("-0.0001[][]0.1838[][]neg.mp3") + data, true, {E_SUCCESS}, E_BAD_ARCHIVE},
        {"negative offset", one + Record("0.0010[][]-1[][]before.mp3") + data, true, {E_BAD_DATA}, E_BAD_ARCHIVE},
        {"overlapping songs",
         tag + CountField("2") + Record("0.0100[][]0.2339[][]a.mp3") + Record("0.0100[][]0.2389[][]b.mp3") +
             std::string(150, 'o'),
         true,
         {E_SUCCESS, E_SUCCESS},
         E_SUCCESS},
        {"song inside the tag", one + Record("0.01[][]0[][]tag.mp3") + data, true, {E_SUCCESS}, E_SUCCESS},
        {"bytes after the last song",
         one + Record("0.0100[][]0.1838[][]a.mp3") + data + "trailing",
         true,
         {E_SUCCESS},
         E_SUCCESS},
        {"names leading out of the folder",
         tag + CountField("3") + Record("0.0001[][]0.2840[][]../../escape.mp3") +
             Record("0.0001[][]0.2841[][]C:\\evil\\drive.mp3") + Record("0.0001[][]0.2842[][]..") + "123",
         true,
         {E_SUCCESS, E_SUCCESS, E_SUCCESS},
         E_SUCCESS,
         true},
    };
}

// root_ holds one "case" folder at a time. songs_ is a separate folder, so extra_ lies outside
// root_ and the exact name sets checked in ExpectNothingOutsideOut stay true.
class Malformed : public ::testing::Test {
protected:
    // A scratch folder per case: the archive and the destination folder "out".
    std::string Prepare(const Case& c) {
        // Removing the previous case's folder first keeps that case's extracted files from
        // counting against this one.
        fs::remove_all(root_.Path() / "case");
        fs::create_directories(root_.Path() / "case" / "out");
        const std::string archive = root_ / "case/album.mp3";
        WriteFile(archive, c.bytes);
        return archive;
    }

    // Nothing beside the archive and the destination folder, nothing above them.
    void ExpectNothingOutsideOut(const Case& c) {
        // The case folder may hold only album.mp3 and out, and the root only case. Inside out,
        // every entry must be a regular file, so any directory a hostile name created there fails
        // the case.
        EXPECT_EQ(FileNames(root_.Path() / "case"), (std::set<std::string>{"album.mp3", "out"})) << c.what;
        EXPECT_EQ(FileNames(root_.Path()), std::set<std::string>{"case"}) << c.what;
        for (const auto& e : fs::recursive_directory_iterator(root_.Path() / "case" / "out"))
            EXPECT_TRUE(e.is_regular_file()) << c.what << ": " << e.path();
    }

    TempDir root_, songs_;
    const std::string extra_ = songs_ / "extra.mp3";
};

// For each case this runs recognition, open, extraction of every header, and then two writes: a
// delete of an absent name and a pack of extra_. It checks containment once after the reads and
// again after the writes.
TEST_F(Malformed, ThroughTheExports) {
    fixtures::Plugin plugin;
    WriteFile(extra_, "extra");
    MessageBoxCatcher boxes;  // damaged positions are explained in a box
    for (const Case& c : Cases()) {
        const std::string archive = Prepare(c);
        EXPECT_EQ(plugin.CanHandle(archive), c.scans ? -1 : 0) << c.what;
        int openResult = -1;
        void* handle = plugin.Open(archive, openResult);
        EXPECT_EQ(openResult, c.scans ? E_SUCCESS : E_EOPEN) << c.what;
        EXPECT_EQ(handle != nullptr, c.scans) << c.what;
        if (handle) {
            std::vector<int> codes;
            // The destination goes in as a writable char buffer ending in the platform separator,
            // the form the host passes, because ProcessFile takes a char*.
            std::string out = root_ / "case/out" + std::string(1, kSep);
            tHeaderData header{};
            // The loop stops at the first ReadHeader result other than E_SUCCESS, so codes holds
            // one ProcessFile result per header reached. The loop runs only with a handle, so
            // cases that do not scan never reach it.
            while (plugin.ReadHeader(handle, &header) == E_SUCCESS)
                codes.push_back(plugin.ProcessFile(handle, PK_EXTRACT, &out[0], header.FileName));
            EXPECT_EQ(codes, c.extractCodes) << c.what;
            EXPECT_EQ(plugin.CloseArchive(handle), E_SUCCESS);
        }
        ExpectNothingOutsideOut(c);

        // A name it does not hold changes nothing, damaged or not.
        EXPECT_EQ(plugin.Delete(archive, {"not-there.mp3"}), c.scans ? E_NO_FILES : E_BAD_ARCHIVE) << c.what;
        EXPECT_TRUE(ReadFile(archive) == c.bytes) << c.what;
        // extra_ lies outside the case folder, so a successful pack adds no file beside the
        // archive.
        EXPECT_EQ(plugin.Pack(archive, {extra_}), c.rebuildCode) << c.what;
        if (c.rebuildCode == E_SUCCESS) {
            EXPECT_TRUE(robustness::WellFormedArchive(archive)) << c.what << ": the rebuild mends the layout";
        } else {
            EXPECT_TRUE(ReadFile(archive) == c.bytes) << c.what;
        }
        ExpectNothingOutsideOut(c);
    }
    boxes.Stop();
}

// info must exit 0 exactly when the reader scans the file. verify must exit 0 exactly when the
// layout is sound, and any failure must print a message prefixed "songcrate: ".
TEST_F(Malformed, ThroughTheCommandLineTool) {
    const std::string tool = ProgramBeside("songcrate");
    for (const Case& c : Cases()) {
        const std::string archive = Prepare(c);
        const ProcessResult info = fixtures::Run(tool, {"info", archive});
        EXPECT_EQ(info.exitCode, c.scans ? 0 : 1) << c.what << "\n" << info.err;
        const ProcessResult verify = fixtures::Run(tool, {"-q", "verify", archive});
        EXPECT_EQ(verify.exitCode, c.layoutSound ? 0 : 1) << c.what << "\n" << verify.out << verify.err;
        if (!c.layoutSound) {
            EXPECT_NE(verify.err.find("songcrate: "), std::string::npos) << c.what << "\n" << verify.err;
        }

        // For an archive that scans, extract may succeed or fail depending on the damage, but only
        // with exit 0 or 1. For a file that does not scan it must exit 1, and any failure must
        // carry the tool's prefix.
        const ProcessResult extract = fixtures::Run(tool, {"-q", "extract", archive, "-C", root_ / "case/out"});
        EXPECT_TRUE(extract.exitCode == 0 || extract.exitCode == 1) << c.what << ": exit " << extract.exitCode;
        if (extract.exitCode != 0) {
            EXPECT_NE(extract.err.find("songcrate: "), std::string::npos) << c.what;
        }
        if (!c.scans) {
            EXPECT_EQ(extract.exitCode, 1) << c.what;
        }
        // None of the tool's three commands may change the archive, even when extraction fails
        // partway.
        EXPECT_TRUE(ReadFile(archive) == c.bytes) << c.what;
        ExpectNothingOutsideOut(c);
    }
}

}  // namespace

// The packer as real hosts use it: paths in any script through the wide exports,
// two archives extracted at once from two threads, and on Linux the file
// manager's own encoding, file names, configuration folder and dialogs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "packer/extension.h"
#include "packer/wcxhead.h"
#include "tests/support/fixtures.h"
#include "tests/support/message_boxes.h"
#include "tests/support/plugin.h"
#include "packer/wcxhead.h"

namespace fs = fixtures::fs;

namespace {

// A path or name as the wide exports take it.
struct Wide {
    // Appends one NUL so get() points to a terminated string; for a list from WideList this is the
    // extra NUL that ends the list, so {u"a", u"b"} becomes a\0b\0\0.
    explicit Wide(const std::u16string& text) : text_(text) { text_.push_back(u'\0'); }
    explicit Wide(const fs::path& path) : Wide(path.u16string()) {}
    // The pointer stays valid only as long as this Wide lives and its text is not changed.
    WcxChar* get() { return reinterpret_cast<WcxChar*>(&text_[0]); }

private:
    std::u16string text_;
};

// A host list of wide entries: each NUL-terminated, then one more NUL.
Wide WideList(const std::vector<std::u16string>& entries) {
    std::u16string list;
    // Each entry carries its own NUL; the terminating one comes from the Wide constructor.
    for (const std::u16string& e : entries) list += e + u'\0';
    return Wide(list);
}

// Reads a header field only up to its first NUL.
std::u16string FieldText(const WcxChar* field) { return std::u16string(reinterpret_cast<const char16_t*>(field)); }

// Binary mode writes the bytes unchanged, and the fs::path overload opens names in any script.
void WritePath(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadPath(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostTest : public ::testing::Test {
protected:
    fixtures::Plugin plugin_;
    fixtures::TempDir dir_;
};

}  // namespace

TEST_F(HostTest, AnAlbumInAFolderOfAnyScriptRoundTripsThroughTheWideExports) {
    // The folder names are Greek and Japanese, outside any 8-bit code page; only the song names
    // stored inside the archive have to fit one.
    const fs::path folder = dir_.Path() / u"Μουσική" / u"音楽";
    fs::create_directories(folder / u"src");
    fs::create_directories(folder / u"出力");
    const fs::path archive = folder / u"Night Trio - Blue Hours.mp3";
    WritePath(folder / u"src" / u"Café.mp3", "cafe song");
    WritePath(folder / u"src" / u"Ωδή.mp3", "ode");

    fixtures::Album album;
    album.songs = {{"01 Intro.mp3", "intro"}};
    // The archive starts with a single song, so the packed songs follow it.
    WritePath(archive, fixtures::BuildArchive(album));
    // Appending u"" ends the source path with a separator, so the list names are taken relative to
    // src.
    Wide src(folder / u"src" / u""), packed(archive);
    // "Café.mp3" fits the archive's code page and is added.
    EXPECT_EQ(plugin_.PackFilesW(packed.get(), nullptr, src.get(), WideList({u"Café.mp3"}).get(), 0), 0);
    // Song names are 8-bit text in the archive's code page: a name it cannot hold is
    // refused with the reason, never stored as question marks.
    {
        // The catcher collects every box shown while it lives; Stop returns their texts.
        fixtures::MessageBoxCatcher boxes;
        // "Ωδή.mp3" fits no 8-bit code page, so the pack is refused with E_NOT_SUPPORTED and
        // exactly one box.
        EXPECT_EQ(plugin_.PackFilesW(packed.get(), nullptr, src.get(), WideList({u"Ωδή.mp3"}).get(), 0),
                  E_NOT_SUPPORTED);
        const std::vector<std::string> shown = boxes.Stop();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("cannot be stored in an album archive"), std::string::npos) << shown[0];
    }
    EXPECT_NE(plugin_.CanYouHandleThisFileW(packed.get()), 0);

    tOpenArchiveDataW open{};
    open.ArcName = packed.get();
    open.OpenMode = 1;
    void* handle = plugin_.OpenArchiveW(&open);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(open.OpenResult, 0);
    std::vector<tHeaderDataExW> header(1);
    ASSERT_EQ(plugin_.ReadHeaderExW(handle, &header[0]), 0);
    EXPECT_TRUE(FieldText(header[0].FileName) == u"01 Intro.mp3");
    // Skips the intro, so the next ReadHeaderExW moves on to the packed song.
    EXPECT_EQ(plugin_.ProcessFileW(handle, PK_SKIP, nullptr, nullptr), 0);
    ASSERT_EQ(plugin_.ReadHeaderExW(handle, &header[0]), 0);
    // ArcName gives back the archive's full wide path unchanged.
    EXPECT_TRUE(FieldText(header[0].ArcName) == archive.u16string());
    EXPECT_TRUE(FieldText(header[0].FileName) == u"Café.mp3");
    // 9 is the length of "cafe song".
    EXPECT_EQ(header[0].UnpSize, 9u);
    Wide out(folder / u"出力"), name(std::u16string(u"Café.mp3"));
    EXPECT_EQ(plugin_.ProcessFileW(handle, PK_EXTRACT, out.get(), name.get()), 0);
    // After the two songs, reading again reports E_END_ARCHIVE.
    EXPECT_EQ(plugin_.ReadHeaderExW(handle, &header[0]), E_END_ARCHIVE);
    EXPECT_EQ(plugin_.CloseArchive(handle), 0);
    EXPECT_EQ(ReadPath(folder / u"出力" / u"Café.mp3"), "cafe song");

    // Deleting "Café.mp3" succeeds; "Ωδή.mp3" was never added, so deleting it reports E_NO_FILES.
    EXPECT_EQ(plugin_.DeleteFilesW(packed.get(), WideList({u"Café.mp3"}).get()), 0);
    EXPECT_EQ(plugin_.DeleteFilesW(packed.get(), WideList({u"Ωδή.mp3"}).get()), E_NO_FILES);
    // A fresh Wide for reopening; the archive still begins with the intro after the delete.
    Wide again(archive);
    open.ArcName = again.get();
    handle = plugin_.OpenArchiveW(&open);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(plugin_.ReadHeaderExW(handle, &header[0]), 0);
    EXPECT_TRUE(FieldText(header[0].FileName) == u"01 Intro.mp3");
    plugin_.CloseArchive(handle);
}

TEST_F(HostTest, TheExtendedRecordListsWholeNamesAndTheOldOneCutsThem) {
    fixtures::Album album;
    // The name is 304 characters: 300 letters plus ".mp3".
    const std::string longName = std::string(300, 'n') + ".mp3";
    album.songs = {{longName, "x"}};
    const std::string archive = dir_ / "album.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    int result;
    void* handle = plugin_.Open(archive, result);
    ASSERT_NE(handle, nullptr);
    std::vector<tHeaderDataEx> ex(1);
    ASSERT_EQ(plugin_.ReadHeaderEx(handle, &ex[0]), 0);
    // The extended record carries the whole 304-character name and the archive's path.
    EXPECT_EQ(std::string(ex[0].FileName), longName);
    EXPECT_STREQ(ex[0].ArcName, archive.c_str());
    tHeaderData header;
    ASSERT_EQ(plugin_.ReadHeader(handle, &header), 0);
    // The old record cuts the same name to its first 259 characters.
    EXPECT_EQ(std::string(header.FileName), longName.substr(0, 259));
    plugin_.CloseArchive(handle);
    // Either name deletes the song.
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    EXPECT_EQ(plugin_.Delete(archive, {longName}), 0);
}

namespace {

// Two host threads, each with its own archive and callback; each callback
// counts its own calls and cancels at its own one.
struct Worker {
    // Each worker thread increments its own counter, and the main thread reads it after the join.
    std::atomic<int> calls{0};
    int cancelAt = 0;
    std::vector<int> results;
};
// Global because a plain callback has no context argument; the template index picks which worker a
// callback counts for.
Worker g_workers[2];

template <int I>
int WCX_CALL Progress(char*, int) {
    // Returns 0 on exactly the call whose count equals cancelAt and 1 otherwise; with cancelAt 25,
    // calls 1 to 24 return 1 and call 25 returns 0.
    return ++g_workers[I].calls == g_workers[I].cancelAt ? 0 : 1;
}

}  // namespace

TEST_F(HostTest, TwoArchivesExtractAtOnceEachWithItsOwnCallbackAndCancel) {
    // The plug-in reports that unpacking from background threads is supported, which is what this
    // test relies on.
    EXPECT_EQ(plugin_.GetBackgroundFlags(), BACKGROUND_UNPACK);
    fixtures::Album album;
    // Four songs of 300000 bytes each, their contents told apart by the index.
    for (int i = 0; i < 4; ++i) album.songs.push_back({std::to_string(i) + ".mp3", fixtures::SongBytes(300000, i)});
    const tProcessDataProc procs[2] = {Progress<0>, Progress<1>};
    g_workers[0].cancelAt = 5;   // inside the first song (10 chunks)
    g_workers[1].cancelAt = 25;  // inside the third
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        const std::string archive = dir_ / ("album" + std::to_string(w) + ".mp3");
        fixtures::WriteFile(archive, fixtures::BuildArchive(album));
        fs::create_directories(dir_.Path() / std::to_string(w));
        // w and archive are captured by value because the loop variables change; plugin_, procs
        // and dir_ are shared by reference.
        threads.emplace_back([&, w, archive] {
            int result;
            void* handle = plugin_.Open(archive, result);
            // If the open fails, that worker records no results and the checks below fail.
            if (!handle) return;
            plugin_.SetProcessDataProc(handle, procs[w]);
            // out ends with a separator; &out[0] passes a writable char pointer as ProcessFile
            // takes it.
            std::string out = dir_ / std::to_string(w) + fixtures::kSep;
            tHeaderData header;
            // The guard caps each worker at 10 headers, so a loop that never reaches the end still
            // stops.
            for (int guard = 0; guard < 10 && plugin_.ReadHeader(handle, &header) == 0; ++guard)
                g_workers[w].results.push_back(plugin_.ProcessFile(handle, PK_EXTRACT, &out[0], header.FileName));
            plugin_.CloseArchive(handle);
        });
    }
    for (std::thread& t : threads) t.join();
    // Once worker 0 cancels in its first song, every later song is aborted too, and its call count
    // staying at 5 shows the callback is not called again.
    EXPECT_EQ(g_workers[0].results, (std::vector<int>{E_EABORTED, E_EABORTED, E_EABORTED, E_EABORTED}));
    // Worker 1's first two songs take 20 calls, so call 25 cancels inside the third, and the
    // fourth is aborted as well.
    EXPECT_EQ(g_workers[1].results, (std::vector<int>{0, 0, E_EABORTED, E_EABORTED}));
    EXPECT_EQ(g_workers[0].calls, 5);
    EXPECT_EQ(g_workers[1].calls, 25);
    EXPECT_EQ(fixtures::ReadFile(dir_ / "1" + fixtures::kSep + "1.mp3"), album.songs[1].data);
    // Worker 0's folder holds only the song it was extracting when it cancelled; the songs aborted
    // afterwards leave no file.
    EXPECT_EQ(fixtures::FileNames(dir_.Path() / "0"), std::set<std::string>{"0.mp3"});
}

#ifndef _WIN32
namespace {

// The host's dialog functions, answering from a script.
std::vector<std::string> g_answers, g_asked, g_messages;

// Records caption, prompt and proposed value, then gives the next scripted answer; an empty script
// returns 0, and the plug-in then aborts, as the cancelled pack below shows.
int WCX_CALL InputBox(char* caption, char* prompt, int, char* value, int maxLength) {
    g_asked.push_back(std::string(caption) + ": " + prompt + " [" + value + "]");
    if (g_answers.empty()) return 0;  // the user cancels
    // At most maxLength - 1 characters are copied into the host's buffer.
    std::strncpy(value, g_answers.front().c_str(), static_cast<std::size_t>(maxLength) - 1);
    g_answers.erase(g_answers.begin());
    return 1;
}

// Records each message together with its flags and always answers OK.
int WCX_CALL MessageBox(char* text, char* caption, std::int32_t flags) {
    g_messages.push_back(std::string(caption) + ": " + text + " (" + std::to_string(flags) + ")");
    return kHostIdOk;
}

}  // namespace

TEST_F(HostTest, LinuxNamesArriveInTheHostsEncodingAndOnlySlashSeparatesFolders) {
    // The archive holds "03 Café.mp3" in its code page (Windows-1252).
    fixtures::Album album;
    album.songs = {{"03 Caf\xE9.mp3", "cafe"}};
    // The archive name contains a colon, which Linux file names allow.
    const std::string archive = dir_ / "AC:DC - Live.mp3";
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));
    // The code-page name is listed converted into the host's encoding.
    EXPECT_EQ(plugin_.Listed(archive), std::vector<std::string>{"03 Café.mp3"});

    fs::create_directories(dir_.Path() / "src");
    fixtures::WriteFile(dir_ / "src/Bêta.mp3", "b");
    fixtures::WriteFile(dir_ / "src/Intro: Part 1.mp3", "i");
    EXPECT_EQ(plugin_.Pack(archive, {"Bêta.mp3"}, dir_ / "src/"), 0);
    EXPECT_EQ(plugin_.Listed(archive), (std::vector<std::string>{"03 Café.mp3", "Bêta.mp3"}));
    {
        fixtures::MessageBoxCatcher boxes;
        // A colon inside a song's name is refused with E_NOT_SUPPORTED and one box, though such a
        // file exists on disk.
        EXPECT_EQ(plugin_.Pack(archive, {"Intro: Part 1.mp3"}, dir_ / "src/"), E_NOT_SUPPORTED);
        const std::vector<std::string> shown = boxes.Stop();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("\"Intro: Part 1.mp3\" cannot be a song's name"), std::string::npos) << shown[0];
    }
    // The host-encoded name matches the song stored under its code-page name, so the delete finds
    // it.
    EXPECT_EQ(plugin_.Delete(archive, {"03 Café.mp3"}), 0);
    EXPECT_EQ(plugin_.Listed(archive), std::vector<std::string>{"Bêta.mp3"});

    // A new archive's artist is what stands before " - ", colon and all.
    const std::string band = dir_ / "AC:DC - Highway.mp3";
    ASSERT_EQ(plugin_.Pack(band, {"Bêta.mp3"}, dir_ / "src/"), 0);
    const std::string bytes = fixtures::ReadFile(band);
    // The artist taken from the name keeps its colon.
    EXPECT_NE(bytes.find("Tunesheaf - AC:DC"), std::string::npos);
}

namespace {

// The host names its settings folder and offers its dialogs; the configuration
// file the plug-in keeps there.
fs::path UseHostFolderAndDialogs(fixtures::Plugin& plugin, const fixtures::TempDir& dir) {
    fs::create_directories(dir.Path() / "config");
    PackDefaultParamStruct params{};
    // The record gives its own size and the interface version 2.10.
    params.size = sizeof params;
    params.PluginInterfaceVersionHi = 2;
    params.PluginInterfaceVersionLow = 10;
    // The plug-in keeps its configuration in the folder of this file; the returned path is that
    // folder plus the host configuration file's name.
    std::strcpy(params.DefaultIniName, (dir / "config/wcx.ini").c_str());
    plugin.PackSetDefaultParams(&params);

    // Resolved by name; the test expects the export to be present.
    auto initialize = reinterpret_cast<void(WCX_CALL*)(tExtensionStartupInfo*)>(plugin.Find("ExtensionInitialize"));
    EXPECT_NE(initialize, nullptr);
    // Static so the record outlives this function; its zeroed tail leaves every field not set here
    // zero, and StructSize covers the whole buffer.
    static std::vector<unsigned char> record(sizeof(tExtensionStartupInfo) + 4096 * sizeof(void*), 0);
    auto* info = reinterpret_cast<tExtensionStartupInfo*>(record.data());
    info->StructSize = static_cast<std::uint32_t>(record.size());
    info->InputBox = InputBox;
    info->MessageBox = MessageBox;
    if (initialize) initialize(info);
    // Clears anything recorded during setup, so each test sees only its own prompts and messages.
    g_asked.clear(), g_messages.clear();
    return dir.Path() / "config" / fs::path(fixtures::HostIniFile()).filename();
}

void FinishHostDialogs(fixtures::Plugin& plugin) {
    auto finalize = reinterpret_cast<void(WCX_CALL*)(void*)>(plugin.Find("ExtensionFinalize"));
    ASSERT_NE(finalize, nullptr);
    finalize(nullptr);
}

// "Songcrate: Wrapper ID [n]" with a whole number n.
bool AsksForAnId(const std::string& asked) {
    // "Songcrate: Wrapper ID [12345]" and "[-7]" match, while "[abc]" and "[]" do not, since only
    // digits and a minus sign are allowed.
    const std::string start = "Songcrate: Wrapper ID [";
    if (asked.compare(0, start.size(), start) != 0 || asked.back() != ']') return false;
    const std::string number = asked.substr(start.size(), asked.size() - start.size() - 1);
    return !number.empty() && number.find_first_not_of("-0123456789") == std::string::npos;
}

}  // namespace

TEST_F(HostTest, LinuxKeepsTheConfigurationInTheHostsFolderAndAsksThroughItsDialogs) {
    const fs::path ini = UseHostFolderAndDialogs(plugin_, dir_);

    // Configure without a configuration file: "You" and a number of one's own, as the dialog proposes.
    g_answers = {"Zoë", "abc", "77"};
    plugin_.ConfigurePacker(nullptr, nullptr);
    ASSERT_EQ(g_asked.size(), 3u);
    EXPECT_EQ(g_asked[0], "Songcrate: Wrapper name (you) [You]");
    // The second prompt proposes a tick count, so only its form is checked.
    EXPECT_TRUE(AsksForAnId(g_asked[1])) << g_asked[1];
    // After a refused answer the prompt repeats, proposing the bad text.
    EXPECT_EQ(g_asked[2], "Songcrate: Wrapper ID [abc]");
    EXPECT_EQ(g_messages, std::vector<std::string>{"Error: \"abc\" is not a whole number. (48)"});
    const std::string config = fixtures::ReadFile(ini.string());
    // The configuration file stores the name in the host's encoding.
    EXPECT_NE(config.find("Wrapper=Zoë"), std::string::npos) << config;  // as typed, in the host's encoding
    EXPECT_NE(config.find("WrapperID=77"), std::string::npos) << config;

    // A new album: artist and album proposed from the name; empty answers are refused.
    fs::create_directories(dir_.Path() / "src");
    fixtures::WriteFile(dir_ / "src/a.mp3", "a");
    g_asked.clear(), g_messages.clear();
    // An empty artist with album "Blue Hours" is refused; both are asked again, and the album
    // prompt proposes the earlier answer.
    g_answers = {"", "Blue Hours", "Night Trio", "Blue Hours"};
    ASSERT_EQ(plugin_.Pack(dir_ / "NoSplit.mp3", {"a.mp3"}, dir_ / "src/"), 0);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Songcrate: Artist []", "Songcrate: Album []", "Songcrate: Artist []",
                                                 "Songcrate: Album [Blue Hours]"}));
    EXPECT_EQ(g_messages, std::vector<std::string>{"Error: You must enter the artist and album information! (48)"});
    const std::string bytes = fixtures::ReadFile(dir_ / "NoSplit.mp3");
    EXPECT_NE(bytes.find("Tunesheaf - Night Trio"), std::string::npos);
    // In the archive the wrapper name is stored in the archive's code page, not in the host's
    // encoding.
    EXPECT_NE(bytes.find("Zo\xEB[][]0.0077"), std::string::npos);  // in the archive's code page

    // Cancelled: nothing is created.
    g_answers.clear();
    // With no answers left, the first prompt returns 0, the pack is aborted and no archive
    // appears.
    EXPECT_EQ(plugin_.Pack(dir_ / "Other - Album.mp3", {"a.mp3"}, dir_ / "src/"), E_EABORTED);
    EXPECT_FALSE(fs::exists(dir_.Path() / "Other - Album.mp3"));
    FinishHostDialogs(plugin_);
}

TEST_F(HostTest, LinuxFirstAlbumKeepsTheWrapperIdentityItWasPackedWith) {
    const fs::path ini = UseHostFolderAndDialogs(plugin_, dir_);
    // There is no configuration file yet, so the identity comes from the fallbacks.
    ASSERT_FALSE(fs::exists(ini));
    fs::create_directories(dir_.Path() / "src");
    fixtures::WriteFile(dir_ / "src/a.mp3", "a");
    g_answers = {"Night Trio", "Blue Hours"};
    ASSERT_EQ(plugin_.Pack(dir_ / "First.mp3", {"a.mp3"}, dir_ / "src/"), 0);
    // Packing asks only for the artist and the album, never for the identity.
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Songcrate: Artist []", "Songcrate: Album []"}));
    // As the dialog's OK: the identity it showed is kept, and the album carries it.
    const std::string config = fixtures::ReadFile(ini.string());
    EXPECT_NE(config.find("Wrapper=You"), std::string::npos) << config;
    const std::size_t at = config.find("WrapperID=");
    ASSERT_NE(at, std::string::npos) << config;
    // Takes the text after the 10 characters of "WrapperID=" up to the line's end;
    // "WrapperID=123\n" gives "123".
    const std::string id = config.substr(at + 10, config.find('\n', at) - at - 10);
    const std::string bytes = fixtures::ReadFile(dir_ / "First.mp3");
    // The album carries "You", the identity that was saved, and never the missing-file name
    // "Nobody".
    EXPECT_NE(bytes.find("You[][]"), std::string::npos);
    EXPECT_EQ(bytes.find("Nobody"), std::string::npos);
    // A second album is packed with the same identity.
    g_answers = {"Night Trio", "Green Days"};
    ASSERT_EQ(plugin_.Pack(dir_ / "Second.mp3", {"a.mp3"}, dir_ / "src/"), 0);
    // After a second pack the saved ID is unchanged.
    EXPECT_NE(fixtures::ReadFile(ini.string()).find("WrapperID=" + id + "\n"), std::string::npos);
    FinishHostDialogs(plugin_);
}
#endif

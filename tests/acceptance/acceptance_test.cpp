// The shipped programs as a user meets them, in a fresh Wine prefix with the
// release unpacked into a folder whose path has blanks and letters of more than
// one script: set up, open an album
// through the shell verb and extract two songs, pack an album in the compressor,
// remove everything again. Everything is driven from this separate process
// through the system's window messages alone. The steps run in order and build
// on each other; tests/acceptance/run prepares the prefix and the files and
// checks the packed album with the command-line tool afterwards.
//
// Environment: SONGCRATE_INSTALL (the unpacked release), SONGCRATE_ALBUM (an album
// archive of four songs), SONGCRATE_SONGS (its songs' originals), SONGCRATE_WORK
// (an empty folder for what the steps write). Texts here are UTF-8, as the
// driver reads and types them.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "process.h"
#include "shell_link.h"

namespace {

using fixtures::Link;
using fixtures::ReadLink;
using fixtures::StoredShowCommand;
using fixtures::User;

std::wstring Wide(const std::string& utf8) { return std::filesystem::u8path(utf8).native(); }

std::string Utf8(const std::wstring& wide) { return std::filesystem::path(wide).u8string(); }

std::string Env(const char* name) {
    const wchar_t* value = ::_wgetenv(Wide(name).c_str());
    return value ? Utf8(value) : "";
}

const std::string kInstall = Env("SONGCRATE_INSTALL");
const std::string kAlbum = Env("SONGCRATE_ALBUM");
const std::string kSongs = Env("SONGCRATE_SONGS");
const std::string kWork = Env("SONGCRATE_WORK");
const std::string kProduct = "SOFTWARE\\Norvalis\\Songcrate 1.0";

std::string ReadFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A program started as the shell starts one: a command line, no console.
class Program {
public:
    explicit Program(const std::string& commandLine) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring line = Wide(commandLine);
        fixtures::StartWithRetry(commandLine, [&] {
            return ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Wide(kWork).c_str(), &si,
                                    &info_) != FALSE;
        });
        ::CloseHandle(info_.hThread);
    }
    ~Program() {
        if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(info_.hProcess, 99);
        ::CloseHandle(info_.hProcess);
    }
    DWORD Id() const { return info_.dwProcessId; }
    // The exit code, or -1 when the program has not ended within 20 seconds.
    long Wait() {
        if (::WaitForSingleObject(info_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION info_{};
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ProgramsFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, path);
    return Utf8(path) + "\\Norvalis\\Songcrate 1.0\\";
}

// A registry value as text ("" when missing); REG_DWORD values in decimal.
std::string RegValue(HKEY root, const std::string& key, const std::string& name) {
    HKEY h;
    if (::RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "";
    wchar_t data[1024] = {};
    DWORD type = 0, size = sizeof data - sizeof *data;
    const bool ok = ::RegQueryValueExW(h, name.empty() ? nullptr : Wide(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    ::RegCloseKey(h);
    if (!ok) return "";
    if (type == REG_DWORD) {
        DWORD number = 0;
        std::memcpy(&number, data, sizeof number);
        return std::to_string(number);
    }
    return Utf8(data);
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY h;
    if (::RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    ::RegCloseKey(h);
    return true;
}

// Where the verb lives: under the file class of ".mp3", or with no class under
// the system's associations for the extension.
std::string VerbKey() {
    const std::string cls = RegValue(HKEY_CLASSES_ROOT, ".mp3", "");
    return (cls.empty() ? "SystemFileAssociations\\.mp3" : cls) + "\\shell\\Extract with Songcrate";
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

class Release : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::CoInitialize(nullptr); }
    void SetUp() override {
        ASSERT_FALSE(kInstall.empty() || kAlbum.empty() || kSongs.empty() || kWork.empty())
            << "run through tests/acceptance/run";
    }
    // Runs setup and answers its message boxes; returns their "caption: text".
    std::vector<std::string> RunSetup(const std::vector<std::string>& answers) {
        Program setup(Quoted(kInstall + "\\songcratesetup.exe"));
        User user(setup.Id());
        std::vector<std::string> seen;
        for (const std::string& answer : answers) seen.push_back(user.AnswerMessageBox(answer, 20000));
        EXPECT_EQ(setup.Wait(), 0);
        return seen;
    }
};

TEST_F(Release, Step1SetupInstallsShortcutsAndVerb) {
    EXPECT_EQ(RunSetup({"OK"}),
              std::vector<std::string>{"Songcrate: The application settings have now been installed!"});

    const std::string folder = ProgramsFolder();
    const std::vector<std::pair<std::string, std::string>> links = {
        {"Songcrate Extractor.lnk", "songcrateextractor.exe"},
        {"Songcrate Compressor.lnk", "songcratecompressor.exe"},
        {"Documentation.lnk", "readme.htm"}};
    for (const auto& [name, target] : links) {
        const Link link = ReadLink(folder + name);
        EXPECT_STRCASEEQ(link.target.c_str(), (kInstall + "\\" + target).c_str()) << name;
        EXPECT_STRCASEEQ(link.workingFolder.c_str(), (kInstall + "\\").c_str()) << name;
        EXPECT_EQ(StoredShowCommand(folder + name), SW_SHOW) << name;
    }
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kProduct + "\\Status", "Installed"), "1");
    EXPECT_EQ(RegValue(HKEY_CLASSES_ROOT, VerbKey(), ""), "Extract with Songcrate");
    EXPECT_EQ(RegValue(HKEY_CLASSES_ROOT, VerbKey() + "\\command", ""),
              Quoted(kInstall + "\\songcrateextractor.exe") + " \"%1\"");
}

TEST_F(Release, Step2VerbOpensTheAlbumAndExtractsTwoSongs) {
    std::string command = RegValue(HKEY_CLASSES_ROOT, VerbKey() + "\\command", "");
    const auto arg = command.find("%1");
    ASSERT_NE(arg, std::string::npos) << command;
    command.replace(arg, 2, kAlbum);
    const std::string dest = kWork + "\\extracted songs";
    ASSERT_TRUE(::CreateDirectoryW(Wide(dest).c_str(), nullptr));

    Program extractor(command);
    User user(extractor.Id());
    HWND window = user.WaitWindow("Songcrate Extractor", "", 20000);
    EXPECT_EQ(user.Text(user.Field(window, "Packed album file")), kAlbum);
    HWND list = user.Child(window, "SysListView32");
    ASSERT_TRUE(user.WaitFor([&] { return user.ListItems(list).size() == 4; }));
    const std::vector<std::string> titles = user.ListItems(list);
    // The two songs whose names differ only by an accent.
    EXPECT_EQ(titles[1], "02 Café");
    EXPECT_EQ(titles[2], "03 Cafè");
    user.ClickListCheckBox(list, 1);
    user.ClickListCheckBox(list, 2);
    EXPECT_TRUE(user.ListChecked(list, 1) && user.ListChecked(list, 2));
    EXPECT_FALSE(user.ListChecked(list, 0) || user.ListChecked(list, 3));
    user.Type(user.Field(window, "Destination directory to extract to"), dest);
    HWND extract = user.Child(window, "", "&Extract");
    ASSERT_TRUE(user.WaitFor([&] { return user.Enabled(extract); })) << "Extract never came on";
    user.Click(extract);
    EXPECT_EQ(user.AnswerMessageBox("OK", 30000), "Songcrate: Extraction completed");

    for (int row : {1, 2}) {
        const std::string name = titles[row] + ".mp3";
        const std::string copy = ReadFile(dest + "\\" + name);
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_EQ(copy, ReadFile(kSongs + "\\" + name)) << name;
    }
    for (int row : {0, 3}) EXPECT_FALSE(Exists(dest + "\\" + titles[row] + ".mp3"));

    user.CloseBox(window);
    EXPECT_EQ(extractor.Wait(), 0);
    const std::string settings = kProduct + "\\Extractor\\Settings";
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, settings, "Archive"), kAlbum);
    EXPECT_STRCASEEQ(WithoutTrailingSlash(RegValue(HKEY_LOCAL_MACHINE, settings, "Destination")).c_str(),
                     dest.c_str());
}

TEST_F(Release, Step3CompressorPacksThreeSongs) {
    Program compressor(Quoted(kInstall + "\\songcratecompressor.exe"));
    User user(compressor.Id());
    HWND window = user.WaitWindow("Songcrate - Compressor", "", 20000);
    HWND list = user.Child(window, "SysListView32");

    HWND open = nullptr;
    user.CtrlKey(VK_INSERT, [&] { return (open = ::FindWindowA(nullptr, "Add files to archive")) != nullptr; });
    open = user.WaitWindow("Add files to archive", "", 10000);
    // A fresh prefix's first open dialog is busy for a while setting up the shell.
    ASSERT_TRUE(user.WaitFor([&] { return user.Answers(open); }, 30000)) << "the open dialog never answered";
    HWND name = user.Child(::GetDlgItem(open, 0x47c), "Edit");  // the file name box's edit
    user.Type(name, kSongs);
    user.Key(VK_RETURN);  // into the songs' folder
    // The dialog builds a new file list for the folder it goes into: look for it
    // afresh on every try, and while it is being built, it is not there yet.
    const auto songsShown = [&] {
        try {
            return user.Answers(open) && user.ListItems(user.Child(open, "SysListView32")).size() == 4;
        } catch (const fixtures::DriverError&) {
            return false;
        }
    };
    ASSERT_TRUE(user.WaitFor(songsShown, 30000)) << "the songs' folder never showed";
    user.Type(name, "\"01 A440.mp3\" \"02 Café.mp3\" \"03 Cafè.mp3\"");
    user.Key(VK_RETURN);
    user.WaitGone("Add files to archive", 10000);
    // The window takes input again only a while after the dialog has gone.
    ASSERT_TRUE(user.WaitFor([&] { return user.Enabled(window) && user.Answers(list); }, 15000));
    ASSERT_TRUE(user.WaitFor([&] { return user.ListItems(list).size() == 3; }))
        << user.ListItems(list).size() << " rows";

    const std::string archive = kWork + "\\Packed Here - New Album.mp3";
    user.Type(user.Field(window, "Artist"), "Packed Here");
    user.Type(user.Field(window, "Album"), "New Album");
    user.Type(user.Field(window, "Wrapper name (you)"), "Tester");
    user.Type(user.Field(window, "Your wrapper ID"), "4242");
    user.Type(user.Field(window, "Save archive as"), archive);
    HWND compress = user.Child(window, "", "&Compress");
    ASSERT_TRUE(user.WaitFor([&] { return user.Enabled(compress); })) << "Compress never came on";
    user.Click(compress);
    EXPECT_EQ(user.AnswerMessageBox("OK", 30000), "Songcrate: Compression completed");
    user.CloseBox(window);
    EXPECT_EQ(compressor.Wait(), 0);
    EXPECT_TRUE(Exists(archive));
}

TEST_F(Release, Step4SetupAgainRemovesEverything) {
    EXPECT_EQ(RunSetup({"&Yes", "OK"}),
              (std::vector<std::string>{"Confirm: Do you want to remove the shortcuts and registry values?",
                                        "Songcrate: The application settings have now been removed!"}));
    const std::string folder = ProgramsFolder();
    for (const char* name : {"Songcrate Extractor.lnk", "Songcrate Compressor.lnk", "Documentation.lnk"})
        EXPECT_FALSE(Exists(folder + name)) << name;
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, VerbKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProduct));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".mp3"));
}

}  // namespace

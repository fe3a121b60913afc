// The setup export, called through the loaded library as an installer calls it,
// against Wine's real registry and the user's real Start-menu folder; its message
// boxes are answered by their buttons.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dialog_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/module.h"
#include "tests/support/process.h"
#include "tests/support/shell_link.h"

namespace {

using fixtures::Link;
using fixtures::ReadLink;
using fixtures::StoredShowCommand;
using fixtures::User;
using fixtures::UserScript;

// The product key under HKEY_LOCAL_MACHINE; Clean deletes it whole, and ExpectRemoved requires it
// gone while its parent key stays.
const char* kProductKey = "SOFTWARE\\Norvalis\\Songcrate 1.0";
// Holds the "Installed" value that InstalledValue reads and that decides whether the setup asks
// before acting.
const char* kStatusKey = "SOFTWARE\\Norvalis\\Songcrate 1.0\\Status";
const char* kTestClass = "SongcrateTest.mp3file";
// Starts with a backslash so it can be appended to a class name; Clean takes substr(1) to name the
// same verb at the root of HKEY_CLASSES_ROOT.
const char* kVerb = "\\shell\\Extract with Songcrate";
const char* kInstalled = "Songcrate: The application settings have now been installed!";
const char* kRemoved = "Songcrate: The application settings have now been removed!";
const char* kAskRemove = "Confirm: Do you want to remove the shortcuts and registry values?";
const char* kAskRerun = "Confirm: Do you want to rerun the installation?";
// ExpectInstalled pairs these with their targets by index, so the order here matters.
const char* kShortcuts[] = {"Songcrate Extractor", "Songcrate Compressor", "Documentation"};

// --- the registry, read and written directly ---

bool KeyExists(HKEY root, const std::string& path) {
    HKEY key;
    // Opened only to test presence, so KEY_READ is enough and the handle is closed at once.
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// A key's default value; nullopt when the key or the value is missing.
std::optional<std::string> DefaultValue(HKEY root, const std::string& path) {
    char data[1024] = {};
    DWORD size = sizeof data;
    // RRF_RT_REG_SZ makes the call fail on a value of another type, and a value over 1024 bytes
    // fails too; both come back as nullopt, like a missing key.
    if (::RegGetValueA(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // An empty default value gives "" rather than nullopt, which lets tests tell a key with an
    // empty class name from one with no value.
    return std::string(data);
}

void SetValue(HKEY root, const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    // ASSERT_EQ in a void helper returns only from this helper, so a failed create skips the write
    // and the calling test goes on.
    ASSERT_EQ(::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    ::RegCloseKey(key);
}

void SetString(HKEY root, const std::string& path, const char* name, const std::string& value) {
    // The size counts the terminating null that REG_SZ data carries; callers pass "" as name to
    // write the key's default value.
    SetValue(root, path, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// Both results are ignored, so deleting a key that is not there is no error.
void DeleteTree(HKEY root, const std::string& path) {
    ::RegDeleteTreeA(root, path.c_str());
    ::RegDeleteKeyA(root, path.c_str());
}

// The "Installed" value: its type and number; type 0 when missing.
std::pair<DWORD, DWORD> InstalledValue() {
    // RRF_RT_ANY reads a value of any type, so a text "Installed" comes back with type REG_SZ and
    // fails the REG_DWORD comparison instead of being missed; a value over four bytes fails the
    // read and gives {0, 0}.
    DWORD type = 0, value = 0, size = sizeof value;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kStatusKey, "Installed", RRF_RT_ANY, &type, &value, &size) !=
        ERROR_SUCCESS)
        return {0, 0};
    return {type, value};
}

// --- the Start menu and shortcuts ---

std::string ProgramsFolder() {
    // The buffer starts zeroed so an empty string is returned if the call writes nothing; its
    // result is not checked.
    char path[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The chain runs Programs folder, maker folder, product folder, then "name.lnk"; Clean removes the
// two folders innermost first, and RemoveDirectoryA leaves either one while it still holds
// anything.
std::string MakerFolder() { return ProgramsFolder() + "\\Norvalis"; }
std::string ProductFolder() { return MakerFolder() + "\\Songcrate 1.0"; }
std::string LinkFile(const std::string& name) { return ProductFolder() + "\\" + name + ".lnk"; }

// True for files and folders alike; any failure of the attribute query counts as missing.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// --- the setup, run as the installer runs it ---

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        // The .mp3 key's presence and class are saved before the test overwrites them, so TearDown
        // can restore each of three states: no key, a key naming a class, a key without a default
        // value.
        mp3Existed_ = KeyExists(HKEY_CLASSES_ROOT, ".mp3");
        mp3Class_ = DefaultValue(HKEY_CLASSES_ROOT, ".mp3");
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(::GetModuleHandleA(fixtures::kPluginFile), path, MAX_PATH);
        // Keeps everything up to and including the last backslash of the library's path, so dir_
        // ends in a separator and targets are built by appending a file name.
        dir_ = std::string(path).substr(0, std::string(path).find_last_of('\\') + 1);
        // Cleaning first means leftovers from an earlier run cannot make the first run of a test
        // behave as a second one.
        Clean();
        // Every test starts with .mp3 naming the test's own class, so the verb lands under a key
        // that Clean can delete.
        SetString(HKEY_CLASSES_ROOT, ".mp3", "", kTestClass);
    }

    void TearDown() override {
        // Clean runs before .mp3 is restored, since Clean finds the verb by class names, not
        // through .mp3.
        Clean();
        if (!mp3Existed_)
            DeleteTree(HKEY_CLASSES_ROOT, ".mp3");
        else if (mp3Class_)
            SetString(HKEY_CLASSES_ROOT, ".mp3", "", *mp3Class_);
        else
            ::RegDeleteKeyValueA(HKEY_CLASSES_ROOT, ".mp3", "");
    }

    // Nothing of the product: no keys, no verbs, no shortcuts.
    void Clean() {
        DeleteTree(HKEY_LOCAL_MACHINE, kProductKey);
        // The verb may sit under the test class, under mp3file, under SystemFileAssociations\.mp3,
        // or, for the empty entry, directly under HKEY_CLASSES_ROOT; each place is cleared.
        for (const std::string& cls : {std::string(kTestClass), std::string("mp3file"),
                                       std::string("SystemFileAssociations\\.mp3"), std::string()})
            DeleteTree(HKEY_CLASSES_ROOT, (cls.empty() ? std::string(kVerb).substr(1) : cls + kVerb));
        // The class itself goes after its verb, including the volatile one made by the
        // unwritable-key test.
        DeleteTree(HKEY_CLASSES_ROOT, kTestClass);
        // Files are deleted before the folders because RemoveDirectoryA removes only an empty
        // folder; notes.txt is the file left by the user's-file test.
        for (const char* name : kShortcuts) ::DeleteFileA(LinkFile(name).c_str());
        ::DeleteFileA((ProductFolder() + "\\notes.txt").c_str());
        ::RemoveDirectoryA(ProductFolder().c_str());
        ::RemoveDirectoryA(MakerFolder().c_str());
    }

    // Runs the export (of the library copy given, or the built one) while the user
    // answers its message boxes in this order; returns what the boxes said,
    // "caption: text" each.
    std::vector<std::string> Run(const std::vector<std::string>& answers, void(__stdcall* setup)() = nullptr) {
        std::vector<std::string> shown;
        // Each answer is given in order while the export below shows its boxes; "Enter" presses
        // the key on the box instead of clicking a named button, and each answer's returned
        // "caption: text" is collected.
        UserScript user([&](User& u) {
            for (const std::string& answer : answers)
                shown.push_back(answer == "Enter" ? u.AnswerMessageBoxWithKey(VK_RETURN) : u.AnswerMessageBox(answer));
        });
        (setup ? setup : setup_)();
        // Every run expects Finish to report nothing; the collected texts are returned even when
        // it does not.
        EXPECT_EQ(user.Finish(), "");
        return shown;
    }

    void ExpectInstalled(const std::string& cls) {
        // After installing, the status must be a REG_DWORD holding 1, not text.
        EXPECT_EQ(InstalledValue(), std::make_pair(DWORD(REG_DWORD), DWORD(1)));
        // All three targets lie in the library's own folder, and each link's working folder is
        // that folder too.
        const std::pair<const char*, std::string> targets[] = {{kShortcuts[0], dir_ + "songcrateextractor.exe"},
                                                               {kShortcuts[1], dir_ + "songcratecompressor.exe"},
                                                               {kShortcuts[2], dir_ + "readme.htm"}};
        for (const auto& [name, target] : targets) {
            const Link link = ReadLink(LinkFile(name));
            EXPECT_EQ(link.target, target) << name;
            EXPECT_EQ(link.workingFolder, dir_) << name;
            // The show command is read from the stored link file itself, apart from the fields
            // ReadLink returns.
            EXPECT_EQ(StoredShowCommand(LinkFile(name)), SW_SHOW) << name;
            EXPECT_EQ(link.arguments, "") << name;
            EXPECT_EQ(link.description, "") << name;
            EXPECT_EQ(link.iconLocation, "") << name;
            EXPECT_EQ(link.hotKey, 0) << name;
        }
        EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, cls + kVerb), "Extract with Songcrate");
        // Both the program path and %1 are quoted, so a file or folder path with blanks stays one
        // argument each.
        EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, cls + kVerb + "\\command"),
                  "\"" + dir_ + "songcrateextractor.exe\" \"%1\"");
    }

    void ExpectRemoved(const std::string& cls) {
        for (const char* name : kShortcuts) EXPECT_FALSE(Exists(LinkFile(name))) << name;
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, cls + kVerb));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
        // Removal deletes the product key but must leave the maker's key above it.
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvalis")) << "the maker's key stays";
    }

    fixtures::Module module_;
    // Initialized from module_, which is declared above it and so is constructed first; the export
    // takes no arguments.
    void(__stdcall* setup_)() = module_.Get<void(__stdcall*)()>("SetupApplications");
    std::string dir_;
    bool mp3Existed_ = false;
    std::optional<std::string> mp3Class_;
};

TEST_F(Setup, FirstRunInstallsShortcutsAndVerbUnderTheFileClass) {
    // The first run asks nothing: its only box is the installed notice, and .mp3 keeps pointing at
    // the test class.
    EXPECT_EQ(Run({"OK"}), std::vector<std::string>{kInstalled});
    ExpectInstalled(kTestClass);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".mp3"), kTestClass);
}

// A key's default value read as UTF-16, in UTF-8.
std::string WideDefaultValue(HKEY root, const std::string& path) {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    if (::RegGetValueW(root, std::filesystem::u8path(path).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "<none>";
    return fixtures::Utf8(data);
}

TEST_F(Setup, ALibraryInAFolderOfAnyScriptInstallsShortcutsAndAVerbThatNameIt) {
    fixtures::TempDir temp;
    // One Latin name with accents and one Greek name, so paths outside ASCII must survive into the
    // links and the verb's command.
    for (const char* name : {"Programme Musík Café", "Πρόγραμμα Ωδή"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = temp.Path() / std::filesystem::u8path(name);
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(dir_ + fixtures::kPluginFile, folder / fixtures::kPluginFile);
        // The copy is loaded by its wide path and its own export is called, so links must name the
        // copy's folder, not dir_.
        HMODULE copy = ::LoadLibraryW((folder / fixtures::kPluginFile).c_str());
        ASSERT_NE(copy, nullptr);
        const auto setup =
            reinterpret_cast<void(__stdcall*)()>(reinterpret_cast<void*>(::GetProcAddress(copy, "SetupApplications")));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(Run({"OK"}, setup), std::vector<std::string>{kInstalled});
        const std::string dir = fixtures::Utf8(folder) + "\\";
        const Link link = ReadLink(LinkFile(kShortcuts[0]));
        EXPECT_EQ(link.target, dir + "songcrateextractor.exe");
        EXPECT_EQ(link.workingFolder, dir);
        EXPECT_EQ(ReadLink(LinkFile(kShortcuts[2])).target, dir + "readme.htm");
        EXPECT_EQ(WideDefaultValue(HKEY_CLASSES_ROOT, std::string(kTestClass) + kVerb + "\\command"),
                  "\"" + dir + "songcrateextractor.exe\" \"%1\"");
        // Removing within the same pass lets the next folder's run install afresh without being
        // asked about removal.
        EXPECT_EQ(Run({"Yes", "OK"}, setup), (std::vector<std::string>{kAskRemove, kRemoved}));
        ExpectRemoved(kTestClass);
        ::FreeLibrary(copy);
    }
}

TEST_F(Setup, SecondRunAnsweredNoThenYesInstallsAgain) {
    Run({"OK"});
    ::DeleteFileA(LinkFile("Documentation").c_str());
    // Deleting one shortcut and the verb's command leaves a half install that answering No to
    // removal and Yes to rerunning must complete.
    DeleteTree(HKEY_CLASSES_ROOT, std::string(kTestClass) + kVerb + "\\command");
    EXPECT_EQ(Run({"No", "Yes", "OK"}), (std::vector<std::string>{kAskRemove, kAskRerun, kInstalled}));
    ExpectInstalled(kTestClass);
}

TEST_F(Setup, EnterAnswersNoToRemovingAndYesToRerunning) {
    Run({"OK"});
    ::DeleteFileA(LinkFile("Documentation").c_str());
    // Enter takes each box's default button: No on the removal question and Yes on the rerun one,
    // as the expected texts show.
    EXPECT_EQ(Run({"Enter", "Enter", "OK"}), (std::vector<std::string>{kAskRemove, kAskRerun, kInstalled}));
    ExpectInstalled(kTestClass);
}

TEST_F(Setup, SecondRunAnsweredNoAndNoChangesNothing) {
    Run({"OK"});
    ::DeleteFileA(LinkFile("Documentation").c_str());
    // Declining both leaves the deleted shortcut gone, the others present and the status still 1.
    EXPECT_EQ(Run({"No", "No"}), (std::vector<std::string>{kAskRemove, kAskRerun}));
    EXPECT_FALSE(Exists(LinkFile("Documentation"))) << "nothing was installed again";
    EXPECT_TRUE(Exists(LinkFile("Songcrate Extractor")));
    EXPECT_EQ(InstalledValue(), std::make_pair(DWORD(REG_DWORD), DWORD(1)));
}

TEST_F(Setup, SecondRunAnsweredYesRemovesEverythingButTheMp3Key) {
    Run({"OK"});
    // What the two windows store, with a subkey of their own, and what a user kept for himself.
    SetString(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\Extractor\\Settings", "ArchiveEdit", "x.mp3");
    SetString(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\Compressor\\Settings\\Sub", "Wrapper", "Me");
    SetString(HKEY_CURRENT_USER, std::string(kProductKey) + "\\Compressor\\Settings", "Album", "Mine");
    EXPECT_EQ(Run({"Yes", "OK"}), (std::vector<std::string>{kAskRemove, kRemoved}));
    ExpectRemoved(kTestClass);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(Exists(ProductFolder()));
    EXPECT_FALSE(Exists(MakerFolder())) << "the maker's folder went once empty";
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".mp3"), kTestClass);
    // And the next run installs afresh without asking.
    EXPECT_EQ(Run({"OK"}), std::vector<std::string>{kInstalled});
    ExpectInstalled(kTestClass);
}

TEST_F(Setup, AUsersFileKeepsTheStartMenuFolderAndTheRestGoes) {
    Run({"OK"});
    const std::string notes = ProductFolder() + "\\notes.txt";
    // CREATE_NEW fails if the file exists, which Clean rules out.
    HANDLE file = ::CreateFileA(notes.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_EQ(Run({"Yes", "OK"}), (std::vector<std::string>{kAskRemove, kRemoved}));
    ExpectRemoved(kTestClass);
    // The product folder stays because it holds this file; ExpectRemoved checks only the shortcuts
    // inside it.
    EXPECT_TRUE(Exists(notes));
}

TEST_F(Setup, WithoutAnMp3KeyItMakesOneThatStays) {
    // With no .mp3 key the setup creates one naming mp3file and puts the verb there; removal takes
    // the verb but keeps that key.
    DeleteTree(HKEY_CLASSES_ROOT, ".mp3");
    Run({"OK"});
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".mp3"), "mp3file");
    ExpectInstalled("mp3file");
    Run({"Yes", "OK"});
    ExpectRemoved("mp3file");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".mp3"), "mp3file");
}

TEST_F(Setup, RemovingTakesTheVerbFromWhereItWasInstalledAndLeavesNoEmptyShellKey) {
    const std::string other = std::string(kTestClass) + ".other";
    struct Case {
        const char* what;
        bool classChanged;
    };
    for (const Case& c : {Case{"same class", false}, Case{"class changed after installing", true}}) {
        Run({"OK"});
        ExpectInstalled(kTestClass);
        // Pointing .mp3 at another class after installing checks that removal takes the verb from
        // where it was written, not from the current class.
        if (c.classChanged) SetString(HKEY_CLASSES_ROOT, ".mp3", "", other);
        EXPECT_EQ(Run({"Yes", "OK"}), (std::vector<std::string>{kAskRemove, kRemoved})) << c.what;
        ExpectRemoved(kTestClass);
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(kTestClass) + "\\shell")) << c.what;
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, other + "\\shell")) << c.what;
        // Points .mp3 back at the test class for the next case and the runs below.
        SetString(HKEY_CLASSES_ROOT, ".mp3", "", kTestClass);
    }
    // A shell key that holds something of somebody else's stays.
    SetString(HKEY_CLASSES_ROOT, std::string(kTestClass) + "\\shell", "", "play");
    Run({"OK"});
    Run({"Yes", "OK"});
    ExpectRemoved(kTestClass);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, std::string(kTestClass) + "\\shell"), "play");
    // Clean does not cover the second class name, so anything left under it is deleted here.
    DeleteTree(HKEY_CLASSES_ROOT, other);
}

TEST_F(Setup, AnMp3KeyWithoutFileClassGetsTheVerbForEveryMp3File) {
    // An empty default value counts as no file class: the verb goes under
    // SystemFileAssociations\.mp3, nothing goes to the root, and the empty value stays.
    SetString(HKEY_CLASSES_ROOT, ".mp3", "", "");
    Run({"OK"});
    ExpectInstalled("SystemFileAssociations\\.mp3");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(kVerb).substr(1))) << "nothing at the root of the classes";
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".mp3"), "");
    Run({"Yes", "OK"});
    ExpectRemoved("SystemFileAssociations\\.mp3");
}

TEST_F(Setup, AStatusWithoutAnIntegerCountsAsNotInstalled) {
    // A text "Installed" and a status key holding only another value must both be treated as not
    // installed, so no question is asked.
    for (bool asText : {true, false}) {
        DeleteTree(HKEY_LOCAL_MACHINE, kStatusKey);
        if (asText)
            SetString(HKEY_LOCAL_MACHINE, kStatusKey, "Installed", "1");
        else
            SetString(HKEY_LOCAL_MACHINE, kStatusKey, "Other", "1");
        EXPECT_EQ(Run({"OK"}), std::vector<std::string>{kInstalled}) << asText;
        ExpectInstalled(kTestClass);
    }
}

TEST_F(Setup, AKeyThatCannotBeWrittenIsNamedAndTheHalfDoneInstallCanBeRerun) {
    // A file class that refuses the verb's key, as the classes do for a user
    // without the rights to write them: a volatile key takes no lasting subkeys.
    HKEY cls;
    // A volatile key cannot get non-volatile subkeys, so creating the verb under it fails.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CLASSES_ROOT, kTestClass, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &cls, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(cls);
    const std::vector<std::string> shown = Run({"OK"});
    // The error box names the full key path, and it is the only box shown.
    EXPECT_EQ(shown, std::vector<std::string>{"Error: The registry key HKEY_CLASSES_ROOT\\" + std::string(kTestClass) +
                                               kVerb + " could not be written."});
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(kTestClass) + kVerb));
    // The status is still written to 1, which is why the next run asks before installing again.
    EXPECT_EQ(InstalledValue(), std::make_pair(DWORD(REG_DWORD), DWORD(1)));

    // Once the key can be written, running the setup again finishes the job.
    DeleteTree(HKEY_CLASSES_ROOT, kTestClass);
    // With the class deleted, the rerun can write the verb and the install completes.
    EXPECT_EQ(Run({"No", "Yes", "OK"}), (std::vector<std::string>{kAskRemove, kAskRerun, kInstalled}));
    ExpectInstalled(kTestClass);
}

#ifndef _WIN64
TEST_F(Setup, TheSetupProgramInstallsAndRemovesInAProcessOfItsOwn) {
    const std::string program = fixtures::ProgramBeside("songcratesetup");
    const struct {
        std::vector<std::string> answers, shown;
    } runs[] = {{{"OK"}, {kInstalled}}, {{"Yes", "OK"}, {kAskRemove, kRemoved}}};
    for (const auto& run : runs) {
        // Each run starts the setup program as a process of its own and answers its boxes through
        // that process's id; it must end with code 0 within 10 seconds.
        fixtures::WindowedProcess setup(program, "\"" + program + "\"");
        User user(setup.Id());
        std::vector<std::string> shown;
        for (const std::string& answer : run.answers) shown.push_back(user.AnswerMessageBox(answer));
        EXPECT_EQ(shown, run.shown);
        EXPECT_EQ(setup.Wait(10000), 0);
    }
    // One run installed and the next removed, so nothing of the product may remain.
    ExpectRemoved(kTestClass);
}

TEST_F(Setup, TheVerbOpensTheExtractorOnAnArchiveWhosePathHasBlanks) {
    Run({"OK"});
    fixtures::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "My Albums");
    const std::string archive = dir / "My Albums\\Some Band - Their Album.mp3";
    fixtures::Album album;
    album.songs = {{"01 One.mp3", fixtures::SongBytes(3000, 1)}, {"02 Two.mp3", fixtures::SongBytes(4000, 2)}};
    fixtures::WriteFile(archive, fixtures::BuildArchive(album));

    // As the shell runs the verb a user picks on the file.
    SHELLEXECUTEINFOA run{};
    run.cbSize = sizeof run;
    // NOCLOSEPROCESS returns the started process's handle; FLAG_NO_UI makes a failure come back as
    // a return value rather than a dialog.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = "Extract with Songcrate";
    run.lpFile = archive.c_str();
    run.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(::ShellExecuteExA(&run)) << "the shell did not run the verb: error " << ::GetLastError();
    ASSERT_NE(run.hProcess, nullptr);
    User u(::GetProcessId(run.hProcess));
    try {
        HWND wnd = u.WaitWindow("Songcrate Extractor");
        // The field must show the whole path, blanks included, which holds only if the quoted %1
        // arrived as one argument.
        EXPECT_EQ(u.Text(u.Field(wnd, "Packed album file")), archive);
        EXPECT_EQ(u.ListItems(u.Child(wnd, "SysListView32")), (std::vector<std::string>{"01 One", "02 Two"}));
        u.CloseBox(wnd);
    } catch (const fixtures::DriverError& e) {
        // A driver error becomes a test failure rather than ending the test, so the process is
        // still waited for and its handle closed.
        ADD_FAILURE() << e.what();
    }
    // If the extractor has not ended within 10 seconds it is terminated with code 255, so no
    // process outlives the test.
    if (::WaitForSingleObject(run.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(run.hProcess, 255);
        ADD_FAILURE() << "the extractor did not end";
    }
    ::CloseHandle(run.hProcess);
}
#endif

}  // namespace

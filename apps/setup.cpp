#include "apps/setup.h"

#include <windows.h>

#include <vector>

#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/version.h"
#include "vcl/component.h"
#include "vcl/registry.h"

namespace {

const std::string kProductKey = "SOFTWARE\\Norvalis\\Songcrate 1.0";
const std::string kStatusKey = kProductKey + "\\Status";
const std::string kExtractorSettingsKey = kProductKey + "\\Extractor\\Settings";
const std::string kCompressorSettingsKey = kProductKey + "\\Compressor\\Settings";
const std::string kVerb = "Extract with Songcrate";
const std::string kShortcutFolder = "Norvalis\\Songcrate 1.0\\";
const char* const kShortcutNames[] = {"Songcrate Extractor", "Songcrate Compressor", "Documentation"};

std::string RootName(HKEY root) {
    return root == HKEY_CLASSES_ROOT   ? "HKEY_CLASSES_ROOT"
           : root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER"
                                       : "HKEY_LOCAL_MACHINE";
}

std::string KeyName(HKEY root, const std::string& path) { return RootName(root) + "\\" + path; }

platform::MsgResult Show(const std::string& text, const std::string& caption, platform::MsgIcon icon,
                         platform::MsgButtons buttons = platform::MsgButtons::Ok, int defaultButton = 0) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    request.default_button = defaultButton;
    return platform::ShowMessageBox(request);
}

void ReportError(const char* text) noexcept {
    try {
        Show(text, "Error", platform::MsgIcon::Warning);
    } catch (...) {
    }
}

bool Ask(const std::string& question, bool yesIsDefault) {
    return Show(question, "Confirm", platform::MsgIcon::Question, platform::MsgButtons::YesNo,
                yesIsDefault ? 0 : 1) == platform::MsgResult::Yes;
}

// Opens (creating) one key and writes its values; any failure names the key.
template <typename Write>
void WriteKey(HKEY root, const std::string& path, Write write) {
    vcl::Registry reg;
    reg.SetRootKey(root);
    try {
        if (reg.OpenKey(path, true)) {
            write(reg);
            return;
        }
    } catch (const vcl::Error&) {
    }
    throw SetupKeyError("The registry key " + KeyName(root, path) + " could not be written.");
}

// "Installed" = 1 under the Status key; a missing value, or one that is not an
// integer, means not installed.
bool IsInstalled() {
    vcl::Registry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kStatusKey)) return false;
    try {
        return reg.ReadInteger("Installed") == 1;
    } catch (const vcl::Error&) {
        return false;
    }
}

// The file class of MP3 files: the default value of ".mp3"; empty when the key or
// its value is missing.
std::string Mp3FileClass(bool* keyExists = nullptr) {
    vcl::Registry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    const bool opened = reg.OpenKeyReadOnly(".mp3");
    if (keyExists) *keyExists = opened;
    if (!opened || !reg.ValueExists("")) return std::string();
    try {
        return reg.ReadString("");
    } catch (const vcl::Error&) {
        return std::string();
    }
}

// Where the verb lives: under the file class, or, when ".mp3" names none, under
// the association every MP3 file has whatever its class.
std::string VerbKey(const std::string& fileClass) {
    const std::string base = fileClass.empty() ? "SystemFileAssociations\\.mp3" : fileClass;
    return base + "\\shell\\" + kVerb;
}

std::string LibraryFolder() {
    const std::string path = platform::OwnModulePath();
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string ShortcutFolder() {
    const std::string programs = platform::ProgramsFolder();
    return programs.empty() ? std::string() : programs + "\\" + kShortcutFolder;
}

// Where the verb was installed, kept beside the installed flag: the class of
// ".mp3" may change before the verb is removed.
std::string InstalledVerbKey() {
    vcl::Registry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kStatusKey) || !reg.ValueExists("Verb")) return std::string();
    try {
        return reg.ReadString("Verb");
    } catch (const vcl::Error&) {
        return std::string();
    }
}

void InstallVerb(const std::string& dir) {
    bool mp3Exists = false;
    std::string fileClass = Mp3FileClass(&mp3Exists);
    if (!mp3Exists) {
        fileClass = "mp3file";
        WriteKey(HKEY_CLASSES_ROOT, ".mp3", [&](vcl::Registry& reg) { reg.WriteString("", fileClass); });
    }
    const std::string verb = VerbKey(fileClass);
    WriteKey(HKEY_LOCAL_MACHINE, kStatusKey, [&](vcl::Registry& reg) { reg.WriteString("Verb", verb); });
    WriteKey(HKEY_CLASSES_ROOT, verb, [](vcl::Registry& reg) { reg.WriteString("", kVerb); });
    const std::string command = "\"" + dir + "songcrateextractor.exe\" \"%1\"";
    WriteKey(HKEY_CLASSES_ROOT, verb + "\\command", [&](vcl::Registry& reg) { reg.WriteString("", command); });
}

void RemoveShortcuts() {
    const std::string folder = ShortcutFolder();
    if (folder.empty()) return;  // never delete relative to the current folder
    for (const char* name : kShortcutNames)
        platform::RemoveFile(folder + name + ".lnk");
    // Only empty folders go: a file the user put there keeps its folder.
    const std::string product = folder.substr(0, folder.size() - 1);
    platform::RemoveEmptyFolder(product);
    platform::RemoveEmptyFolder(product.substr(0, product.find_last_of('\\')));
}

}  // namespace

void DeleteAllValues(vcl::Registry& Reg) {
    for (const std::string& name : Reg.GetValueNames()) Reg.DeleteValue(name);
    Reg.CloseKey();
}

void CreateProgramsShortcut(const std::string& Target, const std::string& Name) {
    const std::string folder = ShortcutFolder();
    if (folder.empty()) return;
    platform::ShellLink link;
    link.target = Target;
    link.workingFolder = Target.substr(0, Target.find_last_of('\\') + 1);
    link.showCommand = SW_SHOW;
    platform::SaveShellLink(folder + Name + ".lnk", link);
}

void InstallApplications() {
    platform::InitializeCom();
    const std::string dir = LibraryFolder();
    CreateProgramsShortcut(dir + "songcrateextractor.exe", kShortcutNames[0]);
    CreateProgramsShortcut(dir + "songcratecompressor.exe", kShortcutNames[1]);
    CreateProgramsShortcut(dir + "readme.htm", kShortcutNames[2]);
    InstallVerb(dir);
    Show("The application settings have now been installed!", "Songcrate", platform::MsgIcon::Information);
}

void UninstallApplications() {
    RemoveShortcuts();
    std::vector<std::string> failed;
    const auto remove = [&](HKEY root, const std::string& path) {
        vcl::Registry reg;
        reg.SetRootKey(root);
        if (!reg.DeleteKey(path)) failed.push_back(KeyName(root, path));
    };

    // The verb where it was installed and where the class of ".mp3" now points;
    // a "shell" key left empty goes with it.
    std::vector<std::string> verbs{VerbKey(Mp3FileClass())};
    const std::string installed = InstalledVerbKey();
    if (!installed.empty() && installed != verbs.front()) verbs.push_back(installed);
    for (const std::string& verb : verbs) {
        remove(HKEY_CLASSES_ROOT, verb);
        const std::string shell = verb.substr(0, verb.find_last_of('\\'));
        vcl::Registry reg;
        reg.SetRootKey(HKEY_CLASSES_ROOT);
        if (reg.OpenKeyReadOnly(shell) && reg.KeyEmpty()) {
            reg.CloseKey();
            remove(HKEY_CLASSES_ROOT, shell);
        }
    }

    const std::string productKeys[] = {kExtractorSettingsKey, kCompressorSettingsKey, kStatusKey};
    for (const std::string& key : productKeys) {
        vcl::Registry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(key, false)) DeleteAllValues(reg);
    }
    for (const std::string& key : productKeys) remove(HKEY_LOCAL_MACHINE, key);
    remove(HKEY_LOCAL_MACHINE, kProductKey);
    // The settings this user kept where the machine's key was not writable.
    remove(HKEY_CURRENT_USER, kProductKey);

    if (!failed.empty()) {
        std::string text = "These registry keys could not be removed:";
        for (const std::string& key : failed) text += "\n" + key;
        throw SetupKeyError(text);
    }
    Show("The application settings have now been removed!", "Songcrate", platform::MsgIcon::Information);
}

extern "C" __declspec(dllexport) void __stdcall SetupApplications() {
    try {
        if (!IsInstalled()) {
            WriteKey(HKEY_LOCAL_MACHINE, kStatusKey, [](vcl::Registry& reg) { reg.WriteInteger("Installed", 1); });
            InstallApplications();
        } else if (Ask("Do you want to remove the shortcuts and registry values?", false)) {
            UninstallApplications();
        } else if (Ask("Do you want to rerun the installation?", true)) {
            InstallApplications();
        }
    } catch (const std::exception& e) {
        ReportError(e.what());
    } catch (...) {
        // Nothing may travel into the caller, which may not be C++ at all.
    }
}

// The installer and uninstaller of the two applications: Start-menu shortcuts,
// the shell verb for MP3 files and the product's registry keys.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vcl {
class Registry;
}

// Installs when the product is not installed; otherwise asks whether to remove
// the installation or to run it again. Nothing escapes into the caller.
extern "C" __declspec(dllexport) void __stdcall SetupApplications();

// Shortcuts, the verb, and the completion message. Throws SetupKeyError when a
// registry key cannot be written.
void InstallApplications();
// Removes what InstallApplications added, and the product's registry keys.
// Throws SetupKeyError naming every key that could not be removed, after doing
// everything else.
void UninstallApplications();
// A shortcut to Target named Name + ".lnk" in the user's Start-menu folder of the
// product; failures are ignored.
void CreateProgramsShortcut(const std::string& Target, const std::string& Name);
// Deletes every value of the key open in Reg, then closes it.
void DeleteAllValues(vcl::Registry& Reg);

// A registry key the setup could not write or remove; what() names the key.
class SetupKeyError : public std::exception {
public:
    explicit SetupKeyError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

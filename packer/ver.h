// The version texts of the library's own version block, as its windows show them.
#pragma once

#include <string>

namespace packer {

// The maker's web address, behind the link of the About pages.
inline constexpr const char* kMakerURL = "http://www.norvalis.example";

// File version, product version and legal notice of the module that holds this
// code (the plug-in, not the host's program). A version string that is missing
// falls back to the fixed version as "major.minor.release.build"; a module
// without a version block gives three empty strings.
void GetVersionStrings(std::string& FileVersion, std::string& ProductVersion, std::string& Copyright);

// The same for any module file.
void GetVersionStringsOf(const std::string& moduleFile, std::string& FileVersion, std::string& ProductVersion,
                         std::string& Copyright);

// "version " + product version + " (" + file version + ")".
std::string VersionText(const std::string& FileVersion, const std::string& ProductVersion);

}  // namespace packer

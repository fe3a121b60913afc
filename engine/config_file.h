// The configuration file: the wrapper identity, kept in a profile file beside
// the executable of the process that loaded the library. The packer's dialog
// writes it; the programs read it and hand the writer the identity it holds.
#pragma once

#include <cstdint>
#include <string>

namespace tunesheaf {

inline constexpr const char* kConfigSection = "Songcrate";
inline constexpr const char* kWrapperKey = "Wrapper";
inline constexpr const char* kWrapperIDKey = "WrapperID";

// Set when the library loads: the loading process's executable with the
// extension ".Ini", so the host's file, not one named after the library.
extern std::string IniFileName;

// A wrapper name and ID as a tag stores them.
struct WrapperIdentity {
    std::string name;
    std::int32_t id = 0;
};

// What a tag carries when there is no configuration file.
inline const WrapperIdentity kUnconfiguredWrapper{"Nobody", 9839};

// A program path with its extension (if any) replaced by ".Ini".
std::string IniFileNameFor(const std::string& executable);

// The wrapper identity the writer puts into a tag. Without the file: "Nobody"
// and 9839, and the file is not created. With it: key "Wrapper" (default "You")
// and key "WrapperID" (default the tick count taken just before reading it).
void ReadWrapperConfig(const std::string& iniFile, std::string& wrapperName, std::int32_t& wrapperID);
WrapperIdentity ConfiguredWrapper(const std::string& iniFile);

// The wrapper identity as the dialog shows it: "You" and the tick count where the
// file or its keys are missing.
void ReadDialogWrapperConfig(const std::string& iniFile, std::string& wrapperName, std::int32_t& wrapperID);

// Creates the file and the section when missing; throws platform::FileError with
// "Unable to write to <file>" when the file cannot be written.
void WriteWrapperConfig(const std::string& iniFile, const std::string& wrapperName, std::int32_t wrapperID);

}  // namespace tunesheaf

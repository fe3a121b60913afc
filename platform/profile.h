// Profile (INI) files: "[section]" lines and "key=value" lines below them. Windows
// uses the system's profile functions; elsewhere a reader and writer of our own
// behaves the same: section and key names match without letter case, blanks
// around names and values and one pair of enclosing quotes are dropped, only the
// first section of a name counts, and a missing file or key gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Texts read from a profile are cut to this many characters.
constexpr std::size_t kProfileTextMax = 2047;

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// The key's text as a decimal number or a hexadecimal one after "0x", "0X" or
// "$"; the default when the key is missing or its text is no 32-bit number.
std::int32_t ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                            std::int32_t defaultValue);

// Sets the key, creating the file and the section when missing. Control
// characters in the value become blanks, so a value is always one line and can
// add no key or section. Names that could change the file's structure (empty,
// control characters, "=" in a key, "]" in a section, a leading "[" or ";")
// throw std::invalid_argument. A file that cannot be written throws
// FileError(Write) with the text "Unable to write to <file>".
void WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// Integer text as profiles hold it: blanks around it, an optional sign, decimal
// digits or hexadecimal ones after "$", "0x" or "0X" (up to 32 bits, so "$FFFFFFFF"
// is -1); nothing when it is no such number.
std::optional<std::int32_t> ParseProfileInteger(const std::string& text);

}  // namespace platform

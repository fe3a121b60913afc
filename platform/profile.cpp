#include "platform/profile.h"

#include <stdexcept>

#include "platform/profile_entry.h"

namespace platform {

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

std::string TrimBlanks(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A name is one line that the reader sees as the same name again.
void CheckName(const std::string& name, const char* forbidden, const char* what) {
    bool bad = name.empty() || name.front() == '[' || name.front() == ';' ||
               name.find_first_of(forbidden) != std::string::npos;
    for (char c : name) bad = bad || IsControl(c);
    if (bad) throw std::invalid_argument(std::string("unusable profile ") + what + " name \"" + name + "\"");
}

// A line break would end the entry and start a key or section of the value's
// choosing; a blank keeps the value on its line.
std::string OneLine(std::string value) {
    for (char& c : value)
        if (IsControl(c)) c = ' ';
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseProfileInteger(const std::string& text) {
    const std::string s = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') base = 16, ++i;
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
    if (i == s.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        int digit = DigitValue(s[i]);
        if (digit >= base) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);  // both checked above
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (negative) {
        if (value > 0x80000000u) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    // Hexadecimal text may spell the bit pattern of a negative number.
    if (base == 10 && value > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int32_t ReadProfileInt(const std::string& file, const std::string& section, const std::string& key,
                            std::int32_t defaultValue) {
    return ParseProfileInteger(ReadProfileString(file, section, key, "")).value_or(defaultValue);
}

void WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    CheckName(section, "]", "section");
    CheckName(key, "=", "key");
    detail::WriteProfileEntry(file, section, key, OneLine(value));
}

}  // namespace platform

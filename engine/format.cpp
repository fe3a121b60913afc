/*
 * Converts between the archive's text fields and values. Numbers are stored as value / 10000 in a
 * decimal form that ignores the locale, next to an integer count field, four-byte sync-safe sizes
 * and blank-padded records. DecodeNumber tries an integer-only path first and falls back to a
 * strict float parse with rounding. The rest turns stored song names into plain file names, says
 * why a name cannot be created on Windows or serve as a song name, and escapes control characters
 * for display.
 */
#include "engine/format.h"

#include "platform/profile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tunesheaf {

// The explicit lengths keep the leading zero byte, where a plain C string would end.
const std::string kMarker("\0Tunesheaf Album", 16);
const std::string kTextPrefix("\0Tunesheaf - ", 13);
const std::string kSeparator("[][]");

std::string EncodeNumber(std::int32_t value) {
    // Integer arithmetic gives exactly the digits of value / 10000 printed with 15
    // significant digits, and no locale can change the decimal point.
    std::int64_t v = value;
    std::string text = v < 0 ? "-" : "";
    // Widening to 64 bits first lets INT32_MIN be negated without overflow.
    std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
    text += std::to_string(magnitude / 10000);
    // Adding 10000 and dropping the first digit pads the remainder to four digits: 10050 has
    // remainder 50, giving "0050", trimmed to "005", so the text is "1.005".
    std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

namespace {

[[noreturn]] void NotAFloat(const std::string& text) {
    throw FormatError("'" + text + "' is not a valid floating point value");
}

// Strict, locale-free floating-point conversion: optional sign, digits with an
// optional "." and fraction, optional exponent; surrounding blanks are allowed.
double ParseFloat(const std::string& text) {
    std::string s = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t digits = 0, start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) NotAFloat(text);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) NotAFloat(text);
        i = j;
    }
    if (i != s.size()) NotAFloat(text);
    double value = 0;
    // Parsing starts after the sign, which is applied by hand below. The shape checks above leave
    // from_chars only digits, a point and an exponent, and ec catches a value beyond double's
    // range.
    auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) NotAFloat(text);
    return negative ? -value : value;
}

// The form sizes and offsets are written in, [sign]digits[.up to 4 digits]: with
// four decimals at most nothing is rounded, so integer arithmetic gives the general
// path's result without its strings. False for anything else (blanks, a fifth
// decimal, exponents, out of range), which the general path decides.
bool DecodeWholeNumber(const std::string& text, std::int32_t& result) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* const digits = p;
    std::int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (p - digits == 11) return false;  // at most 11 digits: value * 10000 cannot overflow
        value = value * 10 + (*p - '0');
    }
    if (p == digits) return false;
    int fractionDigits = 0;
    if (p < end && *p == '.')
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++fractionDigits) {
            // A fifth decimal would need rounding, which only the general path does.
            if (fractionDigits == 4) return false;
            value = value * 10 + (*p - '0');
        }
    if (p != end) return false;
    // Scales to units of 1/10000: "1.5" is 15 after the digit loops, then 15000 here.
    for (; fractionDigits < 4; ++fractionDigits) value *= 10;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

std::int32_t DecodeNumber(const std::string& text) {
    std::int32_t quick;
    if (DecodeWholeNumber(text, quick)) return quick;
    std::string whole = text, fraction;
    std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        whole = text.substr(0, dot);
        fraction = text.substr(dot + 1);
    }
    while (fraction.size() < 5) fraction += '0';
    // Moves the point four places right by text alone, so only digits past the fourth decimal are
    // rounded: "1.23456" becomes "12345.6", rounded to 12346.
    double value = ParseFloat(whole + fraction.substr(0, 4) + "." + fraction.substr(4));
    double rounded = std::nearbyint(value);  // ties go to the even neighbour
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw FormatError("'" + text + "' is out of the range of a 32-bit number");
    return static_cast<std::int32_t>(rounded);
}

std::int32_t ParseInteger(const std::string& text) {
    // An empty result from the profile library's parser becomes the error below.
    if (const auto value = platform::ParseProfileInteger(text)) return *value;
    throw FormatError("'" + text + "' is not a valid integer value");
}

std::uint32_t DecodeSyncSafe(const unsigned char b[4]) {
    // Each byte gives its low seven bits, most significant first, so every byte's top bit is
    // ignored and the result is at most 2^28 - 1.
    return (std::uint32_t(b[0] & 0x7F) << 21) | (std::uint32_t(b[1] & 0x7F) << 14) |
           (std::uint32_t(b[2] & 0x7F) << 7) | std::uint32_t(b[3] & 0x7F);
}

void EncodeSyncSafe(std::uint32_t value, unsigned char b[4]) {
    // Bits above the 28th are dropped, so this is the inverse of DecodeSyncSafe only for values
    // below 2^28.
    b[0] = (value >> 21) & 0x7F;
    b[1] = (value >> 14) & 0x7F;
    b[2] = (value >> 7) & 0x7F;
    b[3] = value & 0x7F;
}

std::string TrimBlanks(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && static_cast<unsigned char>(*first) <= ' ') ++first;
    // Song records end in hundreds of spaces: pass them eight at a time first.
    while (last - first >= 8 && std::memcmp(last - 8, "        ", 8) == 0) last -= 8;
    while (last > first && static_cast<unsigned char>(last[-1]) <= ' ') --last;
    return std::string(first, last);
}

std::string PlainFileName(const std::string& stored) {
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole
    // string.
    std::string name = stored.substr(stored.find_last_of("/\\:") + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    // An empty name, as from a stored name ending in a separator, or a dot name would mean the
    // folder itself or its parent.
    if (name.empty() || name == "." || name == "..") name = "_";
    return name;
}

// The cut counts bytes, not characters.
std::string ListedName(const std::string& stored) { return PlainFileName(stored).substr(0, kMaxListedName); }

namespace {

bool IsDeviceName(const std::string& name) {
    // Windows takes the part before the first dot, blanks cut off, as the device.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    // A numbered port takes one digit from 1 to 9, so COM0 and COM10 are not device names here.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

std::string WindowsNameFault(const std::string& name) {
    if (name.empty()) return "a file needs a name";
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a Windows file name cannot hold control characters";
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return "a Windows file name cannot hold any of \\ / : * ? \" < > |";
    if (name.back() == '.' || name.back() == ' ') return "Windows drops a dot or a blank at the end of a file name";
    if (IsDeviceName(name)) return "Windows reserves this name for a device, whatever its extension";
    return {};
}

std::string SongNameFault(const std::string& name) {
    // Only the first byte is checked here; trailing blanks and any control character are left to
    // WindowsNameFault.
    if (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ')
        return "a song's name cannot begin with a blank or a control character: names that differ only there "
               "look alike";
    return WindowsNameFault(name);
}

std::string EscapeControls(const std::string& text, bool utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // Each control byte becomes four characters, for example 0x1B as \x1B.
            shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        } else if (utf8 && c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            // In UTF-8, U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F; the mask test accepts
            // exactly those second bytes, and both bytes are consumed.
            const unsigned char code = static_cast<unsigned char>(text[++i]);  // U+0080 to U+009F
            shown += std::string("\\u00") + kHex[code >> 4] + kHex[code & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace tunesheaf

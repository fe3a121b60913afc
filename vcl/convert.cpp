/*
 * Converts between text and integers, floats, currency amounts and date-times. Integers are parsed
 * by hand; the other types go through the OLE Automation variant conversions in the user's default
 * locale, with Wide and Narrow moving text between the ANSI code page and the wide strings those
 * calls take or return. A parse that fails throws a vcl::Error built by Invalid, naming the text
 * and the expected kind.
 */
#include "vcl/convert.h"

#include <windows.h>
#include <oleauto.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "vcl/component.h"

namespace vcl {

namespace {

std::wstring Wide(const std::string& text) {
    // The size counts the terminating zero, so the string holds one and data() can be passed where
    // a zero-terminated wide string is expected.
    std::wstring wide(static_cast<size_t>(::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    return wide;
}

// Takes ownership of the BSTR and frees it once converted.
std::string Narrow(BSTR text) {
    int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    ::SysFreeString(text);
    // The converted size included the terminator, which this drops.
    narrow.resize(narrow.empty() ? 0 : narrow.size() - 1);
    return narrow;
}

Error Invalid(const std::string& text, const char* kind) { return Error("'" + text + "' is not a valid " + kind); }

}  // namespace

bool TryStrToInt(const std::string& text, int& value) {
    // Leading spaces are skipped, but any other character after the digits makes the parse fail,
    // trailing spaces included.
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    // Hex may be written with a "$" or "0x"/"0X" prefix; a sign alone, or a prefix with no digits
    // after it, is rejected.
    if (i < text.size() && text[i] == '$') base = 16, ++i;
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) base = 16, i += 2;
    if (i >= text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))
                        ? (std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10)
                        : -1;
        if (digit < 0) return false;
        magnitude = magnitude * base + digit;
        // Stops as soon as the magnitude leaves 32 bits; decimal allows 2147483648 so that
        // "-2147483648" parses, and the check below rejects that value without a minus.
        if (magnitude > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return false;
    }
    // Hex keeps all 32 bits and wraps into int: "$FFFFFFFF" gives -1, and "-$1" also gives -1.
    if (base == 16) value = static_cast<int>(static_cast<uint32_t>(negative ? -magnitude : magnitude));
    else if (!negative && magnitude > 0x7FFFFFFF) return false;
    else value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

int StrToInt(const std::string& text) {
    int value = 0;
    if (!TryStrToInt(text, value)) throw Invalid(text, "integer value");
    return value;
}

double StrToFloat(const std::string& text) {
    double value = 0;
    if (FAILED(::VarR8FromStr(Wide(text).data(), LOCALE_USER_DEFAULT, 0, &value)))
        throw Invalid(text, "floating point value");
    return value;
}

std::string FloatToStr(double value) {
    BSTR text = nullptr;
    ::VarBstrFromR8(value, LOCALE_USER_DEFAULT, 0, &text);
    return Narrow(text);
}

// The result is the amount times 10000: "12.5" gives 125000. A failure reports the floating point
// message.
int64_t StrToCurr(const std::string& text) {
    CY amount{};
    if (FAILED(::VarCyFromStr(Wide(text).data(), LOCALE_USER_DEFAULT, 0, &amount)))
        throw Invalid(text, "floating point value");
    return amount.int64;
}

std::string CurrToStr(int64_t amount) {
    CY cy{};
    cy.int64 = amount;
    BSTR text = nullptr;
    ::VarBstrFromCy(cy, LOCALE_USER_DEFAULT, 0, &text);
    return Narrow(text);
}

double StrToDateTime(const std::string& text) {
    DATE date = 0;
    if (FAILED(::VarDateFromStr(Wide(text).data(), LOCALE_USER_DEFAULT, 0, &date)))
        throw Invalid(text, "date and time");
    return date;
}

std::string DateTimeToStr(double value) {
    BSTR text = nullptr;
    ::VarBstrFromDate(value, LOCALE_USER_DEFAULT, 0, &text);
    return Narrow(text);
}

// nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
int64_t RoundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace vcl

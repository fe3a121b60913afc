#include "platform/posix/iconv.h"

#include <cerrno>
#include <iconv.h>

#include "platform/codepage.h"

namespace platform {

namespace {

class Iconv {
public:
    Iconv(const std::string& from, const std::string& to) : cd_(::iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw CodePageError("Unknown code page: cannot convert from " + from + " to " + to + ".");
    }
    ~Iconv() { ::iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of text. Input that has no form in the target is replaced by
    // replacement one byte at a time (lossy callers read single-byte text), or
    // makes the result false when replacement is empty.
    bool Convert(const std::string& text, const std::string& replacement, std::string& out) {
        out.clear();
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // nothing left over from a failed call
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char buffer[256];
        for (;;) {
            const bool flushing = inLeft == 0;  // a last call ends any shift state
            char* dest = buffer;
            std::size_t destLeft = sizeof buffer;
            const std::size_t r =
                ::iconv(cd_, flushing ? nullptr : &in, flushing ? nullptr : &inLeft, &dest, &destLeft);
            out.append(buffer, static_cast<std::size_t>(dest - buffer));
            if (r != static_cast<std::size_t>(-1)) {
                if (flushing) return true;
                continue;
            }
            if (errno == E2BIG) continue;
            if (replacement.empty()) return false;
            // EILSEQ or EINVAL: this byte has no form in the target.
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            out += replacement;
            ++in, --inLeft;
        }
    }

private:
    iconv_t cd_;
};

// Plain ASCII reads the same in every encoding the program meets but UTF-16, so
// the usual song name needs no converter at all.
bool PassesUnchanged(const std::string& from, const std::string& to, const std::string& text) {
    const auto wide = [](const std::string& name) { return name.compare(0, 3, "UTF") == 0 && name != "UTF-8"; };
    if (wide(from) || wide(to)) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string ConvertText(const std::string& from, const std::string& to, const std::string& text) {
    if (PassesUnchanged(from, to, text)) return text;
    std::string out;
    if (!Iconv(from, to).Convert(text, "", out))
        throw CodePageError("\"" + text + "\" holds characters that " + to + " cannot hold.");
    return out;
}

std::string ConvertTextLossy(const std::string& from, const std::string& to, const std::string& text,
                             const std::string& replacement) {
    if (PassesUnchanged(from, to, text)) return text;
    std::string out;
    Iconv(from, to).Convert(text, replacement, out);
    return out;
}

void CheckConversion(const std::string& from, const std::string& to) { Iconv(from, to); }

bool IsSingleByteOverAscii(const std::string& codePage) {
    Iconv toUtf8(codePage, "UTF-8");
    std::string out;
    for (int b = 0; b < 0x80; ++b) {
        const std::string ascii(1, static_cast<char>(b));
        if (!toUtf8.Convert(ascii, "", out) || out != ascii) return false;
    }
    // A byte that means nothing alone must not start a longer character either.
    for (int b = 0x80; b < 0x100; ++b) {
        const char lead = static_cast<char>(b);
        if (toUtf8.Convert(std::string(1, lead), "", out)) continue;
        for (const char next : {'\x41', '\x5B', '\x80', '\xA1', '\xA9'})
            if (toUtf8.Convert(std::string{lead, next}, "", out)) return false;
    }
    return true;
}

}  // namespace platform

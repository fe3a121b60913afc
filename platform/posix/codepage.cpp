#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace platform {

const char* const kDefaultArchiveCodePage = "WINDOWS-1252";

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
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char buffer[256];
        for (;;) {
            const bool flushing = inLeft == 0;  // a last call ends any shift state
            char* dest = buffer;
            std::size_t destLeft = sizeof buffer;
            const std::size_t r = ::iconv(cd_, flushing ? nullptr : &in, flushing ? nullptr : &inLeft, &dest, &destLeft);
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

std::string Converted(const std::string& from, const std::string& to, const std::string& text) {
    std::string out;
    if (!Iconv(from, to).Convert(text, "", out))
        throw CodePageError("\"" + text + "\" holds characters that " + to + " cannot hold.");
    return out;
}

std::string Lossy(const std::string& from, const std::string& to, const std::string& text,
                  const std::string& replacement) {
    std::string out;
    Iconv(from, to).Convert(text, replacement, out);
    return out;
}

}  // namespace

TextConverter::TextConverter(const std::string& codePage) : codePage_(codePage), native_(::nl_langinfo(CODESET)) {
    // Both directions must exist before anything relies on them.
    Iconv(native_, codePage_);
    Iconv(codePage_, native_);
    Iconv(codePage_, "UTF-8");
}

std::string TextConverter::ToArchive(const std::string& native) const { return Converted(native_, codePage_, native); }

std::string TextConverter::ToNative(const std::string& archive) const {
    std::string out;
    if (!Iconv(codePage_, native_).Convert(archive, "", out))
        throw CodePageError("\"" + ToNativeForDisplay(archive) + "\" holds characters that this system's encoding (" +
                            native_ + ") cannot hold.");
    return out;
}

std::string TextConverter::ToNativeForDisplay(const std::string& archive) const {
    return Lossy(codePage_, native_, archive, "?");
}

std::string TextConverter::ToUtf8(const std::string& archive) const {
    return Lossy(codePage_, "UTF-8", archive, "\xEF\xBF\xBD");
}

}  // namespace platform

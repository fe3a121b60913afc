#include "platform/codepage.h"

#include <windows.h>

namespace platform {

const char* const kDefaultArchiveCodePage = "ANSI";

namespace {

std::wstring Wide(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n =
        ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

}  // namespace

TextConverter::TextConverter(const std::string& codePage) : codePage_(codePage), native_(kDefaultArchiveCodePage) {
    if (codePage_ != native_)
        throw CodePageError("On Windows archives are written in the ANSI code page; " + codePage_ +
                            " cannot be chosen.");
}

std::string TextConverter::ToArchive(const std::string& native) const { return native; }

std::string TextConverter::ToNative(const std::string& archive) const { return archive; }

std::string TextConverter::ToNativeForDisplay(const std::string& archive) const { return archive; }

std::string TextConverter::ToUtf8(const std::string& archive) const { return Narrow(CP_UTF8, Wide(CP_ACP, archive)); }

}  // namespace platform

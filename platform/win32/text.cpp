/*
 * Converts between narrow text and UTF-16 through Windows code pages. It also holds the
 * process-wide atomic switch for file-name encoding: the ANSI code page by default, UTF-8 once
 * UseUtf8FileNames runs. FileNameCodePage, FileNameEncoding and the host conversions follow that
 * switch from any thread. FileNameFromUtf16 turns a lossy Narrow into a CodePageError.
 */
#include "platform/text.h"

#include <atomic>

#include "platform/codepage.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

std::atomic<bool> g_utf8FileNames{false};

}  // namespace

std::wstring Widen(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures: with no buffer it returns the wide length needed, and the
    // second call fills a string of that size.
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

namespace {

// A high surrogate not followed by a low one, or a low one alone: no character,
// which every code page, UTF-8 included, would turn into a stand-in.
bool HasLoneSurrogate(const std::wstring& wide) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // For example, 0xD83D followed by 0xDE00 is a pair and both are skipped together, while
        // 0xD83D at the end or before 'a' is lone, and so is 0xDE00 on its own.
        const bool high = wide[i] >= 0xD800 && wide[i] <= 0xDBFF, low = wide[i] >= 0xDC00 && wide[i] <= 0xDFFF;
        if (low) return true;
        if (high && (i + 1 == wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF)) return true;
        if (high) ++i;
    }
    return false;
}

}  // namespace

std::string Narrow(UINT codePage, const std::wstring& wide, bool* lossy) {
    if (lossy) *lossy = false;
    if (wide.empty()) return {};
    // UTF-8 takes no default character: there, a lone surrogate is the only loss.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For UTF-8 the call must get no used-default pointer, so usedDefault stays FALSE there.
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, used);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, used);
    if (lossy) *lossy = usedDefault != FALSE || HasLoneSurrogate(wide);
    return text;
}

UINT FileNameCodePage() { return g_utf8FileNames ? CP_UTF8 : CP_ACP; }

std::string AnsiUpperCase(const std::string& text) {
    std::string upper = text;
    if (!upper.empty()) ::CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    return upper;
}

void UseUtf8FileNames() { g_utf8FileNames = true; }

std::string FileNameEncoding() { return g_utf8FileNames ? "UTF-8" : "ANSI"; }

std::string FileNameFromHost(const std::string& host) {
    // With UTF-8 file names, an ANSI host name goes through UTF-16 into UTF-8; otherwise it passes
    // through unchanged.
    return g_utf8FileNames ? Narrow(CP_UTF8, Widen(CP_ACP, host)) : host;
}

std::string FileNameToHost(const std::string& name) {
    return g_utf8FileNames ? Narrow(CP_ACP, Widen(CP_UTF8, name)) : name;
}

std::string FileNameFromUtf16(const std::u16string& text) {
    bool lossy = false;
    // char16_t units copy one to one into wchar_t, since both are UTF-16 here.
    std::string name = Narrow(FileNameCodePage(), std::wstring(text.begin(), text.end()), &lossy);
    if (lossy)
        throw CodePageError("A name holds characters that file names here (" + FileNameEncoding() +
                            ") cannot hold.");
    return name;
}

std::u16string FileNameToUtf16(const std::string& name) {
    const std::wstring wide = WideText(name);
    return std::u16string(wide.begin(), wide.end());
}

std::string DecimalSeparator() {
    wchar_t text[8] = {};
    // A return of 0 means the call failed and 1 means an empty separator; both give ".".
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) <= 1) return ".";
    return NarrowText(text);
}

}  // namespace platform

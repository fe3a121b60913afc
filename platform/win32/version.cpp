/*
 * Reads a module's version resource: the numeric file and product versions from its fixed block,
 * and the FileVersion, ProductVersion and LegalCopyright strings from the string table named first
 * in its translation list.
 */
#include "platform/version.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string Query(std::vector<char>& data, const std::wstring& path) {
    void* value = nullptr;
    UINT length = 0;  // in characters
    // length counts characters, including any terminator. The text is cut at its first null, and a
    // missing or empty value gives an empty string.
    if (!::VerQueryValueW(data.data(), path.c_str(), &value, &length) || !value || length == 0) return std::string();
    std::wstring text(static_cast<const wchar_t*>(value), length);
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    return NarrowText(text);
}

}  // namespace

bool ReadVersionBlock(const std::string& module_file, VersionBlock& block) {
    DWORD ignored = 0;
    const std::wstring file = WideText(module_file);
    DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return false;

    void* value = nullptr;
    UINT length = 0;
    // The fixed block is read only when the returned size covers VS_FIXEDFILEINFO; otherwise those
    // fields of block keep their values.
    if (::VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        block.file_ms = fixed->dwFileVersionMS;
        block.file_ls = fixed->dwFileVersionLS;
        block.product_ms = fixed->dwProductVersionMS;
        block.product_ls = fixed->dwProductVersionLS;
    }
    // Used when the resource lists no translation.
    wchar_t table[9] = L"040904E4";
    if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* pair = static_cast<const WORD*>(value);
        // The first language and code-page pair, written as two 16-bit hex values, names the
        // string table: 0x0407 and 0x04B0 give "040704B0".
        std::swprintf(table, sizeof table / sizeof *table, L"%04X%04X", pair[0], pair[1]);
    }
    const std::wstring prefix = std::wstring(L"\\StringFileInfo\\") + table + L"\\";
    block.file_version = Query(data, prefix + L"FileVersion");
    block.product_version = Query(data, prefix + L"ProductVersion");
    block.legal_copyright = Query(data, prefix + L"LegalCopyright");
    return true;
}

}  // namespace platform

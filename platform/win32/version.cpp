#include "platform/version.h"

#include <windows.h>

#include <cstdio>
#include <vector>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

namespace {

std::string Query(std::vector<char>& data, const std::string& path) {
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(data.data(), path.c_str(), &value, &length) || !value || length == 0) return std::string();
    const char* text = static_cast<const char*>(value);
    std::string result(text, length);
    result.resize(result.find('\0') == std::string::npos ? result.size() : result.find('\0'));
    return result;
}

}  // namespace

bool ReadVersionBlock(const std::string& module_file, VersionBlock& block) {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeA(module_file.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(module_file.c_str(), 0, size, data.data())) return false;

    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(data.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        block.file_ms = fixed->dwFileVersionMS;
        block.file_ls = fixed->dwFileVersionLS;
        block.product_ms = fixed->dwProductVersionMS;
        block.product_ls = fixed->dwProductVersionLS;
    }
    char table[9] = "040904E4";
    if (::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* pair = static_cast<const WORD*>(value);
        std::snprintf(table, sizeof table, "%04X%04X", pair[0], pair[1]);
    }
    const std::string prefix = std::string("\\StringFileInfo\\") + table + "\\";
    block.file_version = Query(data, prefix + "FileVersion");
    block.product_version = Query(data, prefix + "ProductVersion");
    block.legal_copyright = Query(data, prefix + "LegalCopyright");
    return true;
}

std::string OwnModulePath() {
    char path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
    return std::string(path, n);
}

}  // namespace platform

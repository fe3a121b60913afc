/*
 * Finds the paths of the running executable and of the module that holds this code, reads the
 * command line, and pins or unpins this module in memory. __ImageBase, which the linker places, is
 * the module's own base address and serves as its HMODULE.
 */
#include "platform/module.h"
#include "platform/version.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <vector>

namespace platform {

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

std::string ModuleFileName(HMODULE module) {
    // Paths may exceed MAX_PATH; a full buffer means the name was cut.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        if (n < buffer.size()) return NarrowText(std::wstring(buffer.data(), n));
        // Growing stops at 32768 characters, the longest path Windows allows; a name still cut at
        // that size gives an empty string.
        if (buffer.size() >= 32768) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string ExecutablePath() { return ModuleFileName(nullptr); }

std::string OwnModulePath() { return ModuleFileName(reinterpret_cast<HMODULE>(&__ImageBase)); }

std::string CommandLine() { return NarrowText(::GetCommandLineW()); }

bool HoldOwnModule() {
    HMODULE self = nullptr;
    return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&__ImageBase),
                                &self) != 0;
}

void ReleaseOwnModule() { ::FreeLibrary(reinterpret_cast<HMODULE>(&__ImageBase)); }

}  // namespace platform

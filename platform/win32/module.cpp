#include "platform/module.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <vector>

namespace platform {

std::string ExecutablePath() {
    // Paths may exceed MAX_PATH; a full buffer means the name was cut.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        if (n < buffer.size()) return NarrowPath(std::wstring(buffer.data(), n));
        if (buffer.size() >= 32768) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string CommandLine() { return ::GetCommandLineA(); }

extern "C" IMAGE_DOS_HEADER __ImageBase;

bool HoldOwnModule() {
    HMODULE self = nullptr;
    return ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&__ImageBase),
                                &self) != 0;
}

void ReleaseOwnModule() { ::FreeLibrary(reinterpret_cast<HMODULE>(&__ImageBase)); }

}  // namespace platform

/*
 * Turns a Win32 error code into the system's own message, read by FormatMessageW into a buffer the
 * system allocates and LocalFree releases. An unknown code gives "System error N.", and trailing
 * line breaks and blanks are cut.
 */
#include "platform/win32/error_text.h"

#include "platform/win32/wide.h"

namespace platform {

std::string LastErrorText(DWORD error) {
    wchar_t* text = nullptr;
    DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result = n ? NarrowText(std::wstring(text, n)) : "System error " + std::to_string(error) + ".";
    if (text) ::LocalFree(text);
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    return result;
}

}  // namespace platform

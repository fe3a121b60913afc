// Conversions between 8-bit text and the UTF-16 of the system's wide functions.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

std::wstring Widen(UINT codePage, const std::string& text);
// What has no form in codePage becomes "?"; lossy, when given, tells whether that happened.
std::string Narrow(UINT codePage, const std::wstring& wide, bool* lossy = nullptr);

// The code page of file-name strings: CP_UTF8 once UseUtf8FileNames was called, else CP_ACP.
UINT FileNameCodePage();

// True when a part of path ends in a dot or a blank: Win32 drops them, so the
// path would reach another file than the one it names.
bool LeadsElsewhere(const std::string& path);

// A file-name string for the wide functions, and back.
inline std::wstring WidePath(const std::string& path) { return Widen(FileNameCodePage(), path); }
inline std::string NarrowPath(const std::wstring& path) { return Narrow(FileNameCodePage(), path); }

}  // namespace platform

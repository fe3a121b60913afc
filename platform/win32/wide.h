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

// The process's texts (file names, and every text the windows show or take) for
// the wide functions, and back: UTF-8 inside the plug-in library.
inline std::wstring WideText(const std::string& text) { return Widen(FileNameCodePage(), text); }
inline std::string NarrowText(const std::wstring& text) { return Narrow(FileNameCodePage(), text); }

}  // namespace platform

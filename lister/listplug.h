// The quick viewer's plug-in exports: an album archive shown as the extractor
// window, embedded in the viewer's window.
#pragma once

#include <windows.h>

#include <vector>

class TExtractForm;

// The extractor windows shown in viewer windows, in the order they were opened.
// The list does not own them: ListCloseWindow frees each.
extern std::vector<TExtractForm*> ListerWindows;

// The window showing FileToLoad inside ParentWin, or null when the file is no
// album archive or cannot be read (its messages have then been shown).
// FileToLoad in the ANSI code page, or in UTF-16 through the wide form, which
// viewers that know it call instead.
extern "C" __declspec(dllexport) HWND __stdcall ListLoad(HWND ParentWin, char* FileToLoad, int ShowFlags);
extern "C" __declspec(dllexport) HWND __stdcall ListLoadW(HWND ParentWin, wchar_t* FileToLoad, int ShowFlags);
// Frees the window ListLoad returned; other handles are ignored.
extern "C" __declspec(dllexport) void __stdcall ListCloseWindow(HWND ListWin);
// The files the viewer offers to this plug-in, written zero-terminated into at
// most MaxLen bytes.
extern "C" __declspec(dllexport) void __stdcall ListGetDetectString(char* DetectString, int MaxLen);

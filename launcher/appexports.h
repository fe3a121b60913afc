// The library's application exports, bound when the program loads.
#pragma once

extern "C" {
__declspec(dllimport) void __stdcall RunCompressorApp();
__declspec(dllimport) void __stdcall RunExtractorAppW(const wchar_t* FileName);
__declspec(dllimport) void __stdcall SetupApplications();
}

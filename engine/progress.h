// The library's single progress-and-cancel callback slot. The host sets it through
// SetProcessDataProc; the stand-alone windows put their own callbacks in it.
#pragma once

#include <string>

#ifdef _WIN32
#define TUNESHEAF_CALLBACK __stdcall
#else
#define TUNESHEAF_CALLBACK
#endif

// A text and a byte count for the progress display; a 0 result asks to cancel.
// The packer interface's own callback type, so the host's callback goes straight in.
using tProcessDataProc = int(TUNESHEAF_CALLBACK*)(char* FileName, int Size);

namespace tunesheaf {

extern tProcessDataProc ProcessDataProc;

// Calls the slot with text and size; false when the callback asks to cancel.
// An empty slot never cancels.
bool CallProcessDataProc(const std::string& text, int size);

}  // namespace tunesheaf

// The library's single progress-and-cancel callback slot. The host sets it through
// SetProcessDataProc; the stand-alone windows put their own callbacks in it.
#pragma once

#include <functional>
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

// Where one reader's or writer's progress goes instead of the slot, when set: the
// plug-in gives each open archive its host's own callback. False cancels.
using ProgressSink = std::function<bool(const std::string& text, int size)>;

// Reports to sink when it is set, else to the slot; false when asked to cancel.
bool Report(const ProgressSink& sink, const std::string& text, int size);

}  // namespace tunesheaf

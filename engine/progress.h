// The library's single progress-and-cancel callback slot. The host sets it through
// SetProcessDataProc; the stand-alone windows put their own callbacks in it.
#pragma once

#include <string>

#include "packer/wcxhead.h"

namespace tunesheaf {

extern tProcessDataProc ProcessDataProc;

// Calls the slot with text and size; false when the callback asks to cancel.
// An empty slot never cancels.
bool CallProcessDataProc(const std::string& text, int size);

}  // namespace tunesheaf

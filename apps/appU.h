// The library's own exports that run the stand-alone applications.
#pragma once

#include "packer/wcxhead.h"

// Runs the compressor window and returns when the user has closed it.
WCX_EXPORT void WCX_CALL RunCompressorApp();

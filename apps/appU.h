// The applications' own exports: each runs its window modally on the calling
// thread and returns when the user has closed it.
#pragma once

#include "packer/wcxhead.h"

class TExtractForm;

// The window RunExtractorApp runs; null while none does.
extern TExtractForm* ActiveExtractForm;

// FileName: an album archive to load first (its long form is shown), or null.
WCX_EXPORT void WCX_CALL RunExtractorApp(const char* FileName);

// The applications' own exports: each runs its window modally on the calling
// thread and returns when the user has closed it.
#pragma once

#include "packer/wcxhead.h"

class TCompressForm;
class TExtractForm;

// The windows RunCompressorApp and RunExtractorApp run; null while none does.
extern TCompressForm* ActiveCompressForm;
extern TExtractForm* ActiveExtractForm;

WCX_EXPORT void WCX_CALL RunCompressorApp();
// FileName: an album archive to load first (its long form is shown), or null;
// in the ANSI code page, or in UTF-16 through the wide form.
WCX_EXPORT void WCX_CALL RunExtractorApp(const char* FileName);
WCX_EXPORT void WCX_CALL RunExtractorAppW(const wchar_t* FileName);

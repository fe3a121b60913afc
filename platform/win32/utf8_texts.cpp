// Linked into programs that run the library's windows in their own process (the
// tests, the gallery): every text there is UTF-8, as inside the plug-in, whose
// packer exports choose it when the library loads.
#include "platform/text.h"

namespace {

[[maybe_unused]] const bool g_utf8Texts = (platform::UseUtf8FileNames(), true);

}  // namespace

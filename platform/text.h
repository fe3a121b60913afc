// 8-bit text in the system's ANSI code page.
#pragma once

#include <string>

namespace platform {

// Upper case as the system's ANSI code page has it (CharUpperBuff on Windows).
// Elsewhere only ASCII letters change: names there may be in any 8-bit encoding.
std::string AnsiUpperCase(const std::string& text);

}  // namespace platform

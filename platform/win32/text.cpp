#include "platform/text.h"

#include <windows.h>

namespace platform {

std::string AnsiUpperCase(const std::string& text) {
    std::string upper = text;
    if (!upper.empty()) ::CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    return upper;
}

}  // namespace platform

// The themed common controls: the library carries a manifest (resource 2) asking
// for version 6, and activates it around the windows it makes, so that its windows
// look like the host's whatever the host's own manifest says.
#pragma once

#include <windows.h>

namespace vcl {

// Activates the library's manifest while it lives (nothing when the module has
// none) and registers the common control classes the first time.
class ThemeScope {
public:
    ThemeScope();
    ~ThemeScope();
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

}  // namespace vcl

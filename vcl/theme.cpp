/*
 * Makes the library's own manifest active while its windows are made, through a process-wide
 * activation context built once and entered per ThemeScope. The first scope also registers the
 * common control classes.
 */
#include "vcl/theme.h"

#include <commctrl.h>

#include "platform/version.h"
#include "platform/win32/wide.h"

// The MSVC linker places this at the module's load address, giving its handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

namespace {

HANDLE ThemeContext() {
    // Built once on first use; a failed creation is cached as INVALID_HANDLE_VALUE and never
    // retried.
    static HANDLE context = [] {
        HMODULE self = reinterpret_cast<HMODULE>(&__ImageBase);
        // The module's own path in any script: an ANSI form would not find it.
        const std::wstring path = platform::WideText(platform::OwnModulePath());
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path.c_str();
        request.hModule = self;
        request.lpResourceName = MAKEINTRESOURCEW(2);
        return ::CreateActCtxW(&request);
    }();
    return context;
}

}  // namespace

ThemeScope::ThemeScope() {
    HANDLE context = ThemeContext();
    // active_ guards the destructor, since cookie_ means nothing after a failed activation.
    if (context != INVALID_HANDLE_VALUE) active_ = ::ActivateActCtx(context, &cookie_) != FALSE;
    static const bool registered = [] {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)registered;
}

ThemeScope::~ThemeScope() {
    if (active_) ::DeactivateActCtx(0, cookie_);
}

}  // namespace vcl

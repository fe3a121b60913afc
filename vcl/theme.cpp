#include "vcl/theme.h"

#include <commctrl.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

namespace {

HANDLE ThemeContext() {
    static HANDLE context = [] {
        HMODULE self = reinterpret_cast<HMODULE>(&__ImageBase);
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(self, path, MAX_PATH);
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path;
        request.hModule = self;
        request.lpResourceName = MAKEINTRESOURCEA(2);
        return ::CreateActCtxA(&request);
    }();
    return context;
}

}  // namespace

ThemeScope::ThemeScope() {
    HANDLE context = ThemeContext();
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

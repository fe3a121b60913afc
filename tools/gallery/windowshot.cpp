// Helps a script photograph a window of another program under Wine: waits until a
// visible top-level window with the caption shows, lets it paint, and writes its
// screen rectangle as WIDTHxHEIGHT+X+Y (the form ImageMagick's crop takes); or
// closes that window.
// Usage: songcrate_windowshot CAPTION --rect FILE [--timeout MS]
//        songcrate_windowshot CAPTION --close [--timeout MS]
// Exit status: 0 done, 1 no such window in time, 2 wrong usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    const char* caption;
    HWND found;
};

BOOL CALLBACK Match(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    char text[512] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    if (::IsWindowVisible(wnd) && std::strcmp(text, search->caption) == 0) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindShown(const char* caption) {
    Search search{caption, nullptr};
    ::EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitShown(const char* caption, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (HWND wnd = FindShown(caption)) return wnd;
        if (::GetTickCount() - start > timeoutMs) return nullptr;
        ::Sleep(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* caption = argv[1];
    const char* rectFile = nullptr;
    bool close = false;
    DWORD timeoutMs = 20000;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rect") == 0 && i + 1 < argc) rectFile = argv[++i];
        else if (std::strcmp(argv[i], "--close") == 0) close = true;
        else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) timeoutMs = std::strtoul(argv[++i], nullptr, 10);
        else return 2;
    }
    if (!rectFile && !close) return 2;
    HWND wnd = WaitShown(caption, timeoutMs);
    if (!wnd) {
        std::fprintf(stderr, "windowshot: no window \"%s\"\n", caption);
        return 1;
    }
    if (rectFile) {
        ::Sleep(1500);  // the window's first paint, and its list filled
        RECT r{};
        ::GetWindowRect(wnd, &r);
        FILE* out = std::fopen(rectFile, "w");
        if (!out) return 1;
        std::fprintf(out, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
        std::fclose(out);
    }
    if (close) ::PostMessageA(wnd, WM_CLOSE, 0, 0);
    return 0;
}

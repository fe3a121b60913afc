// Helps a script show and photograph a window of another program under Wine: waits
// until a visible top-level window with the caption shows, then
//   --rect FILE        lets it paint and writes its screen rectangle as
//                      WIDTHxHEIGHT+X+Y (the form ImageMagick's crop takes);
//   --ctrl-key KEY     presses Ctrl with KEY (A to Z, or Ins) in it;
//   --open-files NAMES puts NAMES into an open dialog's file name field and opens them;
//   --close            closes it.
// Usage: songcrate_windowshot CAPTION (--rect FILE | --ctrl-key KEY | --open-files NAMES | --close) [--timeout MS]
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

// Presses Ctrl+key in the window, at its focused control, as the keyboard would:
// the two threads share one keyboard state while attached, so the window's thread
// sees Ctrl down as the key arrives.
void PressCtrlKey(HWND wnd, WORD vk) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD ui = ::GetWindowThreadProcessId(wnd, nullptr), self = ::GetCurrentThreadId();
    HWND target = ::GetGUIThreadInfo(ui, &info) && info.hwndFocus ? info.hwndFocus : wnd;
    ::AttachThreadInput(self, ui, TRUE);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(keys);
    const UINT scan = ::MapVirtualKeyA(vk, 0);
    ::PostMessageA(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    ::PostMessageA(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    ::Sleep(1000);  // held until the window has read the key
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ::SetKeyboardState(keys);
    ::AttachThreadInput(self, ui, FALSE);
}

// "A" to "Z" or "Ins".
WORD KeyNamed(const std::string& name) {
    if (name == "Ins") return VK_INSERT;
    return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z' ? static_cast<WORD>(name[0]) : 0;
}

// The open dialog's file name field (an edit inside a combo box on newer dialogs).
void OpenFiles(HWND dialog, const char* names) {
    HWND field = ::GetDlgItem(dialog, 0x47c);
    if (HWND edit = ::FindWindowExA(field, nullptr, "Edit", nullptr)) field = edit;
    if (!field) field = ::GetDlgItem(dialog, 0x480);
    ::SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names), SMTO_NORMAL, 10000, nullptr);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* caption = argv[1];
    const char* rectFile = nullptr;
    WORD ctrlKey = 0;
    const char* openNames = nullptr;
    bool close = false;
    DWORD timeoutMs = 20000;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rect") == 0 && i + 1 < argc) rectFile = argv[++i];
        else if (std::strcmp(argv[i], "--ctrl-key") == 0 && i + 1 < argc) {
            if (!(ctrlKey = KeyNamed(argv[++i]))) return 2;
        }
        else if (std::strcmp(argv[i], "--open-files") == 0 && i + 1 < argc) openNames = argv[++i];
        else if (std::strcmp(argv[i], "--close") == 0) close = true;
        else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeoutMs = std::strtoul(argv[++i], nullptr, 10);
        else return 2;
    }
    if (!rectFile && !ctrlKey && !openNames && !close) return 2;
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
    if (ctrlKey) PressCtrlKey(wnd, ctrlKey);
    if (openNames) {
        ::Sleep(1000);  // the dialog lists its folder before it takes names
        OpenFiles(wnd, openNames);
    }
    if (close) ::PostMessageA(wnd, WM_CLOSE, 0, 0);
    return 0;
}

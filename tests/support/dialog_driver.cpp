/*
 * Drives the top-level windows of a process from a test's side thread, as a user would. Helpers in
 * the unnamed namespace list visible windows, read classes and captions, and send messages with a
 * time limit. The User methods build on them: they poll with WaitFor until a window or state
 * appears, post mouse and key messages, read menus, tabs and list views, and post file drops. A
 * list view gets its records through LentMemory in the window's process. UserScript runs a script
 * on its own thread and closes leftover windows when it fails. ProgressLineHold shares the pointer
 * g_hold with a hook on the window's thread, so it must be built before the watched text is set,
 * then AwaitLine, then Release.
 */
#include "tests/support/dialog_driver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cwchar>

namespace fixtures {

namespace {

// The driver reads and types UTF-8, as the windows' own texts are inside the library.
std::string Utf8(const wchar_t* text, int length = -1) {
    // wcslen leaves out the terminator, so the result holds no trailing NUL. Passing -1 to the
    // conversion would count the terminator and put a NUL into the string.
    if (length < 0) length = static_cast<int>(std::wcslen(text));
    // The first call, with no buffer, returns the bytes needed: L"é" needs 2, L"OK" needs 2.
    std::string utf8(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(
        static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
        L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                          static_cast<int>(wide.size()));
    return wide;
}

// Names longer than 127 characters are cut to fit the 128-character buffer, terminator included.
std::string ClassOf(HWND wnd) {
    wchar_t name[128] = {};
    ::GetClassNameW(wnd, name, 128);
    return Utf8(name);
}

// Compares byte by byte with tolower, so only ASCII letters fold: "button" equals "Button".
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Without the accelerator marks: "&OK" reads "OK".
std::string Plain(std::string text) {
    // Every '&' goes, so a doubled "&&" that shows one ampersand leaves none. Both sides of each
    // comparison are stripped the same way.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

// Carries the wanted process and the results through EnumWindows' LPARAM.
struct WindowsOf {
    DWORD process;
    std::vector<HWND> found;
};

// Returning TRUE keeps the enumeration going. Hidden windows and those of other processes are
// skipped.
BOOL CALLBACK AddVisibleOf(HWND wnd, LPARAM param) {
    auto& search = *reinterpret_cast<WindowsOf*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (pid == search.process && ::IsWindowVisible(wnd)) search.found.push_back(wnd);
    return TRUE;
}

// Collects hidden windows as well as visible ones.
BOOL CALLBACK AddAny(HWND wnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(wnd);
    return TRUE;
}

// A top-level window's caption, read without a message to its thread (which may be
// busy elsewhere once its dialog is gone).
std::string Caption(HWND wnd) {
    wchar_t text[512] = {};
    // The count of characters copied is passed as the length, so no terminator reaches the
    // conversion.
    return Utf8(text, ::InternalGetWindowText(wnd, text, 512));
}

// EnumWindows goes in Z order, topmost first; PostKey and OpenPopup rely on that order.
std::vector<HWND> TopLevelWindowsOf(DWORD process) {
    WindowsOf search{process, {}};
    ::EnumWindows(AddVisibleOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// EnumChildWindows also walks grandchildren, so a control inside a group or page is found from the
// dialog.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    ::EnumChildWindows(parent, AddAny, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Every question to a window is bounded: a thread that no longer pumps fails the
// step instead of hanging the test.
LRESULT Ask(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    // Waits at most 2000 ms for the window's thread, then throws DriverError.
    if (!::SendMessageTimeoutW(wnd, msg, wparam, lparam, SMTO_NORMAL, 2000, &result))
        throw DriverError("the window does not answer");
    return static_cast<LRESULT>(result);
}

// Memory that a message's pointer may name in the window's process: list views
// take and fill records the system does not carry between processes.
class LentMemory {
public:
    // Opens the window's process with rights to allocate, read and write, then commits read-write
    // pages there. The address is only meaningful inside that process and is used solely as a
    // message argument or through Put and Get.
    LentMemory(HWND wnd, size_t size) : size_(size) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wnd, &pid);
        process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) address_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        if (!address_) throw DriverError("no memory in the window's process");
    }
    ~LentMemory() {
        ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        ::CloseHandle(process_);
    }
    LentMemory(const LentMemory&) = delete;
    LentMemory& operator=(const LentMemory&) = delete;

    void* Address() const { return address_; }
    // at is a byte offset from the start of the lent block.
    void Put(const void* data, size_t size, size_t at = 0) {
        if (!::WriteProcessMemory(process_, static_cast<char*>(address_) + at, data, size, nullptr))
            throw DriverError("cannot write into the window's process");
    }
    void Get(void* data, size_t size, size_t at = 0) const {
        if (!::ReadProcessMemory(process_, static_cast<char*>(address_) + at, data, size, nullptr))
            throw DriverError("cannot read the window's process");
    }

private:
    size_t size_;
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

// The calls post rather than send, so they return before the window handles them. The move comes
// first so the control sees the pointer at the point; x and y are client coordinates.
void PostClick(HWND wnd, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    ::PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(wnd, WM_LBUTTONUP, 0, at);
}

}  // namespace

std::vector<HWND> User::TopLevelWindows() const { return TopLevelWindowsOf(process_); }

bool User::WaitFor(const std::function<bool()>& check, int timeoutMs) {
    // check runs once before the deadline is tested, so a timeout of 0 still tries once. Between
    // tries it sleeps 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::Sleep(10);
    }
    return true;
}

HWND User::WaitWindow(const std::string& caption, const std::string& cls, int timeoutMs) {
    HWND found = nullptr;
    auto look = [&] {
        // found is overwritten on each match, so the bottommost matching window in Z order wins.
        // Once set, it stays set for later polls.
        for (HWND wnd : TopLevelWindows())
            if (Caption(wnd) == caption && (cls.empty() || SameText(ClassOf(wnd), cls))) found = wnd;
        return found != nullptr;
    };
    if (!WaitFor(look, timeoutMs)) throw DriverError("no window \"" + caption + "\" appeared");
    return found;
}

void User::WaitGone(const std::string& caption, int timeoutMs) {
    auto gone = [&] {
        // The caption must match exactly, case included. A hidden window counts as gone.
        for (HWND wnd : TopLevelWindows())
            if (Caption(wnd) == caption) return false;
        return true;
    };
    if (!WaitFor(gone, timeoutMs)) throw DriverError("window \"" + caption + "\" stayed open");
}

HWND User::Child(HWND parent, const std::string& cls, const std::string& text, int n) {
    // n-- runs only when class and text both match, because && stops early. So n = 1 skips the
    // first match and returns the second.
    for (HWND wnd : Descendants(parent))
        if ((cls.empty() || SameText(ClassOf(wnd), cls)) && (text.empty() || Plain(Text(wnd)) == Plain(text)) &&
            n-- == 0)
            return wnd;
    throw DriverError("no " + (cls.empty() ? std::string("window") : cls) + " \"" + text + "\" in \"" + Text(parent) +
                      "\"");
}

HWND User::WaitChild(HWND parent, const std::string& cls, const std::string& text, int timeoutMs) {
    HWND found = nullptr;
    WaitFor([&] {
        try {
            // Child throws while the window is not there yet; the error is swallowed so polling
            // goes on.
            found = Child(parent, cls, text);
        } catch (const DriverError&) {
        }
        return found != nullptr;
    }, timeoutMs);
    // After the timeout Child runs once more: it either finds a late window or throws its
    // descriptive error.
    return found ? found : Child(parent, cls, text);  // raises the step's error
}

HWND User::Field(HWND parent, const std::string& label) {
    HWND caption = Child(parent, "Static", label);
    // GW_HWNDNEXT is the next sibling in Z order, which is taken to be the control placed after
    // the label.
    HWND field = ::GetWindow(caption, GW_HWNDNEXT);
    if (!field) throw DriverError("nothing follows the label \"" + label + "\"");
    return field;
}

std::string User::Text(HWND wnd) {
    // Texts longer than 4095 characters are cut, since the count given includes the terminator.
    wchar_t text[4096] = {};
    Ask(wnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return Utf8(text);
}

bool User::Enabled(HWND wnd) { return ::IsWindowEnabled(wnd) != FALSE; }

bool User::Answers(HWND wnd) {
    DWORD_PTR result = 0;
    // WM_NULL does nothing, so only the answer within 100 ms matters.
    return ::SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 100, &result) != 0;
}

bool User::Visible(HWND wnd) { return ::IsWindowVisible(wnd) != FALSE; }

HWND User::Focus(HWND wnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Reads the focus of the thread that owns wnd, without sending it a message. Gives nullptr
    // when the thread info can't be read.
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(wnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

void User::Click(HWND wnd) {
    RECT r;
    ::GetClientRect(wnd, &r);
    // A client rectangle starts at 0, 0, so half its right and bottom is the middle.
    ClickAt(wnd, r.right / 2, r.bottom / 2);
}

void User::ClickAt(HWND wnd, int x, int y) { PostClick(wnd, x, y); }

void User::Type(HWND edit, const std::string& text) {
    // A second click when the first one only brought the window back to the front.
    for (int click = 0; click < 2 && Focus(edit) != edit; ++click) {
        Click(edit);
        // Each try waits half of kWaitMs, 2500 ms, for the focus.
        WaitFor([&] { return Focus(edit) == edit; }, kWaitMs / 2);
    }
    if (Focus(edit) != edit) {
        HWND focus = Focus(edit);
        throw DriverError("the field took no focus (it is on " +
                          (focus ? ClassOf(focus) + " \"" + Text(focus) + "\"" : "nothing") + ", the window is " +
                          (::GetForegroundWindow() ? Caption(::GetForegroundWindow()) : "none") + ")");
    }
    ::PostMessageW(edit, EM_SETSEL, 0, -1);
    ::PostMessageW(edit, WM_CHAR, VK_BACK, 0);
    // EM_SETSEL 0, -1 selects everything, and the backspace above deletes it. Then each UTF-16
    // unit is posted as a WM_CHAR with repeat count 1; a character outside the BMP goes as two
    // units. The posts are handled in order.
    for (wchar_t c : Wide(text)) ::PostMessageW(edit, WM_CHAR, c, 1);
    // Compares the UTF-8 reading of the field with text.
    if (!WaitFor([&] { return Text(edit) == text; })) throw DriverError("the field shows \"" + Text(edit) + "\"");
}

// 0x80 is the high bit that marks a key as down in the keyboard state. With no release function,
// PostKey waits for the focus to move.
void User::Key(WORD vk, bool shift) { PostKey(nullptr, vk, shift ? 0x80 : 0, 0, nullptr); }

void User::CtrlKey(WORD vk, const std::function<bool()>& done, int timeoutMs) {
    // done and timeoutMs are captured by reference; this is sound because PostKey calls release
    // before it returns.
    PostKey(nullptr, vk, 0, 0x80, [&] { return WaitFor(done, timeoutMs); });
}

void User::ShiftKey(WORD vk, const std::function<bool()>& done, int timeoutMs) {
    PostKey(nullptr, vk, 0x80, 0, [&] { return WaitFor(done, timeoutMs); });
}

void User::PostKey(HWND target, WORD vk, BYTE shift, BYTE ctrl, const std::function<bool()>& release, bool system) {
    // Keys go to the window that takes input (a modal dialog, not the windows it
    // disabled), brought to the front first as a user would, and in it to the
    // control with the focus.
    if (!target) {
        HWND window = nullptr;
        auto find = [&] {
            // TopLevelWindows lists topmost first, so the first enabled window is kept. A modal
            // dialog's disabled owner is passed over.
            for (HWND wnd : TopLevelWindows())  // the topmost first
                if (!window && ::IsWindowEnabled(wnd)) window = wnd;
            return window != nullptr;
        };
        if (!WaitFor(find)) throw DriverError("no window takes input");
        if (::GetForegroundWindow() != window) ::SetForegroundWindow(window);
        // The outcome is not checked: when the focus never lands inside, the keys go to the window
        // itself.
        WaitFor([&] { return Focus(window) && (Focus(window) == window || ::IsChild(window, Focus(window))); }, 1000);
        HWND focus = Focus(window);
        target = focus && (focus == window || ::IsChild(window, focus)) ? focus : window;
    }
    // The two threads share one keyboard state while attached, so the window's
    // thread sees Shift or Ctrl down as the key arrives.
    const DWORD ui = ::GetWindowThreadProcessId(target, nullptr), self = ::GetCurrentThreadId();
    ::AttachThreadInput(self, ui, TRUE);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // Only the high bit 0x80 matters for down; 0 marks the key as up.
    keys[VK_SHIFT] = shift;
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl;
    ::SetKeyboardState(keys);
    // Type 0 maps the virtual key to its scan code.
    const UINT scan = ::MapVirtualKeyW(vk, 0);
    ::PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | (scan << 16));
    ::PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    if (shift || ctrl) {
        // Held until the key has had its effect: Shift goes with Tab, which moves the focus.
        if (release) release();
        else WaitFor([&] { return Focus(target) != target; }, 1000);
        // The modifiers are cleared while the threads are still attached, so the window's thread
        // sees them released.
        keys[VK_SHIFT] = keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        ::SetKeyboardState(keys);
    }
    ::AttachThreadInput(self, ui, FALSE);
}

void User::ContextMenuKey(HWND wnd) {
    HMENU menu = nullptr;
    // F10 is a system key: it arrives as WM_SYSKEYDOWN even without Alt.
    PostKey(wnd, VK_F10, 0x80, 0, [&] { return WaitFor([&] { return OpenPopup() != nullptr; }); }, true);
    // OpenMenu waits again, fills menu and throws when no menu opened. The popup handle it returns
    // is not kept.
    OpenMenu(menu);
}

void User::RightClick(HWND wnd) {
    RECT r;
    ::GetClientRect(wnd, &r);
    RightClickAt(wnd, r.right / 2, r.bottom / 2);
}

void User::RightClickAt(HWND wnd, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    ::PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(wnd, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::PostMessageW(wnd, WM_RBUTTONUP, 0, at);
}

namespace {

// Index 0 and TRUE read by position. The text keeps its '&' and tab-separated shortcut and is cut
// at 255 characters.
std::string MenuEntry(HMENU menu, int index) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 256;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, &info)) throw DriverError("no menu entry");
    return (info.fType & MFT_SEPARATOR) ? "-" : Utf8(text);
}

// "&Save all\tCtrl+S" reads "Save all".
std::string MenuCaption(const std::string& entry) { return Plain(entry.substr(0, entry.find('\t'))); }

int MenuIndex(HMENU menu, const std::string& caption) {
    // The count is re-read each round; a failed count of -1 runs no round and ends in the throw.
    // The first entry whose stripped caption matches wins.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        if (MenuCaption(MenuEntry(menu, i)) == Plain(caption)) return i;
    throw DriverError("no menu entry \"" + caption + "\"");
}

}  // namespace

std::vector<std::string> User::MenuEntries(HMENU menu) {
    std::vector<std::string> entries;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) entries.push_back(MenuEntry(menu, i));
    return entries;
}

bool User::MenuEntryEnabled(HMENU menu, const std::string& caption) {
    // Either the grayed or the disabled flag makes the entry count as not enabled.
    return !(::GetMenuState(menu, static_cast<UINT>(MenuIndex(menu, caption)), MF_BYPOSITION) &
             (MF_GRAYED | MF_DISABLED));
}

void User::OpenMenuBar(HWND wnd, const std::string& caption) {
    HMENU bar = ::GetMenu(wnd);
    if (!bar) throw DriverError("the window has no menu bar");
    RECT r{};
    // GetMenuItemRect gives screen coordinates, which is what WM_NCLBUTTONDOWN takes in lParam.
    if (!::GetMenuItemRect(wnd, bar, static_cast<UINT>(MenuIndex(bar, caption)), &r))
        throw DriverError("the menu bar entry \"" + caption + "\" has no place");
    ::PostMessageW(wnd, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

HWND User::OpenPopup() const {
    for (HWND wnd : TopLevelWindows())
        if (ClassOf(wnd) == "#32768") return wnd;
    return nullptr;
}

HWND User::OpenMenu(HMENU& menu, int timeoutMs) {
    HWND popup = nullptr;
    if (!WaitFor([&] { return (popup = OpenPopup()) != nullptr; }, timeoutMs)) throw DriverError("no menu opened");
    // MN_GETHMENU asks the popup window for the menu it shows.
    menu = reinterpret_cast<HMENU>(Ask(popup, MN_GETHMENU, 0, 0));
    if (!menu) throw DriverError("the open menu has no entries");
    return popup;
}

void User::ChooseMenuItem(const std::string& caption) {
    HMENU menu = nullptr;
    HWND popup = OpenMenu(menu);
    // Down moves over the entries that are not separators, from none at first.
    const int index = MenuIndex(menu, caption);
    int steps = 1;
    // Separators take no step. With entries "Open", "-", "Save" and index 2, steps = 1 + 1 + 0 =
    // 2: the first Down highlights Open and the second Save.
    for (int i = 0; i < index; ++i) steps += MenuEntry(menu, i) == "-" ? 0 : 1;
    const UINT down = ::MapVirtualKeyW(VK_DOWN, 0), enter = ::MapVirtualKeyW(VK_RETURN, 0);
    for (int i = 0; i < steps; ++i) {
        ::PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 1 | (down << 16) | 0x01000000);
        ::PostMessageW(popup, WM_KEYUP, VK_DOWN, 1 | (down << 16) | 0xC1000000u);
    }
    ::PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 1 | (enter << 16));
    ::PostMessageW(popup, WM_KEYUP, VK_RETURN, 1 | (enter << 16) | 0xC0000000u);
    // Waits for the popup to hide; its window may still exist.
    if (!WaitFor([&] { return !::IsWindowVisible(popup); })) throw DriverError("the menu stayed open");
}

std::vector<std::string> User::ReadOpenMenu() {
    HMENU menu = nullptr;
    HWND popup = OpenMenu(menu);
    std::vector<std::string> entries = MenuEntries(menu);
    const UINT escape = ::MapVirtualKeyW(VK_ESCAPE, 0);
    ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1 | (escape << 16));
    ::PostMessageW(popup, WM_KEYUP, VK_ESCAPE, 1 | (escape << 16) | 0xC0000000u);
    WaitFor([&] { return !::IsWindowVisible(popup); });
    // A menu still shown after kWaitMs throws, rather than leaving an open menu for the next step.
    if (::IsWindowVisible(popup)) throw DriverError("the menu stayed open");
    return entries;
}

std::vector<std::string> User::Tabs(HWND tabs) {
    std::vector<std::string> captions;
    const int count = static_cast<int>(Ask(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        // The item record and its text buffer live in this process and go to the control by
        // pointer.
        Ask(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        captions.push_back(Utf8(text));
    }
    return captions;
}

// TCM_GETCURSEL answers -1 when no tab is selected.
int User::SelectedTab(HWND tabs) { return static_cast<int>(Ask(tabs, TCM_GETCURSEL, 0, 0)); }

void User::PickTab(HWND tabs, const std::string& caption) {
    const std::vector<std::string> captions = Tabs(tabs);
    // An exact match, case and '&' included, unlike menus and buttons.
    auto it = std::find(captions.begin(), captions.end(), caption);
    if (it == captions.end()) throw DriverError("no tab \"" + caption + "\"");
    const int index = static_cast<int>(it - captions.begin());
    RECT r{};
    Ask(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    // TCM_GETITEMRECT gives the tab's rectangle in the tab control's client coordinates, as
    // ClickAt expects.
    ClickAt(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!WaitFor([&] { return SelectedTab(tabs) == index; })) throw DriverError("tab \"" + caption + "\" not shown");
}

// The same command the caption's close box issues.
void User::CloseBox(HWND wnd) { ::PostMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::string User::AnswerMessageBox(const std::string& button, int timeoutMs) {
    // Child compares the button text without its '&'.
    return AnswerMessageBoxBy([&](HWND box) { Click(Child(box, "Button", button)); }, timeoutMs);
}

std::string User::AnswerMessageBoxWithKey(WORD vk, int timeoutMs) {
    return AnswerMessageBoxBy([&](HWND) { Key(vk); }, timeoutMs);
}

HWND User::ShownMessageBox() const {
    HWND box = nullptr;
    for (HWND wnd : TopLevelWindows())
        if (ClassOf(wnd) == "#32770") box = wnd;
    return box;
}

std::string User::AnswerMessageBoxBy(const std::function<void(HWND)>& answer, int timeoutMs) {
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = ShownMessageBox()) != nullptr; }, timeoutMs))
        throw DriverError("no message box appeared");
    const std::string shown = Caption(box) + ": " + Text(::GetDlgItem(box, 0xFFFF));
    // Read before answering, since the box may be destroyed right after.
    HWND owner = ::GetWindow(box, GW_OWNER);
    answer(box);
    // Gone, and its owner taking input again.
    if (!WaitFor([&] { return !::IsWindow(box) && (!::IsWindow(owner) || ::IsWindowEnabled(owner)); }))
        throw DriverError("the message box stayed open");
    return shown;
}

std::vector<std::string> User::ListItems(HWND list, int column) {
    std::vector<std::string> items;
    const int count = static_cast<int>(Ask(list, LVM_GETITEMCOUNT, 0, 0));
    constexpr int kTextMax = 1024;
    // One block holds the LVITEMW record followed by room for 1024 wide characters. pszText points
    // into that room, so the list view writes the text inside its own process.
    LentMemory lent(list, sizeof(LVITEMW) + kTextMax * sizeof(wchar_t));
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(lent.Address()) + sizeof(LVITEMW));
        item.cchTextMax = kTextMax;
        // The record is written again for each row, with the same column and buffer.
        lent.Put(&item, sizeof item);
        // LVM_GETITEMTEXTW answers the length without the terminator. For "abc" that is 3, so 6
        // bytes are read from the offset sizeof(LVITEMW).
        const int length = static_cast<int>(Ask(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                reinterpret_cast<LPARAM>(lent.Address())));
        std::wstring text(static_cast<size_t>(std::max(length, 0)), L'\0');
        if (length > 0) lent.Get(&text[0], text.size() * sizeof(wchar_t), sizeof(LVITEMW));
        items.push_back(Utf8(text.c_str(), static_cast<int>(text.size())));
    }
    return items;
}

bool User::ListChecked(HWND list, int row) {
    // The state image: 1 unticked, 2 ticked.
    return (Ask(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool User::ListSelected(HWND list, int row) {
    return Ask(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

RECT User::ListItemRect(HWND list, int row, int part) {
    LentMemory lent(list, sizeof(RECT));
    RECT r{};
    // LVM_GETITEMRECT reads the part code from the rectangle's left field and overwrites the whole
    // rectangle.
    r.left = part;
    lent.Put(&r, sizeof r);
    if (!Ask(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(lent.Address())))
        throw DriverError("the list has no row " + std::to_string(row));
    lent.Get(&r, sizeof r);
    return r;
}

void User::ClickListItem(HWND list, int row) {
    // FALSE asks for the whole row to be scrolled into view, so its rectangle lies inside the
    // client area.
    Ask(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    const RECT r = ListItemRect(list, row, LVIR_LABEL);
    ClickAt(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void User::ClickListCheckBox(HWND list, int row) {
    Ask(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    // The check box sits between the row's left edge and its text.
    const RECT bounds = ListItemRect(list, row, LVIR_BOUNDS), label = ListItemRect(list, row, LVIR_LABEL);
    const bool was = ListChecked(list, row);
    // Clicks halfway between the row's left edge and its text, at the row's vertical middle.
    ClickAt(list, (bounds.left + label.left) / 2, (bounds.top + bounds.bottom) / 2);
    // The tick is read before the click, and the click must flip it.
    if (!WaitFor([&] { return ListChecked(list, row) != was; }))
        throw DriverError("the click did not change the tick of row " + std::to_string(row));
}

namespace {

RECT HeaderItemRect(HWND header, int column) {
    LentMemory lent(header, sizeof(RECT));
    // Rectangles come in the header's client coordinates, where ClickListHeader posts its click.
    if (!Ask(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(lent.Address())))
        throw DriverError("the list has no column " + std::to_string(column));
    RECT r{};
    lent.Get(&r, sizeof r);
    return r;
}

HWND ListHeader(HWND list) {
    HWND header = reinterpret_cast<HWND>(Ask(list, LVM_GETHEADER, 0, 0));
    if (!header) throw DriverError("the list has no header");
    return header;
}

// One step of the system's mouse: to a screen point, with the button as given.
void MouseInput(POINT at, DWORD buttons) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute input maps the primary screen onto 0 to 65535. With a width of 1920, x = 959 gives
    // MulDiv(959, 65535, 1919) = 32750.
    input.mi.dx = ::MulDiv(at.x, 65535, width - 1);
    input.mi.dy = ::MulDiv(at.y, 65535, height - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    // SendInput returns the number of events it inserted, so anything but 1 means the input was
    // refused.
    if (::SendInput(1, &input, sizeof input) != 1) throw DriverError("the system took no mouse input");
    ::Sleep(30);  // a hand's pace: the window reads each step
}

}  // namespace

void User::ClickListHeader(HWND list, int column) {
    HWND header = ListHeader(list);
    const RECT r = HeaderItemRect(header, column);
    ClickAt(header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

int User::ListSortArrow(HWND list, int column) {
    HWND header = ListHeader(list);
    LentMemory lent(header, sizeof(HDITEMW));
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    lent.Put(&item, sizeof item);
    if (!Ask(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(lent.Address())))
        throw DriverError("the list has no column " + std::to_string(column));
    lent.Get(&item, sizeof item);
    // HDF_SORTUP is tested first, so it wins should both flags be set.
    return (item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0;
}

void User::DragListRow(HWND list, int row, int onto, const std::function<void()>& held) {
    // ListItems is used only for the row count.
    const int count = static_cast<int>(ListItems(list).size());
    Ask(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    const RECT from = ListItemRect(list, row, LVIR_LABEL);
    // onto is clamped to the last row for its rectangle, so onto equal to the count still has a
    // row to aim at.
    const RECT to = ListItemRect(list, std::min(onto, count - 1), LVIR_LABEL);
    const int quarter = (to.bottom - to.top) / 4;
    POINT start{(from.left + from.right) / 2, (from.top + from.bottom) / 2};
    // With a row height of 20, quarter is 5: the drop lands 5 pixels below the top of row onto, or
    // 5 above the bottom of the last row when onto is the count.
    POINT end{start.x, onto < count ? to.top + quarter : to.bottom - quarter};
    ::ClientToScreen(list, &start);
    ::ClientToScreen(list, &end);
    MouseInput(start, 0);
    MouseInput(start, MOUSEEVENTF_LEFTDOWN);
    // Ten moves of a tenth each, 30 ms apart, along with the press and release, take about 390 ms
    // in all.
    for (int step = 1; step <= 10; ++step)
        MouseInput({start.x, start.y + (end.y - start.y) * step / 10}, 0);
    if (held) held();
    MouseInput(end, MOUSEEVENTF_LEFTUP);
}

void User::DropFiles(HWND wnd, const std::vector<std::string>& files) {
    std::wstring names;
    for (const std::string& file : files) names += Wide(file) + L'\0';
    // The list ends with an extra NUL after the last name's own, as DROPFILES requires.
    names += L'\0';
    // GHND gives zeroed movable memory, so the drop point and the non-client flag stay zero.
    HGLOBAL drop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    if (!drop) throw DriverError("no memory for the drop");
    auto* header = static_cast<DROPFILES*>(::GlobalLock(drop));
    // pFiles is the byte offset from the header to the names, which follow it directly.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(header + 1));
    ::GlobalUnlock(drop);
    // The window takes the drop's memory and gives it back (DragFinish).
    if (!::PostMessageW(wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        ::GlobalFree(drop);
        throw DriverError("the window took no drop");
    }
}

UserScript::UserScript(std::function<void(User&)> script)
    : thread_([this, script = std::move(script)] {
          User user;
          // Whatever is still open goes, so the code under test returns.
          const auto closeAll = [] {
              const DWORD self = ::GetCurrentProcessId();
              // Up to 100 rounds of 50 ms, about 5 seconds, while any visible window of this
              // process remains.
              for (int round = 0; round < 100 && !TopLevelWindowsOf(self).empty(); ++round) {
                  for (HWND wnd : TopLevelWindowsOf(self)) ::PostMessageW(wnd, WM_CLOSE, 0, 0);
                  ::Sleep(50);
              }
          };
          try {
              script(user);
              // A failed ASSERT ended the script early, with its windows still open.
              if (::testing::Test::HasFatalFailure()) closeAll();
          } catch (const std::exception& e) {
              // The text of the exception becomes what Finish returns.
              error_ = e.what();
              closeAll();
          }
          // Set last, after any windows were closed, so Done holds only once the script has left
          // them.
          done_ = true;
      }) {}

UserScript::~UserScript() { Finish(); }

std::string UserScript::Finish() {
    // A second call does not join again and returns the same stored error.
    if (!finished_ && thread_.joinable()) thread_.join();
    finished_ = true;
    return error_;
}

namespace {
// Shared between the constructing thread and the hook, which runs on the window's thread.
std::atomic<ProgressLineHold*> g_hold{nullptr};
}  // namespace

ProgressLineHold::ProgressLineHold(DWORD windowThread, std::string line)
    : line_(std::move(line)),
      shown_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      released_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Set before the hook is installed, so the first message the hook sees finds the holder.
    g_hold = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, windowThread);
}

ProgressLineHold::~ProgressLineHold() {
    // Releasing first lets a hook still waiting on released_ return before the hook is removed.
    Release();
    if (hook_) ::UnhookWindowsHookEx(hook_);
    g_hold = nullptr;
    ::CloseHandle(shown_);
    ::CloseHandle(released_);
}

HWND ProgressLineHold::AwaitLine(int timeoutMs) {
    // cancel_ is written before shown_ is signaled, so it is set when the wait succeeds.
    return ::WaitForSingleObject(shown_, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0 ? cancel_ : nullptr;
}

void ProgressLineHold::Release() { ::SetEvent(released_); }

LRESULT CALLBACK ProgressLineHold::Hook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    ProgressLineHold* hold = g_hold;
    // WH_CALLWNDPROCRET runs after the window procedure has handled a sent message, so the new
    // text is in place. A non-null cancel_ means the line was caught already; when no Button was
    // found, a later matching WM_SETTEXT holds again.
    if (code == HC_ACTION && sent->message == WM_SETTEXT && hold && !hold->cancel_) {
        char text[512] = {};
        ::GetWindowTextA(sent->hwnd, text, sizeof text);  // a window of this, the held, thread
        if (hold->line_ == text) {
            // The first Button among the line's siblings is taken to be the Cancel button.
            hold->cancel_ = ::FindWindowExA(::GetParent(sent->hwnd), nullptr, "Button", nullptr);
            const DWORD from = ::GetTickCount();
            ::SetEvent(hold->shown_);
            ::WaitForSingleObject(hold->released_, 10000);
            // Held longer than the dialog goes between handling its messages.
            const DWORD held = ::GetTickCount() - from;
            // With a Release 20 ms after the line showed, held is 20, and it sleeps 30 ms more.
            if (held < 50) ::Sleep(50 - held);
        }
    }
    // Passes the message on to any other hooks.
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace fixtures

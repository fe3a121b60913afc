// Drives real windows of this process the way a user does, from a thread of its
// own while the code under test runs its modal loop: finds windows by caption,
// class or text, clicks, types, presses keys, picks tabs, reads what is shown and
// answers message boxes by their buttons. Every wait is bounded: a script that
// times out fails, closes whatever windows it finds so the code under test
// returns, and the test goes on.
// Texts the driver reads and types are UTF-8, as they are inside the library.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fixtures {

// Raised by a driver step that found nothing in time.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class User {
public:
    static constexpr int kWaitMs = 5000;

    // Drives the windows of one process: this one, or another that a test started
    // (then only messages the system carries between processes are used, and list
    // views are read through memory lent in that process).
    explicit User(DWORD process = ::GetCurrentProcessId()) : process_(process) {}

    // A visible top-level window of this process with this caption (and class,
    // when given).
    HWND WaitWindow(const std::string& caption, const std::string& cls = "", int timeoutMs = kWaitMs);
    // Waits until no visible top-level window of this process has the caption.
    void WaitGone(const std::string& caption, int timeoutMs = kWaitMs);
    // The n-th window inside parent of this class (any, when empty) and text (any,
    // when empty), in the system's order.
    HWND Child(HWND parent, const std::string& cls, const std::string& text = "", int n = 0);
    // Child, once it is there: a window fills itself after it shows.
    HWND WaitChild(HWND parent, const std::string& cls, const std::string& text, int timeoutMs = kWaitMs);
    // The field that follows the label with this caption.
    HWND Field(HWND parent, const std::string& label);

    std::string Text(HWND wnd);
    bool Enabled(HWND wnd);
    // Whether the window's thread handles messages (within 100 ms) rather than
    // being busy elsewhere.
    bool Answers(HWND wnd);
    bool Visible(HWND wnd);
    // The window with the keyboard focus in wnd's thread.
    HWND Focus(HWND wnd);
    // Polls until check holds; false when timeoutMs passed first.
    bool WaitFor(const std::function<bool()>& check, int timeoutMs = kWaitMs);

    // A left click in the middle of the window (or at x, y inside it).
    void Click(HWND wnd);
    void ClickAt(HWND wnd, int x, int y);
    // Clicks into the field, selects what it holds and types text over it.
    void Type(HWND edit, const std::string& text);
    // A key press to whatever has the focus. Shift, when asked, is held until the
    // focus moves (at most a second): it goes with Tab.
    void Key(WORD vk, bool shift = false);
    // A key pressed with Ctrl held, as a shortcut is typed; Ctrl is let go once
    // `done` holds, or after timeoutMs: a window slow to answer on a busy machine
    // must not see the key arrive without Ctrl.
    void CtrlKey(WORD vk, const std::function<bool()>& done, int timeoutMs = kWaitMs);
    // The same with Shift held, for as long as the window may take (a list that
    // selects a thousand rows).
    void ShiftKey(WORD vk, const std::function<bool()>& done, int timeoutMs = 2000);
    // Shift+F10 in the window, the keyboard's way to its context menu.
    void ContextMenuKey(HWND wnd);
    // A right click in the middle of the window (or at x, y inside it).
    void RightClick(HWND wnd);
    void RightClickAt(HWND wnd, int x, int y);

    // Menus. The entries of a menu as shown: "&Caption\tShortcut", "-" for a separator.
    std::vector<std::string> MenuEntries(HMENU menu);
    bool MenuEntryEnabled(HMENU menu, const std::string& caption);
    // Clicks the entry of the window's menu bar, which opens its menu.
    void OpenMenuBar(HWND wnd, const std::string& caption);
    // Waits for an open menu of this process and picks the entry (caption without
    // '&' and shortcut) with the arrow keys and Enter, as a user does; waits
    // until the menu has gone.
    void ChooseMenuItem(const std::string& caption);
    // The entries of the open popup menu (waits for one to open), then closes it
    // with Escape.
    std::vector<std::string> ReadOpenMenu();
    // Clicks the tab with this caption on the page control.
    void PickTab(HWND tabs, const std::string& caption);
    // The close box in the window's caption.
    void CloseBox(HWND wnd);

    // Waits for a message box, returns "caption: text" and presses the button
    // with this text.
    std::string AnswerMessageBox(const std::string& button, int timeoutMs = kWaitMs);
    // The same, answered by a key press (Enter presses the default button).
    std::string AnswerMessageBoxWithKey(WORD vk, int timeoutMs = kWaitMs);
    // A message box of this process on the screen, or nullptr.
    HWND ShownMessageBox() const;

    // Captions of the tabs of a page control, in order.
    std::vector<std::string> Tabs(HWND tabs);
    int SelectedTab(HWND tabs);

    // Report-style list views: the texts of one column, a row's check box and
    // selection, a click on a row's text or on its check box.
    std::vector<std::string> ListItems(HWND list, int column = 0);
    bool ListChecked(HWND list, int row);
    bool ListSelected(HWND list, int row);
    void ClickListItem(HWND list, int row);
    void ClickListCheckBox(HWND list, int row);
    // A list's column headers: a click on one, and the sort arrow it shows (1 up,
    // -1 down, 0 none).
    void ClickListHeader(HWND list, int column);
    int ListSortArrow(HWND list, int column);
    // Drags a row with the mouse through the system's input, as a hand does:
    // pressed on its text, moved in steps and let go over the upper part of row
    // `onto`, or over the lower part of the last row when onto is the row count;
    // `held` runs while the button is still down over `onto`.
    void DragListRow(HWND list, int row, int onto, const std::function<void()>& held = nullptr);
    // Files dropped on a window of this process as the shell delivers a drop from
    // Explorer: a WM_DROPFILES carrying the wide names.
    void DropFiles(HWND wnd, const std::vector<std::string>& files);

private:
    std::vector<HWND> TopLevelWindows() const;
    std::string AnswerMessageBoxBy(const std::function<void(HWND)>& answer, int timeoutMs);
    RECT ListItemRect(HWND list, int row, int part);
    // Posts the key (as a system key when asked) with Shift and Ctrl as given,
    // held until `release` returns; to the focused window when target is null.
    void PostKey(HWND target, WORD vk, BYTE shift, BYTE ctrl, const std::function<bool()>& release,
                 bool system = false);
    // The visible popup menu window (null when none), and it with its menu.
    HWND OpenPopup() const;
    HWND OpenMenu(HMENU& menu, int timeoutMs = kWaitMs);

    DWORD process_;
};

// Runs script on its own thread while the test's thread runs the code that shows
// the windows. Finish() waits for the script (bounded) and returns its error text,
// empty when it ran through.
class UserScript {
public:
    explicit UserScript(std::function<void(User&)> script);
    ~UserScript();
    UserScript(const UserScript&) = delete;
    UserScript& operator=(const UserScript&) = delete;

    std::string Finish();
    // Whether the script has ended; a test thread that pumps its own messages
    // pumps until then, since the script may still be asking its windows.
    bool Done() const { return done_; }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::string error_;
    bool finished_ = false;
};

// Holds the window's thread where a progress dialog's line first shows a given
// text, until Release: a click the user posts meanwhile waits in its queue and is
// handled right there, however fast the run (the dialog handles its messages
// when it has been held that long). The holder asks the held thread nothing, so
// the user's side must not either until Release: AwaitLine hands it the dialog's
// Cancel button. One at a time.
class ProgressLineHold {
public:
    ProgressLineHold(DWORD windowThread, std::string line);
    ~ProgressLineHold();
    ProgressLineHold(const ProgressLineHold&) = delete;
    ProgressLineHold& operator=(const ProgressLineHold&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // The dialog's Cancel button once the line shows; nullptr when it never does.
    HWND AwaitLine(int timeoutMs);
    void Release();

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);

    std::string line_;
    HHOOK hook_ = nullptr;
    HANDLE shown_, released_;
    HWND cancel_ = nullptr;
};

}  // namespace fixtures

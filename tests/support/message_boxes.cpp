/*
 * Catches boxes in two ways. MessageBoxCatcher watches real dialogs on Windows or captures
 * standard error elsewhere, while MessageBoxLog swaps the library's message box sink for one that
 * records and answers each request. On Windows, State is shared between the catcher and its
 * watcher thread, so Stop must join the thread before the list is read and before the destructor
 * deletes the State.
 */
#include "tests/support/message_boxes.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>

#include "tests/support/fixtures.h"
#endif

namespace fixtures {

#ifdef _WIN32

struct MessageBoxCatcher::State {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> boxes;
    std::thread watcher;
};

namespace {

BOOL CALLBACK AnswerBox(HWND hwnd, LPARAM param) {
    auto* state = reinterpret_cast<MessageBoxCatcher::State*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    // Only visible windows of this process with the standard dialog class count, so other
    // programs' windows and hidden ones are skipped.
    if (pid != ::GetCurrentProcessId() || std::string(cls) != "#32770" || !::IsWindowVisible(hwnd)) return TRUE;
    char caption[256] = {}, text[4096] = {};
    ::GetWindowTextA(hwnd, caption, sizeof caption);
    ::GetDlgItemTextA(hwnd, 0xFFFF, text, sizeof text);  // the box's message
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->boxes.push_back(std::string(caption) + ": " + text);
    }
    ::PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    ::ShowWindow(hwnd, SW_HIDE);  // not seen twice while it closes
    return TRUE;
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher() : state_(new State) {
    state_->watcher = std::thread([s = state_] {
        while (!s->stop) {
            ::EnumWindows(AnswerBox, reinterpret_cast<LPARAM>(s));
            ::Sleep(20);
        }
    });
}

std::vector<std::string> MessageBoxCatcher::Stop() {
    if (state_->watcher.joinable()) {
        state_->stop = true;
        state_->watcher.join();
    }
    // After the join no thread touches boxes, so it is read without the lock; later calls skip the
    // join and return the same list.
    return state_->boxes;
}

std::string HostIniFile() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe = path;
    return exe.substr(0, exe.rfind('.')) + ".Ini";
}

#else

struct MessageBoxCatcher::State {
    std::string file;
    int savedStderr = -1;
    std::vector<std::string> boxes;
};

MessageBoxCatcher::MessageBoxCatcher() : state_(new State) {
    char name[] = "/tmp/sgc-boxes-XXXXXX";
    int fd = ::mkstemp(name);
    state_->file = name;
    // Flushing first sends anything already buffered to the real standard error, not to the
    // capture file.
    std::fflush(stderr);
    state_->savedStderr = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
}

std::vector<std::string> MessageBoxCatcher::Stop() {
    if (state_->savedStderr >= 0) {
        std::fflush(stderr);
        ::dup2(state_->savedStderr, 2);
        ::close(state_->savedStderr);
        state_->savedStderr = -1;
        const std::string text = ReadFile(state_->file);
        ::unlink(state_->file.c_str());
        std::size_t start = 0;
        // Only lines ending in a newline become boxes; any text after the last newline is dropped.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            state_->boxes.push_back(text.substr(start, end - start));
    }
    return state_->boxes;
}

std::string HostIniFile() {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t slash = exe.rfind('/'), dot = exe.rfind('.');
    // The extension is cut only when the last dot follows the last slash, so "/opt/a.b/tests"
    // gives "/opt/a.b/tests.Ini".
    return (dot != std::string::npos && dot > slash ? exe.substr(0, dot) : exe) + ".Ini";
}

#endif

MessageBoxLog::MessageBoxLog()
    : previous_(platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& request) {
          boxes.push_back(request);
          // Yes/No questions are answered Yes, and every other box is answered Ok.
          return request.buttons == platform::MsgButtons::YesNo ? platform::MsgResult::Yes : platform::MsgResult::Ok;
      })) {}

MessageBoxLog::~MessageBoxLog() { platform::SetMessageBoxSink(std::move(previous_)); }

MessageBoxCatcher::~MessageBoxCatcher() {
    Stop();
    delete state_;
}

}  // namespace fixtures

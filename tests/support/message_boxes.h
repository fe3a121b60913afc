// Sees the message boxes a loaded plug-in shows while a call runs. On Windows a
// watcher thread finds each real box, reads it and presses its first button;
// elsewhere the plug-in writes its boxes to standard error, which is captured.
#pragma once

#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace fixtures {

// Collects the message boxes this process shows through the library's seam while
// it lives, answering each with its first button.
class MessageBoxLog {
public:
    MessageBoxLog();
    ~MessageBoxLog();
    MessageBoxLog(const MessageBoxLog&) = delete;
    MessageBoxLog& operator=(const MessageBoxLog&) = delete;

    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageBoxSink previous_;
};

class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    // "caption: text" of every box shown so far; stops watching.
    std::vector<std::string> Stop();

    struct State;

private:
    State* state_;
};

// The profile file the plug-in uses when loaded by this test program: the
// program's own path with the extension ".Ini".
std::string HostIniFile();

}  // namespace fixtures

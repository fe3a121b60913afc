#include "platform/console.h"

#include <windows.h>

namespace platform {

namespace {

// Written by the console's handler thread, read by the working thread.
volatile LONG interrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    ::InterlockedExchange(&interrupted, 1);
    return TRUE;
}

}  // namespace

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void CatchInterrupt() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool InterruptRequested() { return ::InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

}  // namespace platform

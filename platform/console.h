// The console a command-line program runs in: whether a person watches standard
// error, and Ctrl+C turned into a request that long work polls instead of an end
// of the process, so that the work can stop at a safe point.
#pragma once

namespace platform {

// True when standard error is a terminal (a console window on Windows).
bool StandardErrorIsTerminal();

// From now on Ctrl+C (and on POSIX SIGTERM and SIGHUP) no longer ends the
// process; it only makes InterruptRequested() true.
void CatchInterrupt();

bool InterruptRequested();

}  // namespace platform

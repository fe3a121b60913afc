/*
 * Sends the plug-in's context-free progress callback to the most recently built HostProgress; with
 * none listening, it answers 1 so work goes on.
 */
#include "tests/support/host_progress.h"

namespace fixtures {

namespace {

HostProgress* listening = nullptr;

}  // namespace

HostProgress::HostProgress() { listening = this; }

HostProgress::~HostProgress() {
    if (listening == this) listening = nullptr;
}

int WCX_CALL HostProgress::Callback(char* text, int size) {
    if (!listening) return 1;
    return listening->Record(text ? text : "", size) ? 1 : 0;
}

}  // namespace fixtures

// The host's side of the plug-in's progress: a callback for SetProcessDataProc
// that records into the recorder listening, one at a time.
#pragma once

#include "packer/wcxhead.h"
#include "tests/support/progress.h"

namespace fixtures {

class HostProgress : public ProgressRecorder {
public:
    HostProgress();
    ~HostProgress();
    HostProgress(const HostProgress&) = delete;
    HostProgress& operator=(const HostProgress&) = delete;

    // Give this to the plug-in; a 0 result is the recorder's cancel.
    static int WCX_CALL Callback(char* text, int size);
};

}  // namespace fixtures

// A progress sink for the tests: it records every report and can ask to cancel
// at a chosen one.
#pragma once

#include <string>
#include <vector>

#include "engine/progress.h"

namespace fixtures {

struct ProgressCall {
    std::string text;
    int size;
};

class ProgressRecorder {
public:
    std::vector<ProgressCall> calls;  // every report so far, in order
    int cancelAt = -1;                // the 1-based report answered with a cancel; -1 for none

    // The sink to hand a reader or writer; it must not outlive the recorder.
    tunesheaf::ProgressSink Sink();
    // Records a report; false on the one at cancelAt.
    bool Record(const std::string& text, int size);
    void Reset();
    // The reports as "text size" lines.
    std::vector<std::string> Lines() const;
};

}  // namespace fixtures

/*
 * Sink wraps Record in a lambda capturing this, so each report lands in calls; Reset empties calls
 * and drops any cancel request between runs.
 */
#include "tests/support/progress.h"

namespace fixtures {

tunesheaf::ProgressSink ProgressRecorder::Sink() {
    return [this](const std::string& text, int size) { return Record(text, size); };
}

bool ProgressRecorder::Record(const std::string& text, int size) {
    calls.push_back({text, size});
    // With cancelAt 3, only the third report gets false; -1 never matches, since the count is at
    // least 1 after the push.
    return static_cast<int>(calls.size()) != cancelAt;
}

void ProgressRecorder::Reset() {
    calls.clear();
    cancelAt = -1;
}

std::vector<std::string> ProgressRecorder::Lines() const {
    std::vector<std::string> lines;
    for (const ProgressCall& c : calls) lines.push_back(c.text + " " + std::to_string(c.size));
    return lines;
}

}  // namespace fixtures

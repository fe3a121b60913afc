#include "tests/support/progress.h"

namespace fixtures {

std::vector<ProgressCall> g_calls;
int g_cancelAt = -1;

int WCX_CALL RecordProgress(char* text, int size) {
    g_calls.push_back({text, size});
    return static_cast<int>(g_calls.size()) == g_cancelAt ? 0 : 1;
}

void ResetProgress() {
    g_calls.clear();
    g_cancelAt = -1;
}

std::vector<std::string> ProgressLines() {
    std::vector<std::string> lines;
    for (const ProgressCall& c : g_calls) lines.push_back(c.text + " " + std::to_string(c.size));
    return lines;
}

}  // namespace fixtures

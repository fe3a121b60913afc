// A progress callback for the tests: it records every call and can answer 0
// (cancel) on a chosen one.
#pragma once

#include <string>
#include <vector>

#include "packer/wcxhead.h"

namespace fixtures {

struct ProgressCall {
    std::string text;
    int size;
};

extern std::vector<ProgressCall> g_calls;  // every call so far, in order
extern int g_cancelAt;                     // the 1-based call answered with 0; -1 for none

int WCX_CALL RecordProgress(char* text, int size);
void ResetProgress();
// The calls as "text size" lines.
std::vector<std::string> ProgressLines();

}  // namespace fixtures

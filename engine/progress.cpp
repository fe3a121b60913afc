#include "engine/progress.h"

#include <vector>

namespace tunesheaf {

tProcessDataProc ProcessDataProc = nullptr;

bool CallProcessDataProc(const std::string& text, int size) {
    if (!ProcessDataProc) return true;
    // The interface passes a writable buffer; the callback must not touch our string.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return ProcessDataProc(buffer.data(), size) != 0;
}

bool Report(const ProgressSink& sink, const std::string& text, int size) {
    return sink ? sink(text, size) : CallProcessDataProc(text, size);
}

}  // namespace tunesheaf

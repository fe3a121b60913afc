// The tool's progress sink: a bar on standard error while long work runs, and
// Ctrl+C answered with a cancel, so an interrupted operation stops exactly as a
// cancelled one does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/progress.h"
#include "platform/codepage.h"

namespace cli {

// A stored text as the terminal gets it: in the user's encoding, with control
// characters written out so that a crafted album cannot steer the terminal.
std::string Shown(const platform::TextConverter& text, const std::string& stored);

class Progress {
public:
    // The bar shows only when show is set; cancelling works either way.
    Progress(bool show, const platform::TextConverter& text, std::int64_t totalBytes);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The sink to hand the engine; it must not outlive this.
    tunesheaf::ProgressSink Sink();

private:
    bool Step(const std::string& label, int bytes);
    void Draw(const std::string& label);
    void Clear();

    bool show_;
    const platform::TextConverter& text_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
    bool drawn_ = false;
};

}  // namespace cli

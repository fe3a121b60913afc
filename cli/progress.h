// The tool's end of the engine's progress slot: a bar on standard error while
// long work runs, and Ctrl+C answered with the callback's 0, so an interrupted
// operation stops exactly as a cancelled one does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "packer/wcxhead.h"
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

private:
    bool Step(const std::string& label, int bytes);
    void Draw(const std::string& label);
    void Clear();
    static int WCX_CALL Callback(char* text, int size);

    bool show_;
    const platform::TextConverter& text_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
    bool drawn_ = false;
};

}  // namespace cli

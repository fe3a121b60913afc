/*
 * Progress counts the bytes the engine reports through its sink and draws a bar with a label on
 * standard error. Drawing waits until the work has run for a while, is then rate-limited, and is
 * wiped when the object is destroyed. Step answers the engine: it returns false once an interrupt
 * is pending, which cancels the operation. Shown is the shared path by which stored archive text
 * reaches the terminal.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>

#include "engine/format.h"
#include "platform/console.h"
#include "platform/text.h"

namespace cli {

std::string Shown(const platform::TextConverter& text, const std::string& stored) {
    return tunesheaf::EscapeControls(text.ToNativeForDisplay(stored), platform::FileNameEncoding() == "UTF-8");
}

namespace {

// Short work stays silent; the bar appears only once the work has taken this long.
constexpr std::chrono::milliseconds kQuietStart{250};
// Widths are in bytes; the extra 10 in the line width leaves room for the brackets, the spaces and
// the percentage, so a full line is 80 bytes.
constexpr std::chrono::milliseconds kRedrawEvery{100};
constexpr int kBarWidth = 30;
constexpr std::size_t kLabelWidth = 40;
constexpr std::size_t kLineWidth = kBarWidth + kLabelWidth + 10;

// Cut to at most width bytes without splitting a UTF-8 sequence.
std::string Shortened(std::string text, std::size_t width) {
    // A byte of the form 10xxxxxx continues a UTF-8 sequence, so the cut moves back to the first
    // byte of that sequence. For example, width 40 with a two-byte character at bytes 39 and 40
    // gives a cut at 39.
    if (text.size() <= width) return text;
    std::size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

Progress::Progress(bool show, const platform::TextConverter& text, std::int64_t totalBytes)
    : show_(show && platform::StandardErrorIsTerminal()), text_(text), total_(totalBytes),
      start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { Clear(); }

tunesheaf::ProgressSink Progress::Sink() {
    return [this](const std::string& text, int size) { return Step(text, size); };
}

bool Progress::Step(const std::string& label, int bytes) {
    // The interrupt is checked before counting, and false is how the engine is told to cancel.
    if (platform::InterruptRequested()) return false;
    // Negative byte counts are ignored, so the count only grows.
    done_ += std::max(bytes, 0);
    const auto now = std::chrono::steady_clock::now();
    // drawn_ is checked first because lastDraw_ has no meaning before the first draw.
    if (show_ && now - start_ >= kQuietStart && (!drawn_ || now - lastDraw_ >= kRedrawEvery)) {
        lastDraw_ = now;
        Draw(label);
    }
    return true;
}

void Progress::Draw(const std::string& label) {
    std::string line;
    // With an unknown or zero total, only the label is drawn, which also avoids dividing by zero.
    if (total_ > 0) {
        // Clamping keeps the bar at or below 100%; with a total of 1000 and 500 done, 15 of 30
        // cells fill and it shows 50%.
        const std::int64_t shown = std::min(done_, total_);
        const int filled = static_cast<int>(shown * kBarWidth / total_);
        line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] ";
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3d%% ", static_cast<int>(shown * 100 / total_));
        line += percent;
    }
    line += Shortened(Shown(text_, label), kLabelWidth);
    // Padding to the full width overwrites what is left of a longer previous line after the
    // carriage return.
    line.resize(std::max(line.size(), kLineWidth), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Clear() {
    if (!drawn_) return;
    // Blanks the whole line and returns the cursor, so later output starts at the left edge;
    // nothing is printed if the bar never appeared.
    std::fprintf(stderr, "\r%s\r", std::string(kLineWidth, ' ').c_str());
    std::fflush(stderr);
}

}  // namespace cli

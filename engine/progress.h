// Where one reader's or writer's progress goes: the caller hands each operation a
// sink of its own (the plug-in its host's callback, a window its own dialog, the
// tool its bar). The engine keeps no slot of its own.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tunesheaf {

class ProgressSink {
public:
    // A text and a byte count for the progress display; false asks to cancel.
    using Report = std::function<bool(const std::string& text, int size)>;

    ProgressSink() = default;
    template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<bool, F&, const std::string&, int>>>
    ProgressSink(F report, std::function<bool()> between = {})  // NOLINT: a callable is a sink
        : report_(std::move(report)), between_(std::move(between)) {}

    // False when the sink asks to cancel; an empty sink never does.
    bool operator()(const std::string& text, int size) const { return !report_ || report_(text, size); }
    // Between blocks that report no bytes (a kept song copied into a rebuilt
    // album): a window on this thread answers its messages here, Cancel among
    // them. False asks to cancel; an empty sink never does.
    bool Between() const { return !between_ || between_(); }

private:
    Report report_;
    std::function<bool()> between_;
};

}  // namespace tunesheaf

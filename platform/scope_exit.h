// The undo on the way out of a scope: it runs when the scope is left by a return
// or an exception, unless the work it would undo is done and it was dismissed. A
// failure of the undo itself is swallowed, so it never hides the error that left.
#pragma once

#include <utility>

namespace platform {

template <typename Undo>
class ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ~ScopeExit() {
        if (!armed_) return;
        try {
            undo_();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The work is done: nothing is undone.
    void Dismiss() { armed_ = false; }

private:
    Undo undo_;
    bool armed_ = true;
};

}  // namespace platform

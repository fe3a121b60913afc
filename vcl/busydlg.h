// The progress dialog of long runs: an animation, a caption, two message lines,
// a progress bar with a 64-bit range and a Cancel button. Shown modeless and on
// top, owned by the window of the form that owns it; it stays up at least
// MinDisplayMs. Escape, the Cancel button and closing its window raise OnCancel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "vcl/component.h"

namespace vcl {

class BusyForm;

class BusyDialog : public Component {
public:
    explicit BusyDialog(Component* owner);
    ~BusyDialog() override;

    // All of these may change while the dialog shows.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const std::string& Line1() const { return line1_; }
    void SetLine1(const std::string& text);
    const std::string& Line2() const { return line2_; }
    void SetLine2(const std::string& text);
    std::int64_t Max() const { return max_; }
    void SetMax(std::int64_t max);
    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t position);  // kept within 0..Max
    unsigned MinDisplayMs() const { return min_display_ms_; }
    void SetMinDisplayMs(unsigned ms) { min_display_ms_ = ms; }

    // One step of a long run, done more units towards Max, with the first line
    // (rewritten only when it changes: a new song shows at once). Moving the bar
    // costs more than the work of a step (a 32 KB chunk): it follows a few times
    // a second and at the end. The messages waiting are handled every few
    // milliseconds, so Cancel answers at once and the animation plays on.
    void Advance(std::int64_t done, const std::string& line1);

    // Shows the dialog and handles the messages waiting; returns at once.
    void Show();
    // Hides it, first waiting (handling messages) until it has shown MinDisplayMs.
    void Close();
    bool Showing() const;
    // The dialog's window while it exists (for tests and owners).
    HWND Handle() const;

    // Raised by the Cancel button (and Escape).
    std::function<void(BusyDialog*)> OnCancel;

private:
    friend class BusyForm;
    void Update();
    HWND OwnerWindow() const;

    std::string caption_, line1_, line2_;
    std::int64_t max_ = 100, position_ = 0;
    unsigned min_display_ms_ = 1000;
    DWORD shown_at_ = 0;
    DWORD shown_step_at_ = 0, pumped_at_ = 0;  // Advance's last repaint and message handling
    BusyForm* form_ = nullptr;
};

}  // namespace vcl

/*
 * Keeps a label tied to a field. The label sits above or to the left of the field, is placed just
 * before it in Z-order, tracks the field's visibility and takes one of two colors by its enabled
 * state. Attach installs a TSBMsgThief on the field that watches WM_MOVE and WM_DESTROY: a move
 * repositions the label, and a destroy removes the watcher. Each setter returns early when the
 * value is unchanged.
 */
#include "controls/caption.h"

// The field is the label's owner. Its focus control is the field, so the label's accelerator
// focuses the field.
TSBCaption::TSBCaption(vcl::Control* edit) : edit_(edit), label_(new vcl::Label(edit)) {
    label_->SetCaption("Caption");
    label_->SetFocusControl(edit);
}

TSBCaption::~TSBCaption() {
    // The watcher is deactivated before it is freed.
    if (watcher_) watcher_->SetActive(false);
    watcher_.reset();
}

void TSBCaption::SetCaption(const std::string& text) {
    if (text == label_->Text()) return;
    label_->SetCaption(text);
    Reposition();
}

void TSBCaption::SetCaptionWidth(int width) {
    if (width == caption_width_) return;
    caption_width_ = width;
    // -1 lets the label autosize. Any other value fixes the width and keeps the current height.
    if (width == -1) {
        label_->SetAutoSize(true);
    } else {
        label_->SetAutoSize(false);
        label_->SetBounds(label_->Left(), label_->Top(), width, label_->Height());
    }
    Reposition();
}

void TSBCaption::SetCaptionMargin(int margin) {
    if (margin == caption_margin_) return;
    caption_margin_ = margin;
    Reposition();
}

void TSBCaption::SetCaptionPlacement(TSBCaptionPlacement placement) {
    if (placement == caption_placement_) return;
    caption_placement_ = placement;
    Reposition();
}

void TSBCaption::SetShowEnabled(bool on) {
    if (on == show_enabled_) return;
    // Detach and Attach wrap the change, so Attach also repositions the label and builds a new
    // watcher.
    Detach();
    show_enabled_ = on;
    Attach();
}

void TSBCaption::SetColorDisabled(vcl::Color color) {
    if (color == color_disabled_) return;
    color_disabled_ = color;
    // The label is repainted only when the field is in the state this color applies to.
    if (show_enabled_ && !edit_->Enabled()) SetLabelColor(color);
}

void TSBCaption::SetColorEnabled(vcl::Color color) {
    if (color == color_enabled_) return;
    color_enabled_ = color;
    if (show_enabled_ && edit_->Enabled()) SetLabelColor(color);
}

void TSBCaption::SetLabelColor(vcl::Color color) {
    label_->GetFont().SetColor(color);
    label_->Invalidate();
}

void TSBCaption::UpdateParent() {
    label_->SetParent(edit_->Parent());
    PlaceLabelBeforeField();
}

// The dialog manager sends a label's accelerator to the next control in tab order.
void TSBCaption::PlaceLabelBeforeField() {
    if (!label_->HandleAllocated() || !edit_->HandleAllocated()) return;
    HWND field = edit_->Handle(), label = label_->Handle();
    // Z-order only relates sibling windows, so this works only when both share a parent.
    if (::GetParent(field) != ::GetParent(label)) return;
    // SetWindowPos puts the label right behind the window that precedes the field, which places it
    // directly before the field. With no predecessor the label goes to HWND_TOP.
    HWND before = ::GetWindow(field, GW_HWNDPREV);
    if (before == label) return;
    ::SetWindowPos(label, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TSBCaption::Attach() {
    Reposition();
    // The label's window is made now, not after the field's, so it can go before it.
    if (label_->Parent() && label_->Parent()->HandleAllocated()) label_->Handle();
    PlaceLabelBeforeField();
    // Assigning to watcher_ replaces any watcher from an earlier Attach.
    watcher_ = std::make_unique<TSBMsgThief>(edit_, false, std::vector<UINT>{WM_MOVE, WM_DESTROY});
    watcher_->OnMessage = [this](TSBMsgThief*, TSBMessage& msg) {
        if (msg.Msg == WM_DESTROY) Detach();  // frees the watcher inside its own call
        else Reposition();
    };
    watcher_->SetActive(true);
}

void TSBCaption::Reposition() {
    try {
        int width = label_->Width(), height = label_->Height();
        int left = edit_->Left(), top = edit_->Top();
        switch (caption_placement_) {
            // Example: a label 13 high, margin 2, field top 50 gives label top 35.
            case sbcpAbove: top -= height + caption_margin_; break;
            case sbcpLeftCentered:
                left -= width + caption_margin_;
                // Example: a field 21 high and a label 13 high give an offset of (21 - 13) / 2 =
                // 4.
                top += (edit_->Height() - height) / 2;
                break;
            case sbcpLeftTop: left -= width + caption_margin_; break;
        }
        label_->SetBounds(left, top, width, height);
    } catch (...) {
        // Placing the label never fails the field.
    }
}

void TSBCaption::UpdateColor() {
    // With show_enabled_ off, the label keeps whatever color it has.
    if (show_enabled_) SetLabelColor(edit_->Enabled() ? color_enabled_ : color_disabled_);
}

void TSBCaption::UpdateVisible() { label_->SetVisible(edit_->Visible()); }

void TSBCaption::Detach() {
    // Without a watcher this does nothing, so repeated calls, including the one from the
    // destructor, are harmless.
    if (!watcher_) return;
    watcher_->SetActive(false);
    watcher_.reset();
}

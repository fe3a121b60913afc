// A title label with raised letters: the text drawn once in a light colour up and
// to the left, once in a dark colour down and to the right, and in its own colour
// on top.
#pragma once

#include "vcl/control.h"

namespace vcl {

class EmbossedLabel : public Control {
public:
    explicit EmbossedLabel(Component* owner);

    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    Color Highlight() const { return highlight_; }
    void SetHighlight(Color color);
    Color Shadow() const { return shadow_; }
    void SetShadow(Color color);
    // How far the light and dark copies stand off the text, in pixels.
    int Depth() const;

protected:
    void CreateParams(vcl::CreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

private:
    void Paint(HDC dc);

    Alignment alignment_ = Alignment::Left;
    Color highlight_ = SystemColor(COLOR_BTNHIGHLIGHT);
    Color shadow_ = SystemColor(COLOR_BTNSHADOW);
};

}  // namespace vcl

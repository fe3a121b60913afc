// A label that a field owns: it stays beside the field when the field moves,
// follows its visibility and dims while the field is disabled.
#pragma once

#include <memory>
#include <string>

#include "controls/msgthief.h"
#include "vcl/control.h"

enum TSBCaptionPlacement : unsigned char { sbcpLeftCentered, sbcpLeftTop, sbcpAbove };

class TSBCaption {
public:
    explicit TSBCaption(vcl::Control* edit);
    virtual ~TSBCaption();
    TSBCaption(const TSBCaption&) = delete;
    TSBCaption& operator=(const TSBCaption&) = delete;

    std::string Caption() const { return label_->Text(); }
    void SetCaption(const std::string& text);
    int CaptionWidth() const { return caption_width_; }
    void SetCaptionWidth(int width);  // -1: the label sizes itself
    int CaptionMargin() const { return caption_margin_; }
    void SetCaptionMargin(int margin);
    TSBCaptionPlacement CaptionPlacement() const { return caption_placement_; }
    void SetCaptionPlacement(TSBCaptionPlacement placement);
    bool ShowEnabled() const { return show_enabled_; }
    void SetShowEnabled(bool on);
    vcl::Color ColorDisabled() const { return color_disabled_; }
    void SetColorDisabled(vcl::Color color);
    vcl::Color ColorEnabled() const { return color_enabled_; }
    void SetColorEnabled(vcl::Color color);

    vcl::Control* Edit() const { return edit_; }
    vcl::Label* Label() const { return label_; }
    TSBMsgThief* Watcher() const { return watcher_.get(); }

    void UpdateParent();
    void Attach();  // needs the field's window
    virtual void Reposition();
    void UpdateColor();
    void UpdateVisible();
    void Detach();

private:
    void SetLabelColor(vcl::Color color);
    void PlaceLabelBeforeField();

    int caption_width_ = -1;
    int caption_margin_ = 2;
    TSBCaptionPlacement caption_placement_ = sbcpAbove;
    bool show_enabled_ = true;
    vcl::Color color_disabled_ = vcl::clGrayText;
    vcl::Color color_enabled_ = vcl::clWindowText;
    std::unique_ptr<TSBMsgThief> watcher_;
    vcl::Control* edit_;
    vcl::Label* label_;  // owned by the field
};

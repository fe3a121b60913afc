// Fields that carry their own caption label.
#pragma once

#include "controls/SBSpin.h"
#include "controls/caption.h"

// Wires a TSBCaption into a field's life cycle; the settings-bound fields use it too.
template <class Base>
class TSBCaptioned : public Base {
public:
    explicit TSBCaptioned(vcl::Component* owner) : Base(owner), caption_(new TSBCaption(this)) {}
    ~TSBCaptioned() override { delete caption_; }

    TSBCaption* Caption() const { return caption_; }

    void SetParent(vcl::Control* parent) override {
        Base::SetParent(parent);
        if (parent) caption_->UpdateParent();
    }
    void SetEnabled(bool enabled) override {
        if (enabled == this->Enabled()) return;
        Base::SetEnabled(enabled);
        caption_->UpdateColor();
    }
    void SetVisible(bool visible) override {
        if (visible == this->Visible()) return;
        Base::SetVisible(visible);
        caption_->UpdateVisible();
    }

protected:
    void CreateWnd() override {
        Base::CreateWnd();
        caption_->Attach();
    }
    void DestroyWnd() override {
        Base::DestroyWnd();
        caption_->Detach();
    }

private:
    TSBCaption* caption_;
};

// How the forms lay out a captioned field: a standard-height field at its place
// in its parent, with its caption.
template <class Field>
void PlaceCaptioned(Field& field, vcl::Control* parent, int left, int top, int width, const char* caption) {
    field.SetBounds(left, top, width, 21);
    field.SetParent(parent);
    field.Caption()->SetCaption(caption);
}

class TSBCaptionEdit : public TSBCaptioned<vcl::Edit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

class TSBCaptionSpinEdit : public TSBCaptioned<TSBSpinEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

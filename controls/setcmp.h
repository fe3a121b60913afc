// Edit controls bound to a settings item: the store fills them when the window has
// been built (LoadAll) and copies them back when the window saves (SaveAll).
#pragma once

#include "controls/SBSpin.h"
#include "controls/fileedit.h"
#include "controls/settings.h"

// Mixes a settings binding into a control class Base: the connector's load and save callbacks go
// to the pure virtual LoadSetting and SaveSetting, which each subclass maps to its own text,
// value, file name or path.
template <class Base>
class TSBSettingBound : public Base {
public:
    explicit TSBSettingBound(vcl::Component* owner) : Base(owner) {
        // The lambdas capture this; the connector is a member that dies with the control, and its
        // destructor unregisters it from the item, so no callback outlives the control.
        connector_.OnLoad = [this](TSBSettingConnector*) { LoadSetting(); };
        connector_.OnSave = [this](TSBSettingConnector*) { SaveSetting(); };
    }

    TSBSetting* Setting() const { return setting_; }
    // Keeps two links in step: a free notification, so a destroyed item clears setting_ through
    // Notification, and the connector's registration, which lets the store's LoadAll and SaveAll
    // reach this control. Setting the same item again does nothing.
    void SetSetting(TSBSetting* setting) {
        if (setting == setting_) return;
        if (setting_) setting_->RemoveFreeNotification(this);
        setting_ = setting;
        if (setting_) setting_->FreeNotification(this);
        connector_.SetSetting(setting);
    }
    TSBSettingConnector& Connector() { return connector_; }

protected:
    virtual void LoadSetting() = 0;  // item -> control
    virtual void SaveSetting() = 0;  // control -> item

    void Notification(vcl::Component* component, vcl::Operation operation) override {
        Base::Notification(component, operation);
        // The item's own destruction has already let the connector go.
        if (operation == vcl::Operation::Remove && component == setting_) setting_ = nullptr;
    }

private:
    TSBSetting* setting_ = nullptr;
    TSBSettingConnector connector_;
};

class TSBSettingsEdit : public TSBSettingBound<vcl::Edit> {
public:
    using TSBSettingBound::TSBSettingBound;

protected:
    // Callbacks come only from a live item's connector list, so Setting() is non-null whenever
    // these run.
    void LoadSetting() override { SetText(Setting()->AsString()); }
    void SaveSetting() override { Setting()->SetAsString(Text()); }
};

class TSBSettingsSpinEdit : public TSBSettingBound<TSBSpinEdit> {
public:
    using TSBSettingBound::TSBSettingBound;

protected:
    // Goes through the item's integer view: a string item converts its text with StrToInt, and an
    // integer item returns its cache, loading it first if needed.
    void LoadSetting() override { SetValue(Setting()->AsInteger()); }
    void SaveSetting() override { Setting()->SetAsInteger(Value()); }
};

class TSBSettingsOpenFileEdit : public TSBSettingBound<TSBOpenFileEdit> {
public:
    using TSBSettingBound::TSBSettingBound;

protected:
    void LoadSetting() override;
    void SaveSetting() override { Setting()->SetAsString(FileName()); }
};

class TSBSettingsSaveFileEdit : public TSBSettingBound<TSBSaveFileEdit> {
public:
    using TSBSettingBound::TSBSettingBound;

protected:
    void LoadSetting() override { SetFileName(Setting()->AsString()); }
    void SaveSetting() override { Setting()->SetAsString(FileName()); }
};

class TSBSettingsPathEdit : public TSBSettingBound<TSBPathEdit> {
public:
    using TSBSettingBound::TSBSettingBound;

protected:
    void LoadSetting() override { SetPath(Setting()->AsString()); }
    void SaveSetting() override { Setting()->SetAsString(Path()); }
};

// Settings-bound edit controls with their own caption label.
#pragma once

#include "controls/captcmp.h"
#include "controls/setcmp.h"

// Each class only wraps a settings-bound edit in TSBCaptioned and inherits its constructors, so it
// is built the same way as that captioned wrapper.
class TSBSettingsCaptionEdit : public TSBCaptioned<TSBSettingsEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

class TSBSettingsCaptionSpinEdit : public TSBCaptioned<TSBSettingsSpinEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

// The open-file variant inherits the LoadSetting that also points the dialog at the stored file's
// folder.
class TSBSettingsCaptionOpenFileEdit : public TSBCaptioned<TSBSettingsOpenFileEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

class TSBSettingsCaptionSaveFileEdit : public TSBCaptioned<TSBSettingsSaveFileEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

class TSBSettingsCaptionPathEdit : public TSBCaptioned<TSBSettingsPathEdit> {
public:
    using TSBCaptioned::TSBCaptioned;
};

// The open and save dialogs with the places-bar setting the forms store.
#pragma once

#include "vcl/dialogs.h"

class TSBFileDialog : public vcl::FileDialog {
public:
    using vcl::FileDialog::FileDialog;
    bool ShowPlacesBar = true;  // kept with the dialog; nothing acts on it
};

class TSBOpenDialog : public TSBFileDialog {
public:
    TSBOpenDialog() : TSBFileDialog(Kind::Open) {}
};

class TSBSaveDialog : public TSBFileDialog {
public:
    TSBSaveDialog() : TSBFileDialog(Kind::Save) {}
};

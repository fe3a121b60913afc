// Edits whose button runs a file-open, file-save or folder dialog, keeping the
// edit's text and the dialog's file or folder in step.
#pragma once

#include <memory>
#include <string>

#include "controls/btnedit.h"
#include "controls/enhdlgs.h"

// Writes go to the dialog only when they change something.
template <class T, class V>
void WriteIfDifferent(T& field, const V& value) {
    // Uses only operator==, so T and V need equality but not inequality.
    if (!(field == value)) field = value;
}

class TCommonDialogOptions {
public:
    explicit TCommonDialogOptions(TSBFileDialog* dialog) : dialog_(dialog) {}

    vcl::OpenOptions Options() const { return dialog_->Options; }
    void SetOptions(vcl::OpenOptions options) {
        // The ofAllowMultiSelect bit is always cleared, so this setter never enables multiple
        // selection.
        WriteIfDifferent(dialog_->Options, options & ~vcl::ofAllowMultiSelect);
    }
    bool Ctl3D() const { return dialog_->Ctl3D; }
    void SetCtl3D(bool on) { WriteIfDifferent(dialog_->Ctl3D, on); }
    const std::string& DefaultExt() const { return dialog_->DefaultExt; }
    void SetDefaultExt(const std::string& ext) { WriteIfDifferent(dialog_->DefaultExt, ext); }
    const std::string& FileName() const { return dialog_->FileName; }
    void SetFileName(const std::string& name) { WriteIfDifferent(dialog_->FileName, name); }
    const std::string& Filter() const { return dialog_->Filter; }
    void SetFilter(const std::string& filter) { WriteIfDifferent(dialog_->Filter, filter); }
    int FilterIndex() const { return dialog_->FilterIndex; }
    void SetFilterIndex(int index) { WriteIfDifferent(dialog_->FilterIndex, index); }
    const std::string& InitialDir() const { return dialog_->InitialDir(); }
    void SetInitialDir(const std::string& dir) {
        // InitialDir is reached through accessors, not a field, so WriteIfDifferent cannot be used
        // here.
        if (dir != dialog_->InitialDir()) dialog_->SetInitialDir(dir);
    }
    const std::string& Title() const { return dialog_->Title; }
    void SetTitle(const std::string& title) { WriteIfDifferent(dialog_->Title, title); }
    bool ShowPlacesBar() const { return dialog_->ShowPlacesBar; }
    void SetShowPlacesBar(bool on) { WriteIfDifferent(dialog_->ShowPlacesBar, on); }

private:
    // Not owning: the dialog belongs to the edit that creates this object.
    TSBFileDialog* dialog_;
};

class TPathDialogOptions {
public:
    // Not owning, like TCommonDialogOptions.
    explicit TPathDialogOptions(vcl::BrowseFolderDialog* dialog) : dialog_(dialog) {}

    const std::string& Caption() const { return dialog_->Caption; }
    void SetCaption(const std::string& text) { WriteIfDifferent(dialog_->Caption, text); }
    bool Center() const { return dialog_->Center; }
    void SetCenter(bool on) { WriteIfDifferent(dialog_->Center, on); }
    bool EnableOKButton() const { return dialog_->EnableOKButton; }
    void SetEnableOKButton(bool on) { WriteIfDifferent(dialog_->EnableOKButton, on); }
    bool FitStatusText() const { return dialog_->FitStatusText; }
    void SetFitStatusText(bool on) { WriteIfDifferent(dialog_->FitStatusText, on); }
    vcl::BrowseFlags Options() const { return dialog_->Options; }
    void SetOptions(vcl::BrowseFlags flags) { WriteIfDifferent(dialog_->Options, flags); }
    int Root() const { return dialog_->Root; }
    void SetRoot(int root) { WriteIfDifferent(dialog_->Root, root); }
    const std::string& Selection() const { return dialog_->Selection(); }
    void SetSelection(const std::string& folder) {
        // The selection also goes through accessors, so it is compared by hand.
        if (folder != dialog_->Selection()) dialog_->SetSelection(folder);
    }
    bool ShowSelectionInStatus() const { return dialog_->ShowSelectionInStatus; }
    void SetShowSelectionInStatus(bool on) { WriteIfDifferent(dialog_->ShowSelectionInStatus, on); }
    const std::string& StatusText() const { return dialog_->StatusText; }
    void SetStatusText(const std::string& text) { WriteIfDifferent(dialog_->StatusText, text); }
    const std::string& Title() const { return dialog_->Title; }
    void SetTitle(const std::string& text) { WriteIfDifferent(dialog_->Title, text); }

private:
    vcl::BrowseFolderDialog* dialog_;
};

// While the edit has no focus its text and the dialog's value are the same; while
// it has the focus the user types, and reads pick the typed text up.
class TSBDialogEdit : public TCustomSBBtnEdit {
public:
    // True means the dialog holds the current text. False means the edit has focus and reads must
    // resync.
    bool TextCommitted() const { return text_committed_; }
    bool Committing() const { return committing_; }

protected:
    using TCustomSBBtnEdit::TCustomSBBtnEdit;
    std::string CommittedText();
    void SetCommittedText(const std::string& text);
    // DialogText and SetDialogText map the edit to the dialog's file name or folder selection.
    virtual std::string DialogText() const = 0;
    virtual void SetDialogText(const std::string& text) = 0;
    // Called after each committed write. By default it does nothing; the file edits use it to seed
    // the initial folder.
    virtual void DialogTextWritten(const std::string&) {}
    void DoEnter() override;
    void DoExit() override;
    HWND DialogOwner();

private:
    // Starts true: before any focus, the dialog's value is the one that counts.
    bool text_committed_ = true;
    // Set only by DoExit, and cleared by the SetCommittedText call it makes.
    bool committing_ = false;
};

class TCustomSBOpenFileEdit : public TSBDialogEdit {
public:
    // Delegates to the protected constructor with an open dialog.
    explicit TCustomSBOpenFileEdit(vcl::Component* owner) : TCustomSBOpenFileEdit(owner, vcl::FileDialog::Kind::Open) {}

    // Not const, because reading may copy typed text into the dialog.
    std::string FileName() { return CommittedText(); }
    void SetFileName(const std::string& name) { SetCommittedText(name); }
    TCommonDialogOptions* DialogOptions() const { return options_.get(); }
    TSBFileDialog* Dialog() const { return dialog_.get(); }

protected:
    TCustomSBOpenFileEdit(vcl::Component* owner, vcl::FileDialog::Kind kind);
    void ButtonClick() override;
    std::string DialogText() const override { return dialog_->FileName; }
    void SetDialogText(const std::string& text) override { dialog_->FileName = text; }
    void DialogTextWritten(const std::string& text) override;

private:
    // Declared before dialog_, so it is destroyed after the dialog it points to.
    std::unique_ptr<TCommonDialogOptions> options_;
    std::unique_ptr<TSBFileDialog> dialog_;
};

// A save edit is an open edit built with a save dialog and a different glyph.
class TCustomSBSaveFileEdit : public TCustomSBOpenFileEdit {
public:
    explicit TCustomSBSaveFileEdit(vcl::Component* owner);
};

class TCustomSBPathEdit : public TSBDialogEdit {
public:
    explicit TCustomSBPathEdit(vcl::Component* owner);

    // Like FileName, reading may copy typed text into the dialog's selection.
    std::string Path() { return CommittedText(); }
    void SetPath(const std::string& path) { SetCommittedText(path); }
    TPathDialogOptions* DialogOptions() const { return options_.get(); }
    vcl::BrowseFolderDialog* Dialog() const { return dialog_.get(); }

protected:
    void ButtonClick() override;
    std::string DialogText() const override { return dialog_->Selection(); }
    void SetDialogText(const std::string& text) override { dialog_->SetSelection(text); }

private:
    // Declared before dialog_, which is why the constructor sets it in its body.
    std::unique_ptr<TPathDialogOptions> options_;
    std::unique_ptr<vcl::BrowseFolderDialog> dialog_;
};

// The concrete classes below only inherit their base constructors.
class TSBOpenFileEdit : public TCustomSBOpenFileEdit {
public:
    using TCustomSBOpenFileEdit::TCustomSBOpenFileEdit;
};

class TSBSaveFileEdit : public TCustomSBSaveFileEdit {
public:
    using TCustomSBSaveFileEdit::TCustomSBSaveFileEdit;
};

class TSBPathEdit : public TCustomSBPathEdit {
public:
    using TCustomSBPathEdit::TCustomSBPathEdit;
};

// The folder part of a path, with its trailing backslash (or colon).
std::string ExtractFilePath(const std::string& path);

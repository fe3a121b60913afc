/*
 * Implements the rule that an unfocused edit shows the dialog's value. On entry the edit shows the
 * committed value; while it has focus, reads copy the typed text into the dialog; on exit the text
 * is committed. The open, save and folder edits own their dialog and options objects, run the
 * dialog under the edit's root window, and store the result through SetFileName or SetPath.
 */
#include "controls/fileedit.h"

std::string ExtractFilePath(const std::string& path) {
    // Example: "C:\a\b.txt" gives "C:\a\", "C:b" gives "C:", and "b.txt" gives "".
    size_t end = path.find_last_of("\\:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// ---- TSBDialogEdit

std::string TSBDialogEdit::CommittedText() {
    if (!text_committed_) {
        // This copies the typed text into the dialog on every read while the edit is not
        // committed.
        SetDialogText(Text());
        // While the user may still type, later reads must pick the new text up too.
        text_committed_ = !Focused();
    }
    return DialogText();
}

void TSBDialogEdit::SetCommittedText(const std::string& text) {
    SetDialogText(text);
    DialogTextWritten(text);
    SetText(text);
    // The text counts as committed when the edit lacks focus or when the call comes from DoExit.
    // committing_ lasts for that one call only.
    text_committed_ = !(Focused() && !committing_);
    committing_ = false;
}

void TSBDialogEdit::DoEnter() {
    // Entry shows the committed value. Then text_committed_ becomes false, so reads during editing
    // resync.
    SetText(CommittedText());
    text_committed_ = false;
    TCustomSBBtnEdit::DoEnter();
}

void TSBDialogEdit::DoExit() {
    committing_ = true;
    SetCommittedText(Text());
}

// The dialog's owner is the edit's top-level window, or null before the edit has a window.
HWND TSBDialogEdit::DialogOwner() { return HandleAllocated() ? ::GetAncestor(Handle(), GA_ROOT) : nullptr; }

// ---- TCustomSBOpenFileEdit

TCustomSBOpenFileEdit::TCustomSBOpenFileEdit(vcl::Component* owner, vcl::FileDialog::Kind kind)
    : TSBDialogEdit(owner) {
    LoadGlyph("SBOPENFILEEDITGLYPH");
    // kind selects whether the edit owns an open or a save dialog.
    dialog_ = kind == vcl::FileDialog::Kind::Open ? std::unique_ptr<TSBFileDialog>(new TSBOpenDialog)
                                                  : std::unique_ptr<TSBFileDialog>(new TSBSaveDialog);
    // The options object keeps a raw pointer into dialog_.
    options_ = std::make_unique<TCommonDialogOptions>(dialog_.get());
}

void TCustomSBOpenFileEdit::DialogTextWritten(const std::string& text) {
    // The initial folder comes from the first non-empty text written, and only while the dialog
    // has no initial folder.
    if (!text.empty() && dialog_->InitialDir().empty()) dialog_->SetInitialDir(ExtractFilePath(text));
}

void TCustomSBOpenFileEdit::ButtonClick() {
    if (dialog_->Execute(DialogOwner())) SetFileName(dialog_->FileName);
}

TCustomSBSaveFileEdit::TCustomSBSaveFileEdit(vcl::Component* owner)
    : TCustomSBOpenFileEdit(owner, vcl::FileDialog::Kind::Save) {
    // Runs after the base constructor, so this glyph replaces the open-file glyph.
    LoadGlyph("SBSAVEFILEEDITGLYPH");
}

// ---- TCustomSBPathEdit

TCustomSBPathEdit::TCustomSBPathEdit(vcl::Component* owner)
    : TSBDialogEdit(owner),
      options_(),
      dialog_(std::make_unique<vcl::BrowseFolderDialog>()) {
    // options_ is declared before dialog_ and is initialized first, so it is filled here in the
    // body, once dialog_ exists.
    options_ = std::make_unique<TPathDialogOptions>(dialog_.get());
    LoadGlyph("SBPATHEDITGLYPH");
}

void TCustomSBPathEdit::ButtonClick() {
    if (dialog_->Execute(DialogOwner())) SetPath(dialog_->Selection());
}

/*
 * A modal dialog with three tabs, for artist and album, the wrapper identity and version
 * information. RunConfigInfoForm builds it, loads the wrapper settings from the ini file, and then
 * sets the archive name, which pre-fills the edits or hides the album tab. On OK the wrapper
 * settings are written back, and artist and album are returned only then.
 */
#include "packer/configdialog_win32.h"

#include <memory>

#include "packer/cfginfofrm.h"
#include "engine/config_file.h"
#include "packer/ver.h"
#include "platform/file.h"
#include "platform/msgbox.h"

namespace packer {

// FormLoader creates the controls in order, so each parent (PC, then each sheet) must be added
// before the controls placed on it. Finish runs after OnCreate is assigned, so FormCreate can fill
// the labels.
TConfigInfoForm::TConfigInfoForm(vcl::Component* owner) : vcl::Form(owner) {
    SetName("ConfigInfoForm");
    SetText("Songcrate");
    SetBorderStyle(vcl::BorderStyle::Dialog);
    SetBorderIcons(vcl::biSystemMenu);
    SetPosition(vcl::Position::ScreenCenter);
    SetClientSize(309, 212);

    vcl::FormLoader load(*this);
    PC = load.Add<vcl::PageControl>("PC", [&](vcl::PageControl& c) {
        c.SetBounds(4, 4, 301, 173);
        c.SetParent(this);
    });
    AlbumInfoSheet = load.Add<vcl::TabSheet>("AlbumInfoSheet", [&](vcl::TabSheet& s) {
        s.SetPageControl(PC);
        s.SetCaption("Album info");
    });
    ArtistEdit = load.Add<TSBCaptionEdit>("ArtistEdit", [&](TSBCaptionEdit& e) {
        PlaceCaptioned(e, AlbumInfoSheet, 8, 16, 233, "Artist");
    });
    AlbumEdit = load.Add<TSBCaptionEdit>("AlbumEdit", [&](TSBCaptionEdit& e) {
        PlaceCaptioned(e, AlbumInfoSheet, 8, 56, 233, "Album");
    });
    ConfigSheet = load.Add<vcl::TabSheet>("ConfigSheet", [&](vcl::TabSheet& s) {
        s.SetPageControl(PC);
        s.SetCaption("Configuration");
    });
    WrapperEdit = load.Add<TSBCaptionEdit>("WrapperEdit", [&](TSBCaptionEdit& e) {
        PlaceCaptioned(e, ConfigSheet, 8, 16, 233, "Wrapper name (you)");
    });
    WrapperIDEdit = load.Add<TSBCaptionSpinEdit>("WrapperIDEdit", [&](TSBCaptionSpinEdit& e) {
        PlaceCaptioned(e, ConfigSheet, 8, 56, 233, "Wrapper ID");
        e.SetMinValue(0);
        e.SetMaxValue(0);  // no limits
    });
    AboutSheet = load.Add<vcl::TabSheet>("AboutSheet", [&](vcl::TabSheet& s) {
        s.SetPageControl(PC);
        s.SetCaption("About");
    });
    TitleLabel = load.Add<vcl::EmbossedLabel>("TitleLabel", [&](vcl::EmbossedLabel& l) {
        l.SetBounds(4, 8, 293, 41);
        l.SetParent(AboutSheet);
        l.SetAlignment(vcl::Alignment::Center);
        l.GetFont().SetName("Arial");
        l.GetFont().SetHeight(-32);
        l.GetFont().SetStyle(vcl::fsBold | vcl::fsItalic);
        l.GetFont().SetColor(RGB(192, 192, 192));
        l.SetText("Songcrate Plugin");
    });
    VerLabel = load.Add<vcl::Label>("VerLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 56, 293, 13);
        l.SetParent(AboutSheet);
    });
    CopyrightLabel = load.Add<vcl::Label>("CopyrightLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 72, 293, 13);
        l.SetParent(AboutSheet);
    });
    Webber = load.Add<TSBURLLabel>("Webber", [&](TSBURLLabel& l) {
        // Centred under the labels, as wide as they are: the maker's address fits
        // whatever face stands in for the designed one.
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 88, 293, 13);
        l.SetParent(AboutSheet);
        l.SetURL(kMakerURL);
    });
    OKBtn = load.Add<vcl::Button>("OKBtn", [&](vcl::Button& b) {
        b.SetBounds(173, 184, 60, 22);
        b.SetParent(this);
        b.SetText("OK");
        b.SetDefault(true);
        // The OK button sets the modal result before OnClick runs, and OKBtnClick can take it
        // back.
        b.SetModalResult(vcl::mrOk);
        b.OnClick = [this](vcl::Control*) { OKBtnClick(); };
    });
    CancelBtn = load.Add<vcl::Button>("CancelBtn", [&](vcl::Button& b) {
        b.SetBounds(245, 184, 60, 22);
        b.SetParent(this);
        b.SetText("Cancel");
        b.SetCancel(true);
        b.SetModalResult(vcl::mrCancel);
    });
    // The 100 ms timer moves the focus once the form is on screen, and its first tick switches it
    // off.
    Timer1 = load.Add<vcl::Timer>("Timer1", [&](vcl::Timer& t) {
        t.SetInterval(100);
        t.OnTimer = [this](vcl::Timer*) { Timer1Timer(); };
    });
    OnCreate = [this](vcl::Form*) { FormCreate(); };
    load.Finish();
}

void TConfigInfoForm::FormCreate() {
    std::string fileVersion, productVersion, copyright;
    GetVersionStrings(fileVersion, productVersion, copyright);
    VerLabel->SetText(VersionText(fileVersion, productVersion));
    CopyrightLabel->SetText(copyright);
}

// IniFile is kept here for SaveConfig. If the read leaves them unset, the edits show an empty name
// and 0.
void TConfigInfoForm::LoadConfig(const std::string& iniFile) {
    IniFile = iniFile;
    std::string wrapperName;
    std::int32_t wrapperID = 0;
    tunesheaf::ReadDialogWrapperConfig(IniFile, wrapperName, wrapperID);
    WrapperEdit->SetText(wrapperName);
    WrapperIDEdit->SetValue(wrapperID);
}

// A name that does not split at " - " leaves both edits empty, so the user must type them before
// OK is accepted.
void TConfigInfoForm::SetArchiveName(const std::string& archiveName) {
    ArchiveFile = archiveName;
    if (!ArchiveFile.empty()) {
        std::string artist, album;
        if (ArtistAndAlbumFromName(ArchiveFile, artist, album)) {
            ArtistEdit->SetText(artist);
            AlbumEdit->SetText(album);
        }
        return;
    }
    // With no archive name only the configuration tab is reachable, and OKBtnClick then skips the
    // artist and album check.
    PC->SetActivePage(ConfigSheet);
    AlbumInfoSheet->SetTabVisible(false);
}

void TConfigInfoForm::SaveConfig() {
    tunesheaf::WriteWrapperConfig(IniFile, WrapperEdit->Text(), WrapperIDEdit->Value());
}

// The button has set the modal result to OK already.
void TConfigInfoForm::OKBtnClick() {
    if (!ArchiveFile.empty() && (ArtistEdit->Text().empty() || AlbumEdit->Text().empty())) {
        platform::ShowMessageBox({Handle(), "You must enter the artist and album information!", "Error",
                                  platform::MsgIcon::Warning});
        // Setting mrNone keeps the modal loop running, so the dialog stays open for corrections.
        SetModalResult(vcl::mrNone);
        return;
    }
    try {
        SaveConfig();
    } catch (const platform::FileError& error) {
        // The dialog still closes with OK: the archive is made, without a saved identity.
        platform::ShowMessageBox({Handle(), error.what(), "Error", platform::MsgIcon::Warning});
    }
}

void TConfigInfoForm::Timer1Timer() {
    // Switched off first so that the focus is set only on the first tick.
    Timer1->SetEnabled(false);
    SetActiveControl(ArchiveFile.empty() ? static_cast<vcl::Control*>(WrapperEdit) : ArtistEdit);
}

// Cancel, or closing the window, returns false with artist and album untouched. The unique_ptr
// frees the form on every return path.
bool RunConfigInfoForm(const std::string& iniFile, const std::string& archiveName, std::string& artist,
                       std::string& album) {
    auto form = std::make_unique<TConfigInfoForm>(nullptr);
    form->LoadConfig(iniFile);
    form->SetArchiveName(archiveName);
    if (form->ShowModal() != vcl::mrOk) return false;
    album = form->AlbumEdit->Text();
    artist = form->ArtistEdit->Text();
    return true;
}

}  // namespace packer

// The packer's dialog (Windows): artist and album of a new archive on one page,
// the wrapper identity on another, the version and the maker's link on a third.
#pragma once

#include <string>

#include "controls/URLLbl.h"
#include "controls/captcmp.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

namespace packer {

class TConfigInfoForm : public vcl::Form {
public:
    explicit TConfigInfoForm(vcl::Component* owner);

    // Reads the wrapper identity from the profile file (which need not exist).
    void LoadConfig(const std::string& iniFile);
    // A new archive's name: its artist and album pre-filled. Empty: configuration
    // only, the album page and its tab hidden.
    void SetArchiveName(const std::string& archiveName);
    // Writes the wrapper identity; throws when the file cannot be written.
    void SaveConfig();

    std::string IniFile;
    std::string ArchiveFile;  // empty in configuration mode

    vcl::PageControl* PC = nullptr;
    vcl::TabSheet* AlbumInfoSheet = nullptr;
    TSBCaptionEdit* ArtistEdit = nullptr;
    TSBCaptionEdit* AlbumEdit = nullptr;
    vcl::TabSheet* ConfigSheet = nullptr;
    TSBCaptionEdit* WrapperEdit = nullptr;
    TSBCaptionSpinEdit* WrapperIDEdit = nullptr;
    vcl::TabSheet* AboutSheet = nullptr;
    vcl::EmbossedLabel* TitleLabel = nullptr;
    vcl::Label* VerLabel = nullptr;
    vcl::Label* CopyrightLabel = nullptr;
    TSBURLLabel* Webber = nullptr;
    vcl::Button* OKBtn = nullptr;
    vcl::Button* CancelBtn = nullptr;
    vcl::Timer* Timer1 = nullptr;

private:
    void FormCreate();
    void OKBtnClick();
    void Timer1Timer();
};

// The dialog, shown modally and released again (ShowAlbumInfoDialog on Windows).
bool RunConfigInfoForm(const std::string& iniFile, const std::string& archiveName, std::string& artist,
                       std::string& album);

}  // namespace packer

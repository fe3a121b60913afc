#include "apps/aboutfrm.h"

#include "packer/ver.h"

TAboutForm::TAboutForm(vcl::Component* owner) : vcl::Form(owner) {
    SetName("AboutForm");
    SetText("About Songcrate");
    SetBorderStyle(vcl::BorderStyle::Dialog);
    SetBorderIcons(vcl::biSystemMenu);
    SetPosition(vcl::Position::ScreenCenter);
    SetClientSize(407, 163);

    vcl::FormLoader load(*this);
    TitleLabel = load.Add<vcl::EmbossedLabel>("TitleLabel", [&](vcl::EmbossedLabel& l) {
        l.SetBounds(4, 8, 389, 41);
        l.SetParent(this);
        l.SetAlignment(vcl::Alignment::Center);
        l.GetFont().SetName("Arial");
        l.GetFont().SetHeight(-32);
        l.GetFont().SetStyle(vcl::fsBold | vcl::fsItalic);
        l.GetFont().SetColor(RGB(192, 192, 192));
        l.SetText("Songcrate");
    });
    VerLabel = load.Add<vcl::Label>("VerLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 56, 389, 13);
        l.SetParent(this);
    });
    CopyrightLabel = load.Add<vcl::Label>("CopyrightLabel", [&](vcl::Label& l) {
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 72, 389, 13);
        l.SetParent(this);
    });
    Webber = load.Add<TSBURLLabel>("Webber", [&](TSBURLLabel& l) {
        // Centred under the labels, as wide as they are: the maker's address fits
        // whatever face stands in for the designed one.
        l.SetAutoSize(false);
        l.SetAlignment(vcl::Alignment::Center);
        l.SetBounds(4, 88, 389, 13);
        l.SetParent(this);
        l.SetURL(packer::kMakerURL);
    });
    OKBtn = load.Add<vcl::BitBtn>("OKBtn", [&](vcl::BitBtn& b) {
        b.SetBounds(166, 128, 75, 25);
        b.SetParent(this);
        b.SetText("OK");
        const vcl::GdiObject<HBITMAP> glyph(vcl::LoadModuleBitmap("BBOK"));
        b.SetGlyph(glyph);
        // Default and Cancel together let both Enter and Escape close the box, each with mrOk.
        b.SetDefault(true);
        b.SetCancel(true);
        b.SetModalResult(vcl::mrOk);
    });
    SetActiveControl(OKBtn);
    OnCreate = [this](vcl::Form*) { FormCreate(); };
    load.Finish();
}

// Runs from OnCreate, so both labels stay empty until the form has been created.
void TAboutForm::FormCreate() {
    std::string fileVersion, productVersion, copyright;
    packer::GetVersionStrings(fileVersion, productVersion, copyright);
    VerLabel->SetText(packer::VersionText(fileVersion, productVersion));
    CopyrightLabel->SetText(copyright);
}

// Appends rather than replaces: a caption "About X" given "Compressor" becomes "About X
// Compressor", and a second call would append the name again.
void TAboutForm::SetAppName(const std::string& name) {
    app_name_ = name;
    SetText(Text() + " " + name);
    TitleLabel->SetText(TitleLabel->Text() + " " + name);
}

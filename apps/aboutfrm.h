// The applications' About box: product and application name, the library's
// version and legal notice, and the maker's link.
#pragma once

#include <string>

#include "controls/URLLbl.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"

class TAboutForm : public vcl::Form {
public:
    explicit TAboutForm(vcl::Component* owner);

    // Appends the application's name to the caption and the title; call it once.
    void SetAppName(const std::string& name);
    const std::string& AppName() const { return app_name_; }

    vcl::EmbossedLabel* TitleLabel = nullptr;
    vcl::Label* VerLabel = nullptr;
    vcl::Label* CopyrightLabel = nullptr;
    TSBURLLabel* Webber = nullptr;
    vcl::BitBtn* OKBtn = nullptr;

private:
    void FormCreate();

    std::string app_name_;
};

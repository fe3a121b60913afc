// The About box, shown modally as the applications show it and driven by a user
// script from another thread.
#include "apps/aboutfrm.h"

#include <gtest/gtest.h>

#include "tests/support/dialog_driver.h"

namespace {

using fixtures::User;
using fixtures::UserScript;

TEST(AboutBox, NamesTheApplicationAndClosesWithEnterOrEscape) {
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        TAboutForm about(nullptr);
        about.SetAppName("Extractor");
        UserScript user([&](User& u) {
            HWND box = u.WaitWindow("About Songcrate Extractor");
            HWND ok = u.Child(box, "Button", "OK");
            EXPECT_TRUE(u.WaitFor([&] { return u.Focus(box) == ok; })) << "the OK button has the focus";
            EXPECT_EQ(u.Text(u.Child(box, "", "Songcrate Extractor")), "Songcrate Extractor");
            u.Key(key);
            u.WaitGone("About Songcrate Extractor");
        });
        EXPECT_EQ(about.ShowModal(), vcl::mrOk) << key;
        EXPECT_EQ(user.Finish(), "") << key;
    }
}

TEST(AboutBox, WithoutAVersionBlockShowsOnlyTheFixedParts) {
    // This test program carries no version block.
    TAboutForm about(nullptr);
    EXPECT_EQ(about.VerLabel->Text(), "version  ()");
    EXPECT_EQ(about.CopyrightLabel->Text(), "");
    EXPECT_EQ(about.Text(), "About Songcrate");
    EXPECT_EQ(about.TitleLabel->Text(), "Songcrate");
    about.SetAppName("Compressor");
    EXPECT_EQ(about.Text(), "About Songcrate Compressor");
    EXPECT_EQ(about.TitleLabel->Text(), "Songcrate Compressor");
    EXPECT_EQ(about.AppName(), "Compressor");
}

TEST(AboutBox, ScalesWithTheScreensDpi) {
    TAboutForm about(nullptr);
    RECT client;
    ::GetClientRect(about.Handle(), &client);
    const int dpi = vcl::ScreenDpi();
    EXPECT_EQ(client.right, ::MulDiv(407, dpi, 96));
    EXPECT_EQ(client.bottom, ::MulDiv(163, dpi, 96));
    EXPECT_EQ(about.OKBtn->Width(), ::MulDiv(75, dpi, 96));
    EXPECT_EQ(about.TitleLabel->GetFont().Height(), ::MulDiv(-32, dpi, 96));
    EXPECT_EQ(about.VerLabel->GetFont().Height(), ::MulDiv(-11, dpi, 96));
    // A form described at 96 dpi and scaled to 144 by hand grows by half.
    about.ScaleBy(144, 96);
    EXPECT_EQ(about.OKBtn->Width(), ::MulDiv(::MulDiv(75, dpi, 96), 144, 96));
}

}  // namespace

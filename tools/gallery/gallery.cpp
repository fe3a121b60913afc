// Shows every control of the library in one window, for a look by eye.
// Usage: songcrate_gallery [--close-after MILLISECONDS]
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "controls/URLLbl.h"
#include "controls/setcacmp.h"
#include "vcl/form.h"

namespace {

template <class Edit>
void Place(Edit& edit, vcl::Form* form, int left, int top, int width, const char* caption) {
    edit.SetBounds(left, top, width, 21);
    edit.SetParent(form);
    edit.Caption()->SetCaption(caption);
}

vcl::Form* BuildGallery() {
    auto* form = new vcl::Form(nullptr);
    form->SetBorderStyle(vcl::BorderStyle::None);
    form->SetText("Songcrate controls");
    form->SetBounds(0, 0, 640, 400);
    vcl::FormLoader load(*form);
    auto* store = load.Add<TSBSettings>("Settings", [](TSBSettings& s) {
        s.SetRegRoot(sbrrCurrentUser);
        s.Company = "Norvalis";
        s.App = "Songcrate Gallery";
    });
    auto* archive_item = load.AddNested<TSBSettingString>(store, "ArchiveSetting", [](TSBSettingString& i) {
        i.SetKey("Settings");
        i.SetValue("Archive");
        i.SetDefaultValue("C:\\Music\\Some Band - Their Album.mp3");
    });
    auto* id_item = load.AddNested<TSBSettingInteger>(store, "IDSetting", [](TSBSettingInteger& i) {
        i.SetKey("Settings");
        i.SetValue("WrapperID");
        i.SetDefaultValue(42);
    });
    auto* archive = load.Add<TSBSettingsCaptionOpenFileEdit>("ArchiveEdit", [&](TSBSettingsCaptionOpenFileEdit& e) {
        Place(e, form, 16, 32, 380, "&Archive (open-file edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 32, 380, 21);
    });
    load.Add<TSBSettingsCaptionSaveFileEdit>("SaveEdit", [&](TSBSettingsCaptionSaveFileEdit& e) {
        Place(e, form, 16, 80, 380, "&New archive (save-file edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 80, 380, 21);
        e.SetFileName("C:\\Music\\New Album.mp3");
    });
    load.Add<TSBSettingsCaptionPathEdit>("DestEdit", [&](TSBSettingsCaptionPathEdit& e) {
        Place(e, form, 16, 128, 380, "&Destination (folder edit)");
        e.Btn()->SetWidth(21);
        e.SetBounds(16, 128, 380, 21);
        e.SetPath("C:\\windows");
    });
    auto* id = load.Add<TSBSettingsCaptionSpinEdit>("IDEdit", [&](TSBSettingsCaptionSpinEdit& e) {
        Place(e, form, 16, 176, 120, "&Wrapper ID (spin edit)");
    });
    load.Add<TSBCaptionEdit>("ArtistEdit", [&](TSBCaptionEdit& e) {
        Place(e, form, 16, 224, 250, "A&rtist (labelled edit)");
        e.SetText("Some Band");
    });
    load.Add<TSBCaptionEdit>("DisabledEdit", [&](TSBCaptionEdit& e) {
        Place(e, form, 16, 272, 250, "Disabled field (grey caption)");
        e.SetText("read only here");
        e.SetEnabled(false);
    });
    load.Add<TSBCaptionSpinEdit>("LeftEdit", [&](TSBCaptionSpinEdit& e) {
        Place(e, form, 470, 176, 100, "Left:");
        e.Caption()->SetCaptionPlacement(sbcpLeftCentered);
        e.SetMinValue(1);
        e.SetMaxValue(10);
        e.SetValue(7);
    });
    load.Add<TSBSpinButton>("SpinPair", [&](TSBSpinButton& b) {
        b.SetBounds(470, 224, 20, 25);
        b.SetParent(form);
    });
    load.Add<TSBURLLabel>("URLLabel", [&](TSBURLLabel& l) {
        l.SetBounds(16, 330, 0, 0);
        l.SetParent(form);
        l.SetURL("http://www.norvalis.example/songcrate");
    });
    load.Reference([=] {
        archive->SetSetting(archive_item);
        id->SetSetting(id_item);
    });
    load.Finish();
    return form;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vcl::Form* form = BuildGallery();
    vcl::Timer closer(nullptr);
    closer.SetEnabled(false);
    for (int i = 1; i + 1 < __argc; ++i)
        if (std::strcmp(__argv[i], "--close-after") == 0) {
            closer.SetInterval(static_cast<UINT>(std::atoi(__argv[i + 1])));
            closer.OnTimer = [form](vcl::Timer*) { form->SetModalResult(vcl::mrOk); };
            closer.SetEnabled(true);
        }
    form->ShowModal();
    delete form;
    return 0;
}

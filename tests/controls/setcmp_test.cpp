/*
 * Tests fields bound to stored settings on a form built the way a loaded window is: a TSBSettings
 * store with three nested items, five edit controls, and a reference step that binds each control
 * to its item. The destination item has three fields bound to it. Values are put into and read
 * from the registry directly under a test key, and the fixture deletes the whole test tree before
 * and after each test. The tests fix when fields are filled relative to the form's creation
 * handler, what AutoLoad changes, how saving resolves several fields on one item, and what happens
 * when items go away or are bound late.
 */
#include "controls/setcacmp.h"

#include <string>

#include "tests/controls/window_fixture.h"
#include "vcl/form.h"

namespace {

// The HKEY_LOCAL_MACHINE path built from the store's Company and App below, plus the items' key
// Settings.
constexpr char kKey[] = "SOFTWARE\\SongcrateTest\\Songcrate 1.0\\Extractor\\Settings";

// Writes REG_SZ including the terminating zero; RegSetKeyValueA creates the key if it is missing.
void Put(const char* name, const std::string& text) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kKey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// Fails when the value is missing, is not REG_SZ, or needs more than 512 bytes; text is changed
// only on success.
bool Get(const char* name, std::string& text) {
    char data[512] = "";
    DWORD size = sizeof data;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return false;
    text = data;
    return true;
}

std::string WindowText(HWND wnd) {
    char text[MAX_PATH] = "";
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// A window built from its description, the way the product's windows are.
struct ExtractorLikeForm {
    // The loader creates and names the store, its items and the fields first, then runs the
    // Reference step that binds fields to items, and Finish follows before the handle is made. The
    // creation handler records what the archive and id fields show at that moment.
    explicit ExtractorLikeForm(bool auto_load) {
        form = new vcl::Form(nullptr);
        form->SetBorderStyle(vcl::BorderStyle::None);
        form->SetBounds(40, 40, 600, 400);
        form->OnCreate = [this](vcl::Form*) {
            archive_at_create = archive->Text();
            id_at_create = id->Value();
        };
        vcl::FormLoader load(*form);
        // auto_load decides whether items take their stored values while the form is read or only
        // on first use.
        store = load.Add<TSBSettings>("Settings", [&](TSBSettings& s) {
            s.Company = "SongcrateTest";
            s.App = "Songcrate 1.0\\Extractor";
            s.AutoLoad = auto_load;
        });
        archive_item = load.AddNested<TSBSettingString>(store, "ArchiveSetting", [](TSBSettingString& i) {
            i.SetKey("Settings");
            i.SetValue("Archive");
        });
        dest_item = load.AddNested<TSBSettingString>(store, "DestSetting", [](TSBSettingString& i) {
            i.SetKey("Settings");
            i.SetValue("Destination");
        });
        id_item = load.AddNested<TSBSettingInteger>(store, "IDSetting", [](TSBSettingInteger& i) {
            i.SetSettingType(sbstInteger);
            i.SetKey("Settings");
            i.SetValue("WrapperID");
            i.SetDefaultValue(-1);
        });
        // Sampled right after the items are added and before any field exists.
        loaded_during_reading = archive_item->ValueLoaded();
        archive = load.Add<TSBSettingsCaptionOpenFileEdit>("ArchiveEdit", [&](TSBSettingsCaptionOpenFileEdit& e) {
            e.SetBounds(8, 30, 400, 21);
            e.SetParent(form);
            e.Caption()->SetCaption("Archive");
            e.DialogOptions()->SetInitialDir("C:\\Designed");
        });
        dest = load.Add<TSBSettingsCaptionPathEdit>("DestEdit", [&](TSBSettingsCaptionPathEdit& e) {
            e.SetBounds(8, 80, 400, 21);
            e.SetParent(form);
            e.Caption()->SetCaption("Destination");
        });
        id = load.Add<TSBSettingsCaptionSpinEdit>("IDEdit", [&](TSBSettingsCaptionSpinEdit& e) {
            e.SetBounds(8, 130, 100, 21);
            e.SetParent(form);
            e.Caption()->SetCaption("Wrapper ID");
        });
        first_copy = load.Add<TSBSettingsEdit>("FirstCopy", [&](TSBSettingsEdit& e) {
            e.SetBounds(8, 180, 200, 21);
            e.SetParent(form);
        });
        second_copy = load.Add<TSBSettingsCaptionEdit>("SecondCopy", [&](TSBSettingsCaptionEdit& e) {
            e.SetBounds(8, 230, 200, 21);
            e.SetParent(form);
        });
        // dest, first_copy and second_copy are all bound to dest_item.
        load.Reference([this] {
            archive->SetSetting(archive_item);
            dest->SetSetting(dest_item);
            id->SetSetting(id_item);
            first_copy->SetSetting(dest_item);
            second_copy->SetSetting(dest_item);
        });
        load.Finish();
        form->Handle();
        form->SetVisible(true);
    }
    // Only the form is deleted here; the pointers below are not freed on their own.
    ~ExtractorLikeForm() { delete form; }

    vcl::Form* form;
    TSBSettings* store;
    TSBSettingString* archive_item;
    TSBSettingString* dest_item;
    TSBSettingInteger* id_item;
    TSBSettingsCaptionOpenFileEdit* archive;
    TSBSettingsCaptionPathEdit* dest;
    TSBSettingsCaptionSpinEdit* id;
    TSBSettingsEdit* first_copy;
    TSBSettingsCaptionEdit* second_copy;
    bool loaded_during_reading = false;
    std::string archive_at_create;
    int id_at_create = 0;
};

class BoundTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Removes the whole test tree; the result is ignored, so a missing tree is not an error.
    static void Clean() { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\SongcrateTest"); }
};

// With AutoLoad the creation handler already sees the stored archive path and the id default -1.
// The open-file field also moves its dialog's starting folder to the archive's folder, C:\Songs,
// and both copies show the destination's C:\Out.
TEST_F(BoundTest, FieldsShowRememberedValuesBeforeTheCreationHandler) {
    Put("Archive", "C:\\Songs\\Album.mp3");
    Put("Destination", "C:\\Out");
    ExtractorLikeForm w(true);
    EXPECT_TRUE(w.loaded_during_reading);
    EXPECT_EQ(w.archive_at_create, "C:\\Songs\\Album.mp3");
    EXPECT_EQ(WindowText(w.archive->Handle()), "C:\\Songs\\Album.mp3");
    EXPECT_EQ(w.archive->DialogOptions()->InitialDir(), "C:\\Songs");
    EXPECT_EQ(w.id_at_create, -1);
    EXPECT_EQ(WindowText(w.id->Handle()), "-1");
    EXPECT_EQ(WindowText(w.first_copy->Handle()), "C:\\Out");
    EXPECT_EQ(WindowText(w.second_copy->Handle()), "C:\\Out");
}

// With no stored archive, the field stays empty and the designed folder C:\Designed is kept.
TEST_F(BoundTest, AnEmptyItemLeavesTheDesignedFolder) {
    ExtractorLikeForm w(true);
    EXPECT_EQ(WindowText(w.archive->Handle()), "");
    EXPECT_EQ(w.archive->DialogOptions()->InitialDir(), "C:\\Designed");
}

// The item has not loaded while the form was read, yet the field shows the stored value once the
// form is built.
TEST_F(BoundTest, WithoutAutoLoadItemsLoadOnFirstUseYetFieldsAreFilled) {
    Put("Archive", "C:\\Songs\\Late.mp3");
    ExtractorLikeForm w(false);
    EXPECT_FALSE(w.loaded_during_reading);
    EXPECT_EQ(WindowText(w.archive->Handle()), "C:\\Songs\\Late.mp3");
}

// Destroying the form without SaveAll writes nothing back, so the registry keeps C:\Out.
TEST_F(BoundTest, TypingWithoutSavingLeavesTheRegistry) {
    Put("Destination", "C:\\Out");
    {
        ExtractorLikeForm w(true);
        ::SetWindowTextA(w.first_copy->Handle(), "C:\\Elsewhere");
    }
    std::string stored;
    ASSERT_TRUE(Get("Destination", stored));
    EXPECT_EQ(stored, "C:\\Out");
}

// Dest is focused, edited and left; the copies and archive are changed without focus; id is
// focused and edited. SaveAll makes each field save into its item, and of the three on the
// destination item, second_copy, bound last, decides the stored text. The spin field's 42 is
// stored as REG_DWORD.
TEST_F(BoundTest, OnSaveTheLastBoundFieldWins) {
    ExtractorLikeForm w(true);
    ::SetFocus(w.dest->Handle());  // typed: committed on leaving
    ::SetWindowTextA(w.dest->Handle(), "C:\\Dest");
    ::SetFocus(w.archive->Handle());
    ::SetWindowTextA(w.first_copy->Handle(), "C:\\First");
    ::SetWindowTextA(w.second_copy->Handle(), "C:\\Second");
    ::SetWindowTextA(w.archive->Handle(), "C:\\New.mp3");
    ::SetFocus(w.id->Handle());
    ::SetWindowTextA(w.id->Handle(), "42");
    w.store->SaveAll();
    std::string stored;
    ASSERT_TRUE(Get("Destination", stored));
    EXPECT_EQ(stored, "C:\\Second");
    ASSERT_TRUE(Get("Archive", stored));
    EXPECT_EQ(stored, "C:\\New.mp3");
    DWORD id = 0, size = sizeof id;
    ASSERT_EQ(::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, "WrapperID", RRF_RT_REG_DWORD, nullptr, &id, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(id, 42u);
}

// Without AutoLoad, a REG_SZ under the integer item is skipped instead of stopping the load: the
// spin field keeps 0 while the destination still loads. Spin text that is no number is saved as
// the field's minimum, here 3.
TEST_F(BoundTest, ASpinFieldThatIsNoNumberSavesItsMinimumAndBadItemsAreSkipped) {
    Put("WrapperID", "not a number");  // wrong type for an integer item
    Put("Destination", "C:\\Out");
    ExtractorLikeForm w(false);
    EXPECT_EQ(WindowText(w.id->Handle()), "0");  // kept what it showed
    EXPECT_EQ(WindowText(w.dest->Handle()), "C:\\Out");
    ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "WrapperID");
    ::SetWindowTextA(w.id->Handle(), "abc");
    w.id->SetMinValue(3);
    w.id->SetMaxValue(9);
    w.store->SaveAll();
    DWORD id = 0, size = sizeof id;
    ASSERT_EQ(::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, "WrapperID", RRF_RT_REG_DWORD, nullptr, &id, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(id, 3u);
}

// The caption label is a child of the form, not of the field, with the field's left edge and its
// bottom 2 pixels above the field's top. Hiding the field hides the label; disabling it makes the
// form answer WM_CTLCOLORSTATIC for the label with the gray text colour.
TEST_F(BoundTest, CaptionsFollowVisibilityAndEnabledState) {
    ExtractorLikeForm w(true);
    HWND label = w.archive->Caption()->Label()->Handle();
    EXPECT_EQ(::GetParent(label), w.form->Handle());
    RECT l, f;
    ::GetWindowRect(label, &l);
    ::GetWindowRect(w.archive->Handle(), &f);
    EXPECT_EQ(l.left, f.left);
    EXPECT_EQ(l.bottom + 2, f.top);
    w.archive->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(label));
    w.archive->SetVisible(true);
    w.archive->SetEnabled(false);
    // A memory DC takes the colour the form sets while handling the message.
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SendMessageA(w.form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_GRAYTEXT));
    ::DeleteDC(dc);
}

// Deleting an item unbinds every field that used it, and those fields keep their text through
// later LoadAll and SaveAll.
TEST_F(BoundTest, AFieldWhoseItemIsGoneKeepsItsContent) {
    Put("Destination", "C:\\Out");
    ExtractorLikeForm w(true);
    delete w.dest_item;
    EXPECT_EQ(w.dest->Setting(), nullptr);
    EXPECT_EQ(w.first_copy->Setting(), nullptr);
    EXPECT_EQ(WindowText(w.dest->Handle()), "C:\\Out");
    w.store->LoadAll();
    w.store->SaveAll();
    EXPECT_EQ(WindowText(w.dest->Handle()), "C:\\Out");
}

// A field bound after loading stays empty until the item loads its connectors again; after
// unbinding it, the archive field is the only connector left.
TEST_F(BoundTest, BindingAfterLoadAllFillsOnlyAtTheNextLoad) {
    Put("Archive", "C:\\Songs\\Album.mp3");
    ExtractorLikeForm w(true);
    auto* late = new TSBSettingsEdit(w.form);
    late->SetParent(w.form);
    late->SetSetting(w.archive_item);
    EXPECT_EQ(WindowText(late->Handle()), "");
    w.archive_item->LoadConnectors();
    EXPECT_EQ(WindowText(late->Handle()), "C:\\Songs\\Album.mp3");
    late->SetSetting(nullptr);
    EXPECT_EQ(w.archive_item->Connectors().size(), 1u);
}

}  // namespace

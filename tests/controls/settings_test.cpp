/*
 * Tests TSBSettings and its items against the real registry. An item gets a key and a value name
 * and then joins a store, whose Company and App make up the path below SOFTWARE; joining may read
 * the value at once. Reg reads and writes those paths directly so that tests can check what the
 * store did, and SettingsTest clears the test tree under both roots before and after each test.
 * Covered are reading without write access with a per-user copy, write on change, empty names,
 * conversions among text, numbers, booleans, currency and dates, error texts, switching roots, the
 * before-open event, connectors, and AutoSave through a window watcher.
 */
#include "controls/settings.h"

#include <windows.h>

#include <sddl.h>

#include <string>

#include "tests/controls/window_fixture.h"
#include "vcl/form.h"

namespace {

constexpr char kCompany[] = "SongcrateTest";
constexpr char kBase[] = "SOFTWARE\\SongcrateTest";

// Reads the registry directly, under the root the test names.
struct Reg {
    // Opens for reading only, so a key that refuses reading also counts as absent.
    static bool KeyExists(HKEY root, const std::string& path) {
        HKEY key;
        if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        ::RegCloseKey(key);
        return true;
    }
    // Gives 0 both for a key that cannot be opened and for a key without values.
    static DWORD ValueCount(HKEY root, const std::string& path) {
        HKEY key;
        DWORD count = 0;
        if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
        ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr);
        ::RegCloseKey(key);
        return count;
    }
    // RRF_RT_ANY lets any type through; the check that follows makes a value of another type count
    // as absent, and a value larger than a DWORD fails the read.
    static bool Dword(HKEY root, const std::string& path, const char* name, DWORD& value) {
        DWORD size = sizeof value, type = 0;
        return ::RegGetValueA(root, path.c_str(), name, RRF_RT_ANY, &type, &value, &size) == ERROR_SUCCESS &&
               type == REG_DWORD;
    }
    // Same pattern as Dword: only a REG_SZ of at most 512 bytes counts, and value is changed only
    // on success.
    static bool Text(HKEY root, const std::string& path, const char* name, std::string& value) {
        char data[512] = "";
        DWORD size = sizeof data, type = 0;
        if (::RegGetValueA(root, path.c_str(), name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        value = data;
        return true;
    }
    // Like Put in the bound-field tests: the size includes the terminating zero and the key is
    // created when missing.
    static void PutText(HKEY root, const std::string& path, const char* name, const std::string& value) {
        ::RegSetKeyValueA(root, path.c_str(), name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
    }
    static void PutDword(HKEY root, const std::string& path, const char* name, DWORD value) {
        ::RegSetKeyValueA(root, path.c_str(), name, REG_DWORD, &value, sizeof value);
    }
    // Replaces the key's access list with the one an SDDL text describes.
    static bool SetAccess(HKEY root, const std::string& path, const char* sddl) {
        // WRITE_DAC is the only right asked for, enough to replace the access list; the descriptor
        // is freed with LocalFree whether or not the key could be opened.
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
        HKEY key;
        bool done = ::RegOpenKeyExA(root, path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS;
        if (done) {
            done = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
            ::RegCloseKey(key);
        }
        ::LocalFree(sd);
        return done;
    }
    static void Delete(HKEY root, const std::string& path, const char* name) {
        ::RegDeleteKeyValueA(root, path.c_str(), name);
    }
};

class SettingsTest : public ::testing::Test {
protected:
    // The store has no owner, so TearDown deletes it; going by the AutoSaveOwner test, deleting
    // the store also frees the items it lists.
    void SetUp() override {
        Clean();
        store = new TSBSettings(nullptr);
        store->Company = kCompany;
        store->App = "Songcrate 1.0\\Compressor";
    }
    void TearDown() override {
        delete store;
        Clean();
    }
    // Both roots are cleared because a write the machine key refuses is kept under
    // HKEY_CURRENT_USER.
    static void Clean() {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
    }
    template <class T>
    T* Item(const std::string& key, const std::string& value) {
        T* item = new T(nullptr);
        item->SetKey(key);
        item->SetValue(value);
        item->SetParentComponent(store);
        return item;
    }
    // Path("\\Settings") gives the key the items use; Path("") gives the store's own key.
    static std::string Path(const std::string& rest) {
        return std::string(kBase) + "\\Songcrate 1.0\\Compressor" + rest;
    }

    TSBSettings* store = nullptr;
};

// Reads on joining or on first access create nothing: the integer reports its default -1 and
// counts as loaded, the string reports empty, and SOFTWARE\SongcrateTest does not appear.
TEST_F(SettingsTest, FreshRegistryGivesDefaultsAndCreatesNothing) {
    auto* id = new TSBSettingInteger(nullptr);
    id->SetKey("Settings");
    id->SetValue("WrapperID");
    id->SetDefaultValue(-1);
    id->SetParentComponent(store);
    auto* name = Item<TSBSettingString>("Settings", "Artist");
    EXPECT_EQ(id->AsInteger(), -1);
    EXPECT_TRUE(id->ValueLoaded());
    EXPECT_EQ(name->AsString(), "");
    EXPECT_EQ(id->SettingType(), sbstInteger);
    EXPECT_EQ(name->SettingType(), sbstString);
    EXPECT_FALSE(Reg::KeyExists(HKEY_LOCAL_MACHINE, kBase));  // a read leaves no key behind
    EXPECT_EQ(store->Items().size(), 2u);
    EXPECT_EQ(id->ParentComponent(), store);
    EXPECT_TRUE(id->HasParent());
}

// A key the user may read but not write, as HKEY_LOCAL_MACHINE is for a limited
// user: the stored values come back all the same.
TEST_F(SettingsTest, ReadsNeedNoWriteAccess) {
    // The values are stored first, then the key's access list is replaced so that full access is
    // refused, as the probe confirms.
    Reg::PutDword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID", 42);
    Reg::PutText(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Wrapper", "Someone");
    ASSERT_TRUE(Reg::SetAccess(HKEY_LOCAL_MACHINE, Path("\\Settings"), "D:P(A;;KR;;;WD)"));
    HKEY probe;
    ASSERT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, Path("\\Settings").c_str(), 0, KEY_ALL_ACCESS, &probe),
              ERROR_SUCCESS)
        << "the key still grants full access";

    auto* id = Item<TSBSettingInteger>("Settings", "WrapperID");
    auto* name = Item<TSBSettingString>("Settings", "Wrapper");
    EXPECT_EQ(id->AsInteger(), 42);
    EXPECT_EQ(name->AsString(), "Someone");
    // A write the key refuses is kept for this user, read first from then on.
    id->SetAsInteger(43);
    // The refused write lands under the same path in HKEY_CURRENT_USER while the machine key still
    // holds 42.
    DWORD stored = 0;
    EXPECT_TRUE(Reg::Dword(HKEY_CURRENT_USER, Path("\\Settings"), "WrapperID", stored) && stored == 43);
    EXPECT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID", stored) && stored == 42);
    // A fresh store reads the user's copy of WrapperID first, but Wrapper exists only in the
    // machine key and is read from there.
    TSBSettings again(nullptr);
    again.Company = kCompany;
    again.App = "Songcrate 1.0\\Compressor";
    EXPECT_EQ(again.ReadInteger("Settings", "WrapperID", -1), 43);
    EXPECT_EQ(again.ReadString("Settings", "Wrapper", ""), "Someone") << "the rest from the machine's key";
    // Full access is given back so that the next write reaches the machine key.
    ASSERT_TRUE(Reg::SetAccess(HKEY_LOCAL_MACHINE, Path("\\Settings"), "D:P(A;;KA;;;WD)"));
    // Once the machine's key takes the value again, the user's copy goes.
    again.WriteInteger("Settings", "WrapperID", 44);
    EXPECT_FALSE(Reg::Dword(HKEY_CURRENT_USER, Path("\\Settings"), "WrapperID", stored));
    EXPECT_EQ(again.ReadInteger("Settings", "WrapperID", -1), 44);
}

// A write happens only when the new value differs from the item's current one, and it happens at
// once. Deleting the stored value behind the item's back shows this: setting 5 again writes
// nothing. Text given to an integer item is converted and stored as REG_DWORD, and string
// comparison is case-sensitive.
TEST_F(SettingsTest, OnlyChangedAssignmentsWriteAndAtOnce) {
    auto* id = Item<TSBSettingInteger>("Settings", "WrapperID");
    id->SetAsInteger(5);
    DWORD stored = 0;
    ASSERT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID", stored));
    EXPECT_EQ(stored, 5u);
    Reg::Delete(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID");
    id->SetAsInteger(5);  // unchanged: nothing written
    EXPECT_FALSE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID", stored));
    id->SetAsString("6");
    ASSERT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "WrapperID", stored));
    EXPECT_EQ(stored, 6u);

    auto* text = Item<TSBSettingString>("Settings", "Album");
    text->SetAsString("Their Album");
    std::string value;
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Album", value));
    EXPECT_EQ(value, "Their Album");
    text->SetAsString("their album");  // case counts
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Album", value));
    EXPECT_EQ(value, "their album");
}

// An item with an empty key never loads, so it reports 0 despite the stored 9, yet its write goes
// to the store's own key. An empty value name likewise never loads and writes the key's default
// value, which a null name reads back.
TEST_F(SettingsTest, EmptyKeyOrValueNeverLoadsYetSaves) {
    Reg::PutDword(HKEY_LOCAL_MACHINE, Path(""), "Count", 9);
    auto* no_key = Item<TSBSettingInteger>("", "Count");
    EXPECT_FALSE(no_key->ValueLoaded());
    EXPECT_EQ(no_key->AsInteger(), 0);
    EXPECT_FALSE(no_key->ValueLoaded());
    no_key->SetAsInteger(3);  // to the store's own key
    DWORD stored = 0;
    ASSERT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path(""), "Count", stored));
    EXPECT_EQ(stored, 3u);

    auto* no_value = Item<TSBSettingString>("Settings", "");
    EXPECT_EQ(no_value->AsString(), "");
    EXPECT_FALSE(no_value->ValueLoaded());
    no_value->SetAsString("default value");
    std::string text;
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, Path("\\Settings"), nullptr, text));
    EXPECT_EQ(text, "default value");
}

// Of the texts tried, Yes, yes, True and t read as true; 1, empty and No read as false.
// SetAsBoolean stores the text True in a string item and 1 in an integer item.
TEST_F(SettingsTest, BooleanForms) {
    auto* text = Item<TSBSettingString>("Settings", "Flag");
    struct Case { const char* text; bool expected; } cases[] = {
        {"Yes", true}, {"yes", true}, {"True", true}, {"t", true}, {"1", false}, {"", false}, {"No", false}};
    for (const Case& c : cases) {
        text->SetAsString(c.text);
        EXPECT_EQ(text->AsBoolean(), c.expected) << c.text;
    }
    text->SetAsBoolean(true);
    EXPECT_EQ(text->CurrentValue(), "True");
    auto* number = Item<TSBSettingInteger>("Settings", "Number");
    number->SetAsBoolean(true);
    DWORD stored = 0;
    ASSERT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Number", stored));
    EXPECT_EQ(stored, 1u);
    EXPECT_TRUE(number->AsBoolean());
}

TEST_F(SettingsTest, RoundingIsToEven) {
    auto* number = Item<TSBSettingInteger>("Settings", "Number");
    struct Case { double value; int expected; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-3.5, -4}};
    for (const Case& c : cases) {
        number->SetAsFloat(c.value);
        DWORD stored = 0;
        ASSERT_TRUE(Reg::Dword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Number", stored));
        EXPECT_EQ(static_cast<int>(stored), c.expected) << c.value;
    }
    number->SetAsCurrency(125000);  // 12.5
    EXPECT_EQ(number->CurrentValue(), 12);
    number->SetAsDateTime(44000.5);
    EXPECT_EQ(number->CurrentValue(), 44000);
    EXPECT_EQ(number->AsCurrency(), 440000000);
}

// A string item stores every type as text and converts it back. Text that does not parse throws
// vcl::Error naming the text and the type wanted, and an integer item refuses text that is not a
// whole number as soon as it is set.
TEST_F(SettingsTest, TextConversionsAndTheirErrors) {
    auto* text = Item<TSBSettingString>("Settings", "Text");
    text->SetAsInteger(-42);
    EXPECT_EQ(text->CurrentValue(), "-42");
    EXPECT_EQ(text->AsInteger(), -42);
    text->SetAsFloat(1.5);
    EXPECT_DOUBLE_EQ(text->AsFloat(), 1.5);
    text->SetAsCurrency(12345);
    EXPECT_EQ(text->AsCurrency(), 12345);
    text->SetAsDateTime(36526.25);  // 1 January 2000, 06:00
    EXPECT_NEAR(text->AsDateTime(), 36526.25, 1e-6);
    text->SetAsString("abc");
    // Returns the error text, or "no error" when the call does not throw.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const vcl::Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { text->AsInteger(); }), "'abc' is not a valid integer value");
    EXPECT_EQ(message([&] { text->AsFloat(); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(message([&] { text->AsDateTime(); }), "'abc' is not a valid date and time");
    auto* number = Item<TSBSettingInteger>("Settings", "Number");
    EXPECT_EQ(message([&] { number->SetAsString("12x"); }), "'12x' is not a valid integer value");
}

// Joining reads the value, so a stored value of the wrong registry type throws from
// SetParentComponent, whichever item type reads it; the test deletes both items itself at the end.
TEST_F(SettingsTest, WrongTypesAndFailedWritesReport) {
    Reg::PutText(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Number", "12");
    auto* number = new TSBSettingInteger(nullptr);
    number->SetKey("Settings");
    number->SetValue("Number");
    try {
        number->SetParentComponent(store);
        FAIL() << "a REG_SZ value read as an integer";
    } catch (const vcl::Error& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'Number'");
    }
    Reg::PutDword(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Text", 1);
    auto* text = new TSBSettingString(nullptr);
    text->SetKey("Settings");
    text->SetValue("Text");
    EXPECT_THROW(text->SetParentComponent(store), vcl::Error);

    // A key that cannot be opened: reads give defaults, writes fail.
    store->Prefix = "\\SOFTWARE\\";
    store->App = std::string(300, 'x');  // longer than a key name may be
    // The default is set before joining so that the failed read on joining already gives 7.
    auto* broken = new TSBSettingInteger(nullptr);
    broken->SetDefaultValue(7);
    broken->SetKey("Settings");
    broken->SetValue("Broken");
    broken->SetParentComponent(store);
    EXPECT_EQ(broken->AsInteger(), 7);
    try {
        broken->SetAsInteger(8);
        FAIL() << "the write succeeded";
    } catch (const vcl::Error& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Broken'");
    }
    EXPECT_EQ(broken->CurrentValue(), 8);  // the failed write keeps the new value
    delete number;
    delete text;
}

// Setting the root it already has keeps the open key; switching to the user root closes it, and
// the next write goes there while the machine's copy stays. A value outside the known roots is
// kept as given, but the registry's root key does not change.
TEST_F(SettingsTest, RegRootSwitchesTheConnection) {
    auto* item = Item<TSBSettingString>("Settings", "Where");
    item->SetAsString("machine");
    ASSERT_TRUE(store->Registry().KeyOpen());
    std::string open_path = store->Registry().CurrentPath();
    store->SetRegRoot(sbrrLocalMachine);  // unchanged: the key stays open
    EXPECT_TRUE(store->Registry().KeyOpen());
    EXPECT_EQ(store->Registry().CurrentPath(), open_path);
    store->SetRegRoot(sbrrCurrentUser);
    EXPECT_FALSE(store->Registry().KeyOpen());
    item->SetAsString("user");
    std::string value;
    ASSERT_TRUE(Reg::Text(HKEY_CURRENT_USER, Path("\\Settings"), "Where", value));
    EXPECT_EQ(value, "user");
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Where", value));
    EXPECT_EQ(value, "machine");
    store->SetRegRoot(static_cast<TSBRegRoot>(9));  // stored, root unchanged
    EXPECT_EQ(store->RegRoot(), 9);
    EXPECT_EQ(store->Registry().RootKey(), HKEY_CURRENT_USER);
}

// OnBeforeOpen fires once, before the first key is opened, here during the read on joining, and
// its change to App is used. Later writes do not fire it again, but each write rebuilds the path
// from the current App, so changing App moves the next write to the Extractor path.
TEST_F(SettingsTest, BeforeOpenFiresOnceAndPathsAreRebuilt) {
    int fired = 0;
    store->App = "Wrong";
    store->OnBeforeOpen = [&](TCustomSBSettings* sender) {
        EXPECT_EQ(sender, store);
        ++fired;
        store->App = "Songcrate 1.0\\Compressor";
    };
    auto* item = Item<TSBSettingString>("Settings", "Missing");  // a read of a missing value
    EXPECT_EQ(fired, 1);
    item->SetAsString("x");
    EXPECT_EQ(fired, 1);
    std::string value;
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, Path("\\Settings"), "Missing", value));  // the path the event set
    EXPECT_EQ(value, "x");
    store->App = "Songcrate 1.0\\Extractor";
    item->SetAsString("y");
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, std::string(kBase) + "\\Songcrate 1.0\\Extractor\\Settings", "Missing",
                          value));
    EXPECT_EQ(value, "y");
    EXPECT_EQ(store->Registry().CurrentPath(), "\\SOFTWARE\\SongcrateTest\\Songcrate 1.0\\Extractor\\Settings");
}

// A connector whose OnLoad or OnSave throws does not stop LoadAll or SaveAll from reaching the
// other item: the fine connector still shows two and saves "saved". Binding a connector to another
// item removes it from the old item's list.
TEST_F(SettingsTest, LoadAllAndSaveAllSwallowOneItemsError) {
    auto* first = Item<TSBSettingString>("Settings", "First");
    auto* second = Item<TSBSettingString>("Settings", "Second");
    first->SetAsString("one");
    second->SetAsString("two");
    TSBSettingConnector failing, fine;
    std::string shown;
    failing.OnLoad = [](TSBSettingConnector*) { throw vcl::Error("broken field"); };
    failing.OnSave = failing.OnLoad;
    fine.OnLoad = [&](TSBSettingConnector* c) { shown = c->Setting()->AsString(); };
    fine.OnSave = [&](TSBSettingConnector* c) { c->Setting()->SetAsString("saved"); };
    failing.SetSetting(first);
    fine.SetSetting(second);
    EXPECT_EQ(second->Connectors().size(), 1u);
    store->LoadAll();
    EXPECT_EQ(shown, "two");
    store->SaveAll();
    EXPECT_EQ(second->CurrentValue(), "saved");
    fine.SetSetting(first);  // re-binding leaves the old item
    EXPECT_TRUE(second->Connectors().empty());
    EXPECT_EQ(first->Connectors().size(), 2u);
}

// A parent that is not a store is refused with vcl::Error, and the item stays without a parent.
TEST_F(SettingsTest, ParentMustBeAStore) {
    vcl::Component other(nullptr);
    TSBSettingString item(nullptr);
    EXPECT_THROW(item.SetParentComponent(&other), vcl::Error);
    EXPECT_FALSE(item.HasParent());
}

// Deleting an item removes it from the store's list and unbinds every connector bound to it.
TEST_F(SettingsTest, DestroyedItemsLeaveStoreAndConnectors) {
    auto* item = Item<TSBSettingString>("Settings", "Gone");
    TSBSettingConnector connector;
    connector.SetSetting(item);
    delete item;
    EXPECT_TRUE(store->Items().empty());
    EXPECT_EQ(connector.Setting(), nullptr);
}

// A store carried by a window, with AutoSave.
class AutoSaveTest : public sctest::FormTest {
protected:
    // The store and the item are owned by the fixture's form; OnSave writes "saved N" with a
    // running count, so a test can tell how many saves ran and which one was stored.
    void SetUp() override {
        FormTest::SetUp();
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        store = new TSBSettings(form);
        store->Company = kCompany;
        store->App = "Auto";
        item = new TSBSettingString(form);
        item->SetKey("Settings");
        item->SetValue("Field");
        item->SetParentComponent(store);
        connector.OnSave = [this](TSBSettingConnector* c) {
            ++saves;
            c->Setting()->SetAsString("saved " + std::to_string(saves));
        };
        connector.SetSetting(item);
    }
    void TearDown() override {
        // The connector is a fixture member and is destroyed after TearDown, so it is unbound
        // before FormTest::TearDown runs.
        connector.SetSetting(nullptr);
        FormTest::TearDown();
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
    }
    TSBSettings* store = nullptr;
    TSBSettingString* item = nullptr;
    TSBSettingConnector connector;
    int saves = 0;
};

// With AutoSave on, the store watches its owner form's window; an explicit SaveAll marks the store
// as auto-saved, so destroying the window saves nothing more.
TEST_F(AutoSaveTest, SavesOnceAfterAnExplicitSave) {
    store->SetAutoSave(true);
    ASSERT_NE(store->Watcher(), nullptr);
    EXPECT_EQ(store->Watcher()->Wnd(), form->Handle());
    store->SaveAll();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(store->AutoSaved());
    ::DestroyWindow(form->Handle());
    EXPECT_EQ(saves, 1);
}

// Making the form's window anew does not count as the owner going away: nothing is saved and the
// watcher follows the new handle; destroying that window saves once.
TEST_F(AutoSaveTest, AWindowMadeAnewSavesNothingAndTheLastOneSaves) {
    store->SetAutoSave(true);
    form->RecreateWnd();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(store->Watcher()->Wnd(), form->Handle());
    ::DestroyWindow(form->Handle());
    EXPECT_EQ(saves, 1);
}

// Destroying the owner's window saves once, and the connector's text reaches the registry under
// the Auto path.
TEST_F(AutoSaveTest, SavesOnWmDestroyOfTheOwner) {
    store->SetAutoSave(true);
    ::DestroyWindow(form->Handle());
    EXPECT_EQ(saves, 1);
    std::string value;
    ASSERT_TRUE(Reg::Text(HKEY_LOCAL_MACHINE, std::string(kBase) + "\\Auto\\Settings", "Field", value));
    EXPECT_EQ(value, "saved 1");
}

// Turning AutoSave off removes the watcher, so destroying the window saves nothing, while each
// explicit SaveAll still saves.
TEST_F(AutoSaveTest, WithoutAutoSaveNothingIsSavedUnasked) {
    store->SetAutoSave(true);
    store->SetAutoSave(false);
    EXPECT_EQ(store->Watcher(), nullptr);
    ::DestroyWindow(form->Handle());
    EXPECT_EQ(saves, 0);
    store->SaveAll();
    store->SaveAll();
    EXPECT_EQ(saves, 2);
}

// A plain component has no window to watch, so no watcher is made although AutoSave stays on;
// deleting the store then saves once and frees the item, which unbinds the connector.
TEST(AutoSaveOwner, AnOwnerThatIsNoWindowGetsNoWatcherButTheStoreSavesWhenFreed) {
    vcl::Component owner(nullptr);
    auto* store = new TSBSettings(&owner);
    store->SetAutoSave(true);
    EXPECT_TRUE(store->AutoSave());
    EXPECT_EQ(store->Watcher(), nullptr);
    auto* item = new TSBSettingString(nullptr);  // Key and Value empty: nothing reaches the registry
    TSBSettingConnector connector;
    int saves = 0;
    connector.OnSave = [&](TSBSettingConnector*) { ++saves; };
    item->SetParentComponent(store);
    connector.SetSetting(item);
    delete store;  // saves, then frees the item it still lists
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(connector.Setting(), nullptr);
}

}  // namespace

/*
 * Implements the registry-backed store, its setting items and the connectors that bind controls to
 * items. The store keeps a list of items, and each item keeps a list of connectors; LoadAll and
 * SaveAll walk store, then item, then the connector callbacks, and swallow errors one item or
 * connector at a time. Items cache a typed value: Load reads it through the store's ReadInteger or
 * ReadString, and each setter writes a change back at once through Save. Under HKEY_LOCAL_MACHINE,
 * a refused write falls back to a user copy under HKEY_CURRENT_USER, and reads consult that copy
 * first. With AutoSave on, a watcher on the owning control saves everything when its window gets
 * WM_DESTROY, or the destructor saves if that never happened.
 */
#include "controls/settings.h"

#include <algorithm>

#include "vcl/control.h"
#include "vcl/convert.h"

namespace {

// Takes const void* so RemoveSetting can pass a plain vcl::Component*; every matching pointer is
// removed, and an absent one leaves the list unchanged.
template <class T>
void EraseFrom(std::vector<T*>& list, const void* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Keeps the lists free of duplicates, so a repeated AddSetting or AddConnector still leaves a
// single entry.
template <class T>
void AppendOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// ---- TCustomSBSettings

TCustomSBSettings::TCustomSBSettings(vcl::Component* owner) : vcl::Component(owner) {}

// Saves first, while items and registry handles are still alive, unless the WM_DESTROY hook
// already saved. Each item's destructor calls RemoveSetting and shrinks items_, which is what ends
// the delete loop.
TCustomSBSettings::~TCustomSBSettings() {
    if (auto_save_ && !auto_saved_) SaveAll();
    registry_.CloseKey();
    user_registry_.CloseKey();
    while (!items_.empty()) delete items_.back();  // each item leaves the list itself
    if (watcher_) watcher_->SetActive(false);
    watcher_.reset();
}

void TCustomSBSettings::SetRegRoot(TSBRegRoot root) {
    if (root == reg_root_) return;
    reg_root_ = root;
    // Indexed by the enum's order, from sbrrClassesRoot at 0 to sbrrUsers at 3; the check keeps
    // larger values from indexing past the table, although reg_root_ still takes them.
    static const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    if (root <= sbrrUsers) registry_.SetRootKey(roots[root]);
}

void TCustomSBSettings::SetAutoSave(bool on) {
    if (on == auto_save_) return;
    auto_save_ = on;
    if (on) {
        auto* owner = dynamic_cast<vcl::Control*>(Owner());
        // Without an owning control, auto_save_ stays on but nothing watches, so only the
        // destructor saves.
        if (!owner) return;
        // Only WM_DESTROY is watched. Setting the handler after activation works because Dispatch
        // looks at OnMessage on each message.
        watcher_ = std::make_unique<TSBMsgThief>(owner, false, std::vector<UINT>{WM_DESTROY});
        watcher_->SetActive(true);
        watcher_->OnMessage = [this](TSBMsgThief*, TSBMessage& msg) { OwnerMessage(msg); };
    } else if (watcher_) {
        watcher_->SetActive(false);
        watcher_.reset();
    }
}

void TCustomSBSettings::OwnerMessage(const TSBMessage& msg) {
    // Runs after the window's own procedure has handled WM_DESTROY; SaveAll sets auto_saved_, so
    // the destructor does not save a second time.
    if (msg.Msg == WM_DESTROY && auto_save_ && !auto_saved_) SaveAll();
}

// Example: Prefix "\SOFTWARE\", Company "Co", App "Tool" and key "Grid" give
// "\SOFTWARE\Co\Tool\Grid"; an empty key gives "\SOFTWARE\Co\Tool".
std::string TCustomSBSettings::SettingPath(const std::string& key) const {
    std::string path = Prefix + Company + "\\" + App;
    if (!key.empty()) path += "\\" + key;
    return path;
}

void TCustomSBSettings::OpenSettingKey(const std::string& key, bool for_writing) {
    // Fires once, before the first key is opened, so a handler can still change Company, App or
    // Prefix, which are read on each access.
    if (first_open_) {
        if (OnBeforeOpen) OnBeforeOpen(this);
        first_open_ = false;
    }
    const std::string path = SettingPath(key);
    // Reuses the open key when the path matches and the key can serve the request: a writable key
    // serves reads too, while a read-only key is reopened for a write.
    if (registry_.KeyOpen() && registry_.CurrentPath() == path && (registry_.KeyWritable() || !for_writing)) return;
    // Reads never create a key nor ask for write access, so a user who may only
    // read HKEY_LOCAL_MACHINE still gets the stored values. A failed open leaves no
    // key open: a read gives its default, a write fails.
    if (for_writing)
        registry_.OpenKey(path);
    else
        registry_.OpenKeyReadOnly(path);
}

bool TCustomSBSettings::OpenUserCopy(const std::string& key, bool for_writing) {
    // Only a store under HKEY_LOCAL_MACHINE has a user copy.
    if (reg_root_ != sbrrLocalMachine) return false;
    const std::string path = SettingPath(key);
    if (user_registry_.KeyOpen() && user_registry_.CurrentPath() == path &&
        (user_registry_.KeyWritable() || !for_writing))
        return true;
    user_registry_.SetRootKey(HKEY_CURRENT_USER);
    // A read-only open does not create the key, so a user whose writes were never refused gets
    // false here.
    return for_writing ? user_registry_.OpenKey(path) : user_registry_.OpenKeyReadOnly(path);
}

void TCustomSBSettings::Write(const std::string& key, const std::string& value_name,
                              const std::function<void(vcl::Registry&)>& put) {
    // put runs against whichever registry accepts the write; a vcl::Error from the store's key is
    // retried once on the user copy, and a failure there propagates.
    OpenSettingKey(key, true);
    try {
        put(registry_);
    } catch (const vcl::Error&) {
        // A limited user may not write HKEY_LOCAL_MACHINE: the value is kept for
        // this user instead of being lost.
        if (!OpenUserCopy(key, true)) throw;
        put(user_registry_);
        return;
    }
    // After a successful write to the store's key, a leftover user copy would shadow it, since
    // reads consult the copy first, so the value is deleted there. The copy is checked read-only
    // first, so no user key is created just to look.
    if (OpenUserCopy(key, false) && user_registry_.ValueExists(value_name) && OpenUserCopy(key, true))
        user_registry_.DeleteValue(value_name);
}

// Under HKEY_LOCAL_MACHINE a value in the user copy wins; otherwise the store's key is read, and
// if neither holds the value, default_value is returned. Under other roots only the store's key
// counts.
int TCustomSBSettings::ReadInteger(const std::string& key, const std::string& value_name, int default_value) {
    if (OpenUserCopy(key, false) && user_registry_.ValueExists(value_name))
        return user_registry_.ReadInteger(value_name);
    OpenSettingKey(key, false);
    return registry_.ValueExists(value_name) ? registry_.ReadInteger(value_name) : default_value;
}

void TCustomSBSettings::WriteInteger(const std::string& key, const std::string& value_name, int value) {
    Write(key, value_name, [&](vcl::Registry& reg) { reg.WriteInteger(value_name, value); });
}

std::string TCustomSBSettings::ReadString(const std::string& key, const std::string& value_name,
                                          const std::string& default_value) {
    if (OpenUserCopy(key, false) && user_registry_.ValueExists(value_name))
        return user_registry_.ReadString(value_name);
    OpenSettingKey(key, false);
    return registry_.ValueExists(value_name) ? registry_.ReadString(value_name) : default_value;
}

void TCustomSBSettings::WriteString(const std::string& key, const std::string& value_name, const std::string& value) {
    Write(key, value_name, [&](vcl::Registry& reg) { reg.WriteString(value_name, value); });
}

void TCustomSBSettings::LoadAll() {
    // Iterates a copy, because a load callback may add or remove items and change items_ during
    // the loop.
    const auto items = items_;
    for (TSBSetting* item : items) {
        try {
            item->LoadConnectors();
        } catch (...) {
            // One item's failure does not stop the others.
        }
    }
}

void TCustomSBSettings::SaveAll() {
    // auto_saved_ is set only while AutoSave is on, so a manual SaveAll with AutoSave off does not
    // suppress a later automatic save.
    auto_saved_ = auto_save_;
    const auto items = items_;
    for (TSBSetting* item : items) {
        try {
            item->SaveConnectors();
        } catch (...) {
        }
    }
}

void TCustomSBSettings::AddSetting(TSBSetting* item) { AppendOnce(items_, item); }

void TCustomSBSettings::RemoveSetting(vcl::Component* item) { EraseFrom(items_, item); }

// Once the store and its items have been read from a description, every bound control is filled.
void TCustomSBSettings::Loaded() {
    vcl::Component::Loaded();
    LoadAll();
}

void TCustomSBSettings::Notification(vcl::Component* component, vcl::Operation operation) {
    vcl::Component::Notification(component, operation);
    // Every removed component is erased from items_; a component that is not an item matches
    // nothing.
    if (operation == vcl::Operation::Remove) RemoveSetting(component);
}

// ---- TSBSettingConnector

TSBSettingConnector::~TSBSettingConnector() {
    // Errors are swallowed so that none leaves the destructor.
    try {
        if (setting_) setting_->RemoveConnector(this);
    } catch (...) {
    }
}

// Unregisters from the old item before registering with the new one, so a connector bound through
// this method sits in at most one item's list.
void TSBSettingConnector::SetSetting(TSBSetting* setting) {
    if (setting == setting_) return;
    if (setting_) setting_->RemoveConnector(this);
    setting_ = setting;
    if (setting_) setting_->AddConnector(this);
}

// ---- TSBSetting

TSBSetting::TSBSetting(vcl::Component* owner, TSBSettingType type) : vcl::Component(owner), setting_type_(type) {}

// Leaves the store's list and clears every connector's back pointer, so a connector that outlives
// its item no longer calls RemoveConnector on it.
TSBSetting::~TSBSetting() {
    try {
        if (store_) store_->RemoveSetting(this);
    } catch (...) {
    }
    for (TSBSettingConnector* connector : connectors_) connector->setting_ = nullptr;
    connectors_.clear();
}

// Changing the key or the value name rereads at once; Load does nothing until the key, the value
// name and the store are all set.
void TSBSetting::SetKey(const std::string& key) {
    if (key == key_) return;
    key_ = key;
    Load();
}

void TSBSetting::SetValue(const std::string& value) {
    if (value == value_) return;
    value_ = value;
    Load();
}

void TSBSetting::AddConnector(TSBSettingConnector* connector) { AppendOnce(connectors_, connector); }

void TSBSetting::RemoveConnector(TSBSettingConnector* connector) { EraseFrom(connectors_, connector); }

void TSBSetting::LoadConnectors() {
    // Iterates a copy, because a callback may bind or unbind connectors; each connector's errors
    // are swallowed so the rest still run.
    const auto connectors = connectors_;
    for (TSBSettingConnector* connector : connectors) {
        try {
            if (connector->OnLoad) connector->OnLoad(connector);
        } catch (...) {
        }
    }
}

void TSBSetting::SaveConnectors() {
    const auto connectors = connectors_;
    for (TSBSettingConnector* connector : connectors) {
        try {
            if (connector->OnSave) connector->OnSave(connector);
        } catch (...) {
        }
    }
}

void TSBSetting::Attach(vcl::Component* parent) {
    auto* store = dynamic_cast<TCustomSBSettings*>(parent);
    if (!store) throw vcl::Error("Invalid class typecast");
    // Moving to another store leaves the old store's list first; reattaching to the same store is
    // harmless because AddSetting appends only once.
    if (store_ && store_ != store) store_->RemoveSetting(this);
    store_ = store;
    store_->AddSetting(this);
}

void TSBSetting::SetParentComponent(vcl::Component* parent) {
    if (Loading()) return;  // the description path attaches instead
    // At run time each attach loads regardless of AutoLoad; ReadParent is the path that respects
    // it.
    Attach(parent);
    Load();
}

void TSBSetting::ReadParent(vcl::Component* parent) {
    Attach(parent);
    if (store_->AutoLoad) Load();
}

// ---- TSBSettingInteger

void TSBSettingInteger::SetDefaultValue(int value) {
    if (value == default_value_) return;
    default_value_ = value;
    Load();
}

bool TSBSettingInteger::AsBoolean() { return current_value_ != 0; }
void TSBSettingInteger::SetAsBoolean(bool value) { SetAsInteger(value ? 1 : 0); }
// Example: a current value of 3 gives 30000. SetAsCurrency(25000) divides to 2.5, and
// vcl::RoundEven then turns it into a whole int.
int64_t TSBSettingInteger::AsCurrency() { return static_cast<int64_t>(current_value_) * 10000; }
void TSBSettingInteger::SetAsCurrency(int64_t value) {
    SetAsInteger(static_cast<int>(vcl::RoundEven(static_cast<double>(value) / 10000.0)));
}
double TSBSettingInteger::AsDateTime() { return current_value_; }
void TSBSettingInteger::SetAsDateTime(double value) { SetAsInteger(static_cast<int>(vcl::RoundEven(value))); }
double TSBSettingInteger::AsFloat() { return current_value_; }
void TSBSettingInteger::SetAsFloat(double value) { SetAsInteger(static_cast<int>(vcl::RoundEven(value))); }

// Loads on first access if nothing has been loaded yet.
int TSBSettingInteger::AsInteger() {
    if (!ValueLoaded()) Load();
    return current_value_;
}

// An unchanged value is not written; any change goes to the registry at once.
void TSBSettingInteger::SetAsInteger(int value) {
    if (value == current_value_) return;
    current_value_ = value;
    Save();
}

std::string TSBSettingInteger::AsString() { return std::to_string(current_value_); }
void TSBSettingInteger::SetAsString(const std::string& value) { SetAsInteger(vcl::StrToInt(value)); }

void TSBSettingInteger::Load() {
    if (!CanLoad()) return;
    // ValueLoaded turns true before the read, so a read that throws still counts as loaded.
    MarkLoaded();
    current_value_ = Store()->ReadInteger(Key(), Value(), default_value_);
}

void TSBSettingInteger::Save() {
    // Without a store nothing is written, though the cached value has already changed.
    if (Store()) Store()->WriteInteger(Key(), Value(), current_value_);
}

// ---- TSBSettingString

void TSBSettingString::SetDefaultValue(const std::string& value) {
    if (value == default_value_) return;
    default_value_ = value;
    Load();
}

bool TSBSettingString::AsBoolean() {
    // Example: "True", "yes" and "t" give true, while "False", "1" and an empty string give false;
    // only the first character is tested, against T, t, Y and y.
    return !current_value_.empty() && std::string("TtYy").find(current_value_[0]) != std::string::npos;
}
// Writes "True" or "False", which AsBoolean reads back as true or false.
void TSBSettingString::SetAsBoolean(bool value) { SetAsString(value ? "True" : "False"); }
int64_t TSBSettingString::AsCurrency() { return vcl::StrToCurr(current_value_); }
void TSBSettingString::SetAsCurrency(int64_t value) { SetAsString(vcl::CurrToStr(value)); }
double TSBSettingString::AsDateTime() { return vcl::StrToDateTime(current_value_); }
void TSBSettingString::SetAsDateTime(double value) { SetAsString(vcl::DateTimeToStr(value)); }
double TSBSettingString::AsFloat() { return vcl::StrToFloat(current_value_); }
void TSBSettingString::SetAsFloat(double value) { SetAsString(vcl::FloatToStr(value)); }
int TSBSettingString::AsInteger() { return vcl::StrToInt(current_value_); }
void TSBSettingString::SetAsInteger(int value) { SetAsString(std::to_string(value)); }

std::string TSBSettingString::AsString() {
    if (!ValueLoaded()) Load();
    return current_value_;
}

// Every conversion setter of this class ends here, so an unchanged text is not written, and any
// change is saved at once.
void TSBSettingString::SetAsString(const std::string& value) {
    if (value == current_value_) return;
    current_value_ = value;
    Save();
}

void TSBSettingString::Load() {
    if (!CanLoad()) return;
    MarkLoaded();
    current_value_ = Store()->ReadString(Key(), Value(), default_value_);
}

void TSBSettingString::Save() {
    if (Store()) Store()->WriteString(Key(), Value(), current_value_);
}

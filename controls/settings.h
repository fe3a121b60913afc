// Named values kept in the registry below Prefix + Company + "\" + App + "\" + Key,
// cached by setting items; edit controls bind to items through connectors. A store
// under HKEY_LOCAL_MACHINE keeps what a user may not write there under
// HKEY_CURRENT_USER at the same path, and reads that copy first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/msgthief.h"
#include "vcl/component.h"
#include "vcl/registry.h"

enum TSBRegRoot : unsigned char { sbrrClassesRoot, sbrrCurrentUser, sbrrLocalMachine, sbrrUsers };
enum TSBSettingType : unsigned char {
    sbstBoolean, sbstCurrency, sbstDateTime, sbstFloat, sbstInteger, sbstString, sbstBinary, sbstStrings
};

class TSBSetting;

class TCustomSBSettings : public vcl::Component {
public:
    explicit TCustomSBSettings(vcl::Component* owner);
    ~TCustomSBSettings() override;

    // Plain fields: they take effect at the next registry access.
    std::string Company;
    std::string App;  // may hold backslashes
    std::string Prefix = "\\SOFTWARE\\";
    bool AutoLoad = true;

    TSBRegRoot RegRoot() const { return reg_root_; }
    void SetRegRoot(TSBRegRoot root);
    bool AutoSave() const { return auto_save_; }
    void SetAutoSave(bool on);
    bool AutoSaved() const { return auto_saved_; }
    vcl::Registry& Registry() { return registry_; }
    TSBMsgThief* Watcher() const { return watcher_.get(); }
    const std::vector<TSBSetting*>& Items() const { return items_; }

    std::function<void(TCustomSBSettings*)> OnBeforeOpen;

    int ReadInteger(const std::string& key, const std::string& value_name, int default_value);
    void WriteInteger(const std::string& key, const std::string& value_name, int value);
    std::string ReadString(const std::string& key, const std::string& value_name, const std::string& default_value);
    void WriteString(const std::string& key, const std::string& value_name, const std::string& value);
    void OpenSettingKey(const std::string& key, bool for_writing);

    void LoadAll();
    void SaveAll();
    void AddSetting(TSBSetting* item);
    void RemoveSetting(vcl::Component* item);

    void Loaded() override;  // a store read from a description loads every bound control

protected:
    void Notification(vcl::Component* component, vcl::Operation operation) override;

private:
    void OwnerMessage(const TSBMessage& msg);
    std::string SettingPath(const std::string& key) const;
    // The user's copy of the key (HKEY_CURRENT_USER, same path) when the store
    // lives under HKEY_LOCAL_MACHINE; false when there is none or it cannot be opened.
    bool OpenUserCopy(const std::string& key, bool for_writing);
    // Writes through put into the store's key, or, where that is refused, into
    // the user's copy; a value written to the store's key drops the user's copy.
    void Write(const std::string& key, const std::string& value_name, const std::function<void(vcl::Registry&)>& put);

    TSBRegRoot reg_root_ = sbrrLocalMachine;
    bool auto_save_ = false;
    vcl::Registry registry_;
    vcl::Registry user_registry_;
    std::unique_ptr<TSBMsgThief> watcher_;
    bool auto_saved_ = false;
    std::vector<TSBSetting*> items_;
    bool first_open_ = true;
};

class TSBSettings : public TCustomSBSettings {
public:
    using TCustomSBSettings::TCustomSBSettings;
};

class TSBSettingConnector {
public:
    using Callback = std::function<void(TSBSettingConnector*)>;
    TSBSettingConnector() = default;
    ~TSBSettingConnector();
    TSBSettingConnector(const TSBSettingConnector&) = delete;
    TSBSettingConnector& operator=(const TSBSettingConnector&) = delete;

    TSBSetting* Setting() const { return setting_; }
    void SetSetting(TSBSetting* setting);

    Callback OnLoad;  // item -> control
    Callback OnSave;  // control -> item

private:
    friend class TSBSetting;
    TSBSetting* setting_ = nullptr;
};

class TSBSetting : public vcl::Component {
public:
    ~TSBSetting() override;

    const std::string& Key() const { return key_; }
    void SetKey(const std::string& key);
    const std::string& Value() const { return value_; }  // the registry value's name
    void SetValue(const std::string& value);
    TCustomSBSettings* Store() const { return store_; }
    TSBSettingType SettingType() const { return setting_type_; }
    void SetSettingType(TSBSettingType) {}  // fixed by the class
    bool ValueLoaded() const { return value_loaded_; }
    const std::vector<TSBSettingConnector*>& Connectors() const { return connectors_; }

    virtual bool AsBoolean() = 0;
    virtual void SetAsBoolean(bool value) = 0;
    virtual int64_t AsCurrency() = 0;  // amount * 10000
    virtual void SetAsCurrency(int64_t value) = 0;
    virtual double AsDateTime() = 0;
    virtual void SetAsDateTime(double value) = 0;
    virtual double AsFloat() = 0;
    virtual void SetAsFloat(double value) = 0;
    virtual int AsInteger() = 0;
    virtual void SetAsInteger(int value) = 0;
    virtual std::string AsString() = 0;
    virtual void SetAsString(const std::string& value) = 0;
    virtual void Load() = 0;
    virtual void Save() = 0;

    void AddConnector(TSBSettingConnector* connector);
    void RemoveConnector(TSBSettingConnector* connector);
    void LoadConnectors();
    void SaveConnectors();

    vcl::Component* ParentComponent() const override { return store_; }
    bool HasParent() const { return store_ != nullptr; }
    // At run time: attaches and loads. The parent must be a settings store.
    void SetParentComponent(vcl::Component* parent) override;
    // From a description: attaches, and loads when the store's AutoLoad says so.
    void ReadParent(vcl::Component* parent) override;

protected:
    TSBSetting(vcl::Component* owner, TSBSettingType type);
    bool CanLoad() const { return !key_.empty() && !value_.empty() && store_; }
    void MarkLoaded() { value_loaded_ = true; }

private:
    void Attach(vcl::Component* parent);

    std::string key_;
    std::string value_;
    TCustomSBSettings* store_ = nullptr;
    TSBSettingType setting_type_;
    std::vector<TSBSettingConnector*> connectors_;
    bool value_loaded_ = false;
};

class TSBSettingInteger : public TSBSetting {
public:
    explicit TSBSettingInteger(vcl::Component* owner) : TSBSetting(owner, sbstInteger) {}

    int CurrentValue() const { return current_value_; }
    int DefaultValue() const { return default_value_; }
    void SetDefaultValue(int value);

    bool AsBoolean() override;
    void SetAsBoolean(bool value) override;
    int64_t AsCurrency() override;
    void SetAsCurrency(int64_t value) override;
    double AsDateTime() override;
    void SetAsDateTime(double value) override;
    double AsFloat() override;
    void SetAsFloat(double value) override;
    int AsInteger() override;
    void SetAsInteger(int value) override;
    std::string AsString() override;
    void SetAsString(const std::string& value) override;
    void Load() override;
    void Save() override;

private:
    int current_value_ = 0;
    int default_value_ = 0;
};

class TSBSettingString : public TSBSetting {
public:
    explicit TSBSettingString(vcl::Component* owner) : TSBSetting(owner, sbstString) {}

    const std::string& CurrentValue() const { return current_value_; }
    const std::string& DefaultValue() const { return default_value_; }
    void SetDefaultValue(const std::string& value);

    bool AsBoolean() override;
    void SetAsBoolean(bool value) override;
    int64_t AsCurrency() override;
    void SetAsCurrency(int64_t value) override;
    double AsDateTime() override;
    void SetAsDateTime(double value) override;
    double AsFloat() override;
    void SetAsFloat(double value) override;
    int AsInteger() override;
    void SetAsInteger(int value) override;
    std::string AsString() override;
    void SetAsString(const std::string& value) override;
    void Load() override;
    void Save() override;

private:
    std::string current_value_;
    std::string default_value_;
};

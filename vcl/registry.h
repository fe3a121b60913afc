// A registry connection: a root key and at most one open key.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vcl {

class Registry {
public:
    Registry() = default;
    ~Registry() { CloseKey(); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);  // closes the open key
    const std::string& CurrentPath() const { return path_; }
    bool KeyOpen() const { return key_ != nullptr; }
    bool KeyWritable() const { return key_ != nullptr && writable_; }

    // Opens `path` below the root with full access, creating missing keys when
    // `can_create` says so. A leading backslash is allowed. False, and no key
    // open, on failure.
    bool OpenKey(const std::string& path, bool can_create = true);
    // Opens an existing key for reading only: creates nothing, needs no write right.
    bool OpenKeyReadOnly(const std::string& path);
    void CloseKey();

    // Deletes `path` with all its subkeys; true when it is gone (or was never there).
    bool DeleteKey(const std::string& path);
    std::vector<std::string> GetValueNames() const;
    bool DeleteValue(const std::string& name);
    // Whether the open key holds neither values nor subkeys.
    bool KeyEmpty() const;

    bool ValueExists(const std::string& name) const;
    int ReadInteger(const std::string& name) const;
    std::string ReadString(const std::string& name) const;
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

private:
    HKEY root_ = HKEY_LOCAL_MACHINE;
    bool Open(const std::string& path, bool can_create, REGSAM access);

    HKEY key_ = nullptr;
    bool writable_ = false;
    std::string path_;
};

}  // namespace vcl

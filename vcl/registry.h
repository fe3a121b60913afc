// The registry connection of a settings store: a root key and at most one open key.
#pragma once

#include <windows.h>

#include <string>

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

    // Opens `path` below the root with full access, creating missing keys. A
    // leading backslash is allowed. False, and no key open, on failure.
    bool OpenKey(const std::string& path);
    void CloseKey();

    bool ValueExists(const std::string& name) const;
    int ReadInteger(const std::string& name) const;
    std::string ReadString(const std::string& name) const;
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

private:
    HKEY root_ = HKEY_LOCAL_MACHINE;
    HKEY key_ = nullptr;
    std::string path_;
};

}  // namespace vcl

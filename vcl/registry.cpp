#include "vcl/registry.h"

#include <vector>

#include "vcl/component.h"

namespace vcl {

namespace {

Error Failure(const char* what, const std::string& name) { return Error(std::string(what) + " '" + name + "'"); }

}  // namespace

void Registry::SetRootKey(HKEY root) {
    if (root == root_) return;
    CloseKey();
    root_ = root;
}

bool Registry::OpenKey(const std::string& path) {
    CloseKey();
    std::string relative = path;
    if (!relative.empty() && relative[0] == '\\') relative.erase(0, 1);
    HKEY key = nullptr;
    if (::RegCreateKeyExA(root_, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    key_ = key;
    path_ = path;
    return true;
}

void Registry::CloseKey() {
    if (key_) ::RegCloseKey(key_);
    key_ = nullptr;
    path_.clear();
}

bool Registry::ValueExists(const std::string& name) const {
    return key_ && ::RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int Registry::ReadInteger(const std::string& name) const {
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = ::RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_SUCCESS && type != REG_DWORD) throw Failure("Invalid data type for", name);
    if (rc == ERROR_MORE_DATA) throw Failure("Invalid data type for", name);
    if (rc != ERROR_SUCCESS) throw Failure("Failed to get data for", name);
    return static_cast<int>(value);
}

std::string Registry::ReadString(const std::string& name) const {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        throw Failure("Failed to get data for", name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Failure("Invalid data type for", name);
    std::vector<char> data(size + 1, '\0');
    if (::RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        throw Failure("Failed to get data for", name);
    return std::string(data.data());
}

void Registry::WriteInteger(const std::string& name, int value) {
    DWORD data = static_cast<DWORD>(value);
    if (!key_ || ::RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) !=
                     ERROR_SUCCESS)
        throw Failure("Failed to set data for", name);
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    if (!key_ || ::RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw Failure("Failed to set data for", name);
}

}  // namespace vcl

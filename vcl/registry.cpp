/*
 * Wraps the Win32 registry as one connection: a root key plus at most one open key, kept in key_,
 * writable_ and path_. Both open calls go through Open, which closes any held key first, so a
 * failed open leaves nothing open. Names and data pass between narrow strings and UTF-16 through
 * the platform helpers. Reads throw Error on failure or wrong type, writes throw when no key is
 * open, and the other queries answer false or empty.
 */
#include "vcl/registry.h"

#include <vector>

#include "platform/win32/wide.h"
#include "vcl/component.h"

namespace vcl {

namespace {

// Builds messages such as: Failed to get data for 'Colour'.
Error Failure(const char* what, const std::string& name) { return Error(std::string(what) + " '" + name + "'"); }

// Below the root, for the wide functions; names and values are kept in UTF-16, so
// text in any script reads back as it was written.
std::wstring Relative(const std::string& path) {
    // Drops one leading backslash, so "\Software\App" and "Software\App" name the same key.
    return platform::WideText(!path.empty() && path[0] == '\\' ? path.substr(1) : path);
}

std::wstring Wide(const std::string& name) { return platform::WideText(name); }

}  // namespace

void Registry::SetRootKey(HKEY root) {
    // The same root keeps the open key; a different root closes it, since the handle belongs to
    // the old root.
    if (root == root_) return;
    CloseKey();
    root_ = root;
}

bool Registry::OpenKey(const std::string& path, bool can_create) { return Open(path, can_create, KEY_ALL_ACCESS); }

bool Registry::OpenKeyReadOnly(const std::string& path) { return Open(path, false, KEY_READ); }

bool Registry::Open(const std::string& path, bool can_create, REGSAM access) {
    CloseKey();
    const std::wstring relative = Relative(path);
    HKEY key = nullptr;
    LONG rc = can_create ? ::RegCreateKeyExW(root_, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                             nullptr, &key, nullptr)
                         : ::RegOpenKeyExW(root_, relative.c_str(), 0, access, &key);
    if (rc != ERROR_SUCCESS) return false;
    key_ = key;
    // Only KEY_ALL_ACCESS opens count as writable; path_ keeps the text as passed, leading
    // backslash included.
    writable_ = access != KEY_READ;
    path_ = path;
    return true;
}

void Registry::CloseKey() {
    if (key_) ::RegCloseKey(key_);
    key_ = nullptr;
    writable_ = false;
    path_.clear();
}

bool Registry::DeleteKey(const std::string& path) {
    LONG rc = ::RegDeleteTreeW(root_, Relative(path).c_str());
    if (rc == ERROR_SUCCESS) rc = ::RegDeleteKeyW(root_, Relative(path).c_str());
    // A path that was not found also counts as gone.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> Registry::GetValueNames() const {
    std::vector<std::string> names;
    if (!key_) return names;
    DWORD longest = 0;
    if (::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    // longest comes back in characters without the terminator; the spare characters leave room for
    // it.
    std::vector<wchar_t> name(longest + 2);
    for (DWORD i = 0;; ++i) {
        // RegEnumValueW overwrites size with the name's length, so it is reset each round; the
        // loop stops at the first failure, normally past the last index.
        DWORD size = static_cast<DWORD>(name.size());
        if (::RegEnumValueW(key_, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(platform::NarrowText(std::wstring(name.data(), size)));
    }
    return names;
}

bool Registry::DeleteValue(const std::string& name) {
    return key_ && ::RegDeleteValueW(key_, Wide(name).c_str()) == ERROR_SUCCESS;
}

bool Registry::ValueExists(const std::string& name) const {
    return key_ && ::RegQueryValueExW(key_, Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int Registry::ReadInteger(const std::string& name) const {
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = ::RegQueryValueExW(key_, Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_SUCCESS && type != REG_DWORD) throw Failure("Invalid data type for", name);
    // value holds 4 bytes, so a larger value, such as a long string, fails with ERROR_MORE_DATA
    // and is reported as a wrong type.
    if (rc == ERROR_MORE_DATA) throw Failure("Invalid data type for", name);
    if (rc != ERROR_SUCCESS) throw Failure("Failed to get data for", name);
    // Reinterprets the bits: a stored 0xFFFFFFFF reads back as -1, matching WriteInteger.
    return static_cast<int>(value);
}

std::string Registry::ReadString(const std::string& name) const {
    DWORD type = 0, size = 0;  // in bytes
    const std::wstring wide_name = Wide(name);
    // This call only learns type and byte size: L"ab" with its terminator reports 6.
    if (::RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        throw Failure("Failed to get data for", name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Failure("Invalid data type for", name);
    // A value may lack its terminating zero: one more character stays zero.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    // size still holds the first byte count, so 6 bytes fill 3 of the 5 zeroed characters; a value
    // grown in between makes the call fail and throw.
    if (::RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        throw Failure("Failed to get data for", name);
    // Conversion stops at the first zero, dropping anything after an embedded terminator.
    return platform::NarrowText(data.data());
}

void Registry::WriteInteger(const std::string& name, int value) {
    DWORD data = static_cast<DWORD>(value);
    if (!key_ || ::RegSetValueExW(key_, Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                  sizeof data) != ERROR_SUCCESS)
        throw Failure("Failed to set data for", name);
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    // The byte count includes the terminator: "ab" is written as (2 + 1) * 2 = 6 bytes.
    const std::wstring data = platform::WideText(value);
    if (!key_ || ::RegSetValueExW(key_, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
        throw Failure("Failed to set data for", name);
}

bool Registry::KeyEmpty() const {
    // False when no key is open or the query fails.
    DWORD subkeys = 0, values = 0;
    return key_ && ::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

}  // namespace vcl

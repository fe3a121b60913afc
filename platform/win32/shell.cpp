#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace platform {

namespace {

std::wstring WideAnsi(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Releases a COM interface when it goes out of scope.
template <typename I>
struct ComRef {
    I* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
};

}  // namespace

void InitializeCom() { ::CoInitialize(nullptr); }

std::string ProgramsFolder() {
    char path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    std::string folder = path;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

bool SaveShellLink(const std::string& linkFile, const ShellLink& link) {
    const std::string folder = FolderOf(linkFile);
    if (folder.empty()) return false;
    const int made = ::SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return false;

    ComRef<IShellLinkA> shellLink;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&shellLink.p))))
        return false;
    if (FAILED(shellLink.p->SetPath(link.target.c_str())) ||
        FAILED(shellLink.p->SetWorkingDirectory(link.workingFolder.c_str())) ||
        FAILED(shellLink.p->SetShowCmd(link.showCommand)))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(shellLink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
    return SUCCEEDED(file.p->Save(WideAnsi(linkFile).c_str(), TRUE));
}

bool RemoveEmptyFolder(const std::string& folder) { return ::RemoveDirectoryA(folder.c_str()) != 0; }

}  // namespace platform

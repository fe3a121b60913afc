/*
 * Provides shell helpers: starting COM, finding the Start-menu Programs folder, saving a shortcut
 * file and removing an empty folder. SaveShellLink creates a COM object, so COM must be started on
 * its thread first, as InitializeCom does. ComRef releases each interface however the function
 * returns.
 */
#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of("\\/");
    // A name with no separator has no folder, and SaveShellLink then refuses it.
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
    wchar_t path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder when it is missing; a failure gives an empty string.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    std::string folder = NarrowText(path);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

bool SaveShellLink(const std::string& linkFile, const ShellLink& link) {
    const std::string folder = FolderOf(linkFile);
    if (folder.empty()) return false;
    // Creates every missing folder along the path; a folder that is already there counts as
    // success.
    const int made = ::SHCreateDirectoryExW(nullptr, WideText(folder).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return false;

    ComRef<IShellLinkW> shellLink;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shellLink.p))))
        return false;
    if (FAILED(shellLink.p->SetPath(WideText(link.target).c_str())) ||
        FAILED(shellLink.p->SetWorkingDirectory(WideText(link.workingFolder).c_str())) ||
        FAILED(shellLink.p->SetShowCmd(link.showCommand)))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(shellLink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
    // TRUE makes the saved file the link object's current file.
    return SUCCEEDED(file.p->Save(WideText(linkFile).c_str(), TRUE));
}

// Fails on any folder that still holds something.
bool RemoveEmptyFolder(const std::string& folder) { return ::RemoveDirectoryW(WideText(folder).c_str()) != 0; }

}  // namespace platform

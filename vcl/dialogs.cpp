#include "vcl/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

namespace vcl {

void FileDialog::SetInitialDir(const std::string& dir) {
    size_t length = dir.size();
    if (length > 1 && dir[length - 1] == '\\' && dir[length - 2] != ':') --length;
    initial_dir_ = dir.substr(0, length);
}

namespace {

// The dialog's answer: one full path, or with several files chosen the folder
// followed by the names, each ended by a zero, the list by a second zero.
std::vector<std::string> ChosenFiles(const char* buffer) {
    std::vector<std::string> parts;
    for (const char* p = buffer; *p; p += parts.back().size() + 1) parts.emplace_back(p);
    if (parts.size() < 2) return parts;
    std::string folder = parts.front();
    if (folder.back() != '\\') folder += '\\';
    std::vector<std::string> files;
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

}  // namespace

bool FileDialog::Execute(HWND owner) {
    const bool multiple = kind_ == Kind::Open && (Options & OFN_ALLOWMULTISELECT);
    // Room for a full folder of names when the user may choose several.
    std::vector<char> file(multiple ? 0x40000 : MAX_PATH * 4, '\0');
    FileName.copy(file.data(), file.size() - 1);
    std::string filter = Filter;
    for (char& c : filter)
        if (c == '|') c = '\0';
    filter.append(2, '\0');

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner : ::GetActiveWindow();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_dir_.empty() ? nullptr : initial_dir_.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    ofn.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
    ofn.Flags = (multiple ? Options : Options & ~static_cast<DWORD>(OFN_ALLOWMULTISELECT)) | OFN_EXPLORER;
    BOOL ok = kind_ == Kind::Open ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
    if (!ok) return false;
    Files = multiple ? ChosenFiles(file.data()) : std::vector<std::string>{file.data()};
    FileName = Files.empty() ? std::string() : Files.front();
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

void BrowseFolderDialog::SetSelection(const std::string& folder) {
    DWORD attributes = ::GetFileAttributesA(folder.c_str());
    bool existing = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    selection_ = existing && !folder.empty() && folder.back() != '\\' ? folder + "\\" : folder;
}

int CALLBACK BrowseFolderDialog::Callback(HWND wnd, UINT msg, LPARAM lparam, LPARAM data) {
    auto* self = reinterpret_cast<BrowseFolderDialog*>(data);
    if (msg == BFFM_INITIALIZED) {
        if (!self->Caption.empty()) ::SetWindowTextA(wnd, self->Caption.c_str());
        if (!self->selection_.empty())
            ::SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(self->selection_.c_str()));
        if (!self->StatusText.empty())
            ::SendMessageA(wnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(self->StatusText.c_str()));
        if (self->EnableOKButton) ::SendMessageA(wnd, BFFM_ENABLEOK, 0, TRUE);
        if (self->Center) {
            RECT r, work;
            ::GetWindowRect(wnd, &r);
            ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            ::SetWindowPos(wnd, nullptr, (work.left + work.right - (r.right - r.left)) / 2,
                           (work.top + work.bottom - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    } else if (msg == BFFM_SELCHANGED && self->ShowSelectionInStatus) {
        char path[MAX_PATH] = "";
        ::SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lparam), path);
        ::SendMessageA(wnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

bool BrowseFolderDialog::Execute(HWND owner) {
    LPITEMIDLIST root = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, Root, &root);
    char display[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = owner ? owner : ::GetActiveWindow();
    info.pidlRoot = root;
    info.pszDisplayName = display;
    info.lpszTitle = Title.c_str();
    info.ulFlags = Options | (StatusText.empty() && !ShowSelectionInStatus ? 0 : BIF_STATUSTEXT);
    info.lpfn = &BrowseFolderDialog::Callback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
    bool ok = false;
    if (chosen) {
        char path[MAX_PATH] = "";
        ok = ::SHGetPathFromIDListA(chosen, path) != FALSE;
        if (ok) SetSelection(path);
        ::CoTaskMemFree(chosen);
    }
    if (root) ::CoTaskMemFree(root);
    return ok;
}

}  // namespace vcl

/*
 * Runs the system's open and save dialogs and the shell's folder browser. FileDialog::Execute
 * turns its string fields into wide strings, fills an OPENFILENAMEW and, on success, writes the
 * chosen paths back into Files, FileName and FilterIndex, with ChosenFiles splitting a multi-file
 * answer. BrowseFolderDialog::Execute hands itself to the shell as callback data, so Callback can
 * set the caption, initial selection and status text once the dialog window exists; the chosen
 * path is then stored through SetSelection.
 */
#include "vcl/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "platform/fs.h"
#include "platform/win32/wide.h"

namespace vcl {

void FileDialog::SetInitialDir(const std::string& dir) {
    size_t length = dir.size();
    // "C:\Data\" becomes "C:\Data", while "C:\" and a lone "\" stay as given.
    if (length > 1 && dir[length - 1] == '\\' && dir[length - 2] != ':') --length;
    initial_dir_ = dir.substr(0, length);
}

namespace {

// The dialog's answer: one full path, or with several files chosen the folder
// followed by the names, each ended by a zero, the list by a second zero.
std::vector<std::string> ChosenFiles(const wchar_t* buffer) {
    std::vector<std::string> parts;
    for (const wchar_t* p = buffer; *p; p += std::wcslen(p) + 1) parts.push_back(platform::NarrowText(p));
    // A single part is already a full path.
    if (parts.size() < 2) return parts;
    std::string folder = parts.front();
    // A drive root such as "C:\" already ends in a backslash, so none is doubled; "C:\Data",
    // "a.txt", "b.txt" gives "C:\Data\a.txt" and "C:\Data\b.txt".
    if (folder.back() != '\\') folder += '\\';
    std::vector<std::string> files;
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

}  // namespace

bool FileDialog::Execute(HWND owner) {
    // Multiple selection applies only to the open dialog; for the save dialog the flag is also
    // removed from Flags below.
    const bool multiple = kind_ == Kind::Open && (Options & OFN_ALLOWMULTISELECT);
    // Room for a full folder of names when the user may choose several.
    std::vector<wchar_t> file(multiple ? 0x40000 : MAX_PATH * 4, L'\0');
    // Copies at most size - 1 characters, so the buffer stays zero-terminated even for an overlong
    // FileName.
    platform::WideText(FileName).copy(file.data(), file.size() - 1);
    std::wstring filter = platform::WideText(Filter);
    // The system wants each filter text and pattern ended by a zero and the whole list by two:
    // "Text|*.txt" becomes "Text\0*.txt\0\0".
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.append(2, L'\0');
    const std::wstring initial_dir = platform::WideText(initial_dir_), title = platform::WideText(Title),
                       default_ext = platform::WideText(DefaultExt);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner : ::GetActiveWindow();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
    // OFN_EXPLORER is always set, which makes a multi-file answer the zero-separated list
    // ChosenFiles expects.
    ofn.Flags = (multiple ? Options : Options & ~static_cast<DWORD>(OFN_ALLOWMULTISELECT)) | OFN_EXPLORER;
    BOOL ok = kind_ == Kind::Open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // On cancel or failure Files, FileName and FilterIndex keep their previous values.
    if (!ok) return false;
    Files = multiple ? ChosenFiles(file.data()) : std::vector<std::string>{platform::NarrowText(file.data())};
    FileName = Files.empty() ? std::string() : Files.front();
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

void BrowseFolderDialog::SetSelection(const std::string& folder) {
    const bool existing = !folder.empty() && platform::IsDirectory(folder);
    // A folder that does not exist, or an empty string, is kept unchanged.
    selection_ = existing && folder.back() != '\\' ? folder + "\\" : folder;
}

int CALLBACK BrowseFolderDialog::Callback(HWND wnd, UINT msg, LPARAM lparam, LPARAM data) {
    // data is the this pointer Execute put into info.lParam.
    auto* self = reinterpret_cast<BrowseFolderDialog*>(data);
    if (msg == BFFM_INITIALIZED) {
        if (!self->Caption.empty()) ::SetWindowTextW(wnd, platform::WideText(self->Caption).c_str());
        // TRUE tells the dialog the selection is a path string; the temporary wide string lives
        // until SendMessageW returns.
        if (!self->selection_.empty())
            ::SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE,
                           reinterpret_cast<LPARAM>(platform::WideText(self->selection_).c_str()));
        if (!self->StatusText.empty())
            ::SendMessageW(wnd, BFFM_SETSTATUSTEXTW, 0,
                           reinterpret_cast<LPARAM>(platform::WideText(self->StatusText).c_str()));
        if (self->EnableOKButton) ::SendMessageW(wnd, BFFM_ENABLEOK, 0, TRUE);
        // Centres on the work area rather than the whole screen: a 400-pixel-wide dialog in a work
        // area from 0 to 1024 goes to left 312.
        if (self->Center) {
            RECT r, work;
            ::GetWindowRect(wnd, &r);
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            ::SetWindowPos(wnd, nullptr, (work.left + work.right - (r.right - r.left)) / 2,
                           (work.top + work.bottom - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    } else if (msg == BFFM_SELCHANGED && self->ShowSelectionInStatus) {
        // Stays empty when the new selection is not a file-system folder, which clears the status
        // line.
        wchar_t path[MAX_PATH] = L"";
        ::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lparam), path);
        ::SendMessageW(wnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

bool BrowseFolderDialog::Execute(HWND owner) {
    LPITEMIDLIST root = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, Root, &root);
    wchar_t display[MAX_PATH] = L"";
    const std::wstring title = platform::WideText(Title);
    BROWSEINFOW info{};
    info.hwndOwner = owner ? owner : ::GetActiveWindow();
    info.pidlRoot = root;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    // The status area is requested only when something will be written into it.
    info.ulFlags = Options | (StatusText.empty() && !ShowSelectionInStatus ? 0 : BIF_STATUSTEXT);
    info.lpfn = &BrowseFolderDialog::Callback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = ::SHBrowseForFolderW(&info);
    bool ok = false;
    if (chosen) {
        wchar_t path[MAX_PATH] = L"";
        ok = ::SHGetPathFromIDListW(chosen, path) != FALSE;
        // Success stores the path as the new Selection, with the trailing backslash SetSelection
        // adds; a choice with no file-system path makes Execute return false.
        if (ok) SetSelection(platform::NarrowText(path));
        ::CoTaskMemFree(chosen);
    }
    if (root) ::CoTaskMemFree(root);
    return ok;
}

}  // namespace vcl

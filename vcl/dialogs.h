// The common file dialogs and the shell's folder browser, run modally.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace vcl {

// Open-dialog options are the system's OFN_ flags.
using OpenOptions = DWORD;
constexpr OpenOptions ofAllowMultiSelect = OFN_ALLOWMULTISELECT;

class FileDialog {
public:
    enum class Kind { Open, Save };
    explicit FileDialog(Kind kind) : kind_(kind) {}
    virtual ~FileDialog() = default;

    std::string FileName, Filter, DefaultExt, Title;  // Filter: "text|pattern|..."
    // Every chosen file's full path after Execute, in the dialog's order; FileName
    // is the first. With ofAllowMultiSelect the user may choose several.
    std::vector<std::string> Files;
    int FilterIndex = 1;
    OpenOptions Options = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    bool Ctl3D = true;

    const std::string& InitialDir() const { return initial_dir_; }
    // Drops a trailing backslash unless a colon stands before it.
    void SetInitialDir(const std::string& dir);

    bool Execute(HWND owner = nullptr);

private:
    Kind kind_;
    std::string initial_dir_;
};

// Browse flags are the shell's BIF_ flags.
using BrowseFlags = UINT;
constexpr BrowseFlags bfDirectoriesOnly = BIF_RETURNONLYFSDIRS;

class BrowseFolderDialog {
public:
    std::string Caption, Title, StatusText;
    bool Center = true, EnableOKButton = true, FitStatusText = true, ShowSelectionInStatus = false;
    BrowseFlags Options = bfDirectoriesOnly;
    int Root = CSIDL_DESKTOP;  // a CSIDL folder id

    const std::string& Selection() const { return selection_; }
    // An existing folder written without a trailing backslash gets one.
    void SetSelection(const std::string& folder);

    bool Execute(HWND owner = nullptr);

private:
    static int CALLBACK Callback(HWND wnd, UINT msg, LPARAM lparam, LPARAM data);
    std::string selection_;
};

}  // namespace vcl

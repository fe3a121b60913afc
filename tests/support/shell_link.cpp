/*
 * Reads shortcut files back in two ways. ReadLink loads a file into the shell's link object
 * through its IPersistFile side and copies out each field as UTF-8. StoredShowCommand reads the
 * file's raw header bytes instead, since the object reports most show commands as normal. A file
 * that cannot be read gives default fields or -1.
 */
#include "shell_link.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "fixtures.h"

namespace fixtures {

Link ReadLink(const std::string& file) {
    Link link;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shellLink))))
        return link;
    IPersistFile* persist = nullptr;
    shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    if (persist && SUCCEEDED(persist->Load(std::filesystem::u8path(file).c_str(), STGM_READ))) {
        wchar_t text[MAX_PATH] = {};
        // The target as the shell finds it, through the item list the link keeps:
        // its 8-bit path field holds only what the ANSI code page can.
        PIDLIST_ABSOLUTE items = nullptr;
        // When the item list gives no path, the raw path field is the fallback, so a link without
        // an item list still reports a target.
        if (SUCCEEDED(shellLink->GetIDList(&items)) && items && ::SHGetPathFromIDListW(items, text))
            link.target = Utf8(text);
        else
            shellLink->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), link.target = Utf8(text);
        ::CoTaskMemFree(items);
        // Clearing text before each getter means a getter that writes nothing gives an empty field
        // rather than the previous field's value.
        text[0] = 0, shellLink->GetWorkingDirectory(text, MAX_PATH), link.workingFolder = Utf8(text);
        text[0] = 0, shellLink->GetArguments(text, MAX_PATH), link.arguments = Utf8(text);
        text[0] = 0, shellLink->GetDescription(text, MAX_PATH), link.description = Utf8(text);
        int icon = 0;
        text[0] = 0, shellLink->GetIconLocation(text, MAX_PATH, &icon), link.iconLocation = Utf8(text);
        shellLink->GetHotkey(&link.hotKey);
    }
    if (persist) persist->Release();
    shellLink->Release();
    return link;
}

int StoredShowCommand(const std::string& file) {
    HANDLE h = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    DWORD header[0x40 / 4] = {}, read = 0;  // the show command is the header's last field
    ::ReadFile(h, header, sizeof header, &read, nullptr);
    ::CloseHandle(h);
    // A file shorter than the 64-byte header gives -1 rather than a zeroed field.
    return read == sizeof header ? static_cast<int>(header[0x3C / 4]) : -1;
}

}  // namespace fixtures

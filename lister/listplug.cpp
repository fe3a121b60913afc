#include "lister/listplug.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "apps/extractfrm.h"
#include "platform/module.h"
#include "platform/text.h"

std::vector<TExtractForm*> ListerWindows;

namespace {

const char kDetectString[] = "MULTIMEDIA & EXT=\"MP3\" & FIND(\"Tunesheaf\")";

}  // namespace

namespace {

// ListLoad in both forms, with a file-name string.
HWND Load(HWND ParentWin, const std::string& FileToLoad) {
    try {
        RECT outer{};
        ::GetWindowRect(ParentWin, &outer);
        auto form = std::make_unique<TExtractForm>(nullptr, ParentWin);
        form->ArchiveEdit->SetFileName(FileToLoad);
        form->SetEmbedded(true);
        form->SetHostWindow(ParentWin);
        if (!form->LoadArchive(true)) return nullptr;  // the form goes with its window now
        form->SetBounds(0, 0, outer.right - outer.left + 1, outer.bottom - outer.top + 1);
        form->Show();
        // Each open window holds the library, so a host that unloads it while a
        // viewer is open cannot take the window's code away; ListCloseWindow gives
        // the reference back. Nothing runs under the loader lock.
        ListerWindows.push_back(form.get());
        if (!platform::HoldOwnModule()) {
            ListerWindows.pop_back();
            return nullptr;
        }
        return form.release()->Handle();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

HWND __stdcall ListLoad(HWND ParentWin, char* FileToLoad, int) {
    return Load(ParentWin, platform::FileNameFromHost(FileToLoad ? FileToLoad : ""));
}

HWND __stdcall ListLoadW(HWND ParentWin, wchar_t* FileToLoad, int) {
    try {
        return Load(ParentWin, FileToLoad ? platform::FileNameFromUtf16(reinterpret_cast<const char16_t*>(FileToLoad))
                                          : std::string());
    } catch (...) {
        return nullptr;
    }
}

void __stdcall ListCloseWindow(HWND ListWin) {
    const auto found = std::find_if(ListerWindows.begin(), ListerWindows.end(), [ListWin](TExtractForm* form) {
        return form->HandleAllocated() && form->Handle() == ListWin;
    });
    if (found == ListerWindows.end()) return;
    TExtractForm* form = *found;
    ListerWindows.erase(found);
    try {
        // At once, not deferred: the host may unload the library right after.
        delete form;
    } catch (...) {
    }
    platform::ReleaseOwnModule();
}

void __stdcall ListGetDetectString(char* DetectString, int MaxLen) {
    if (!DetectString || MaxLen <= 0) return;
    const std::size_t length = std::min(std::strlen(kDetectString), static_cast<std::size_t>(MaxLen) - 1);
    std::memcpy(DetectString, kDetectString, length);
    DetectString[length] = '\0';
}

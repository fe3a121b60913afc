// The start-up record that Double Commander hands to a plug-in's
// ExtensionInitialize: the host's own input box and message box, which the Linux
// plug-in uses since it has no windows of its own. Written from the published
// layout: packed, texts in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packer/wcxhead.h"

using tInputBoxProc = int(WCX_CALL*)(char* Caption, char* Prompt, int MaskInput, char* Value, int ValueMaxLen);
using tMessageBoxProc = int(WCX_CALL*)(char* Text, char* Caption, std::int32_t Flags);

constexpr int kExtMaxPath = 16384;

#pragma pack(push, 1)
struct tExtensionStartupInfo {
    std::uint32_t StructSize;
    char PluginDir[kExtMaxPath];
    char PluginConfDir[kExtMaxPath];
    tInputBoxProc InputBox;
    tMessageBoxProc MessageBox;
    // Dialog functions this plug-in does not use follow, then reserved room.
};
#pragma pack(pop)

static_assert(offsetof(tExtensionStartupInfo, InputBox) == 4 + 2 * kExtMaxPath);

// The host message box's flags and answers, as in the Windows API.
enum : std::int32_t {
    kHostMbOk = 0x00,
    kHostMbOkCancel = 0x01,
    kHostMbYesNo = 0x04,
    kHostMbIconError = 0x10,
    kHostMbIconQuestion = 0x20,
    kHostMbIconWarning = 0x30,
    kHostMbIconInformation = 0x40,
};
enum : int { kHostIdOk = 1, kHostIdCancel = 2, kHostIdYes = 6, kHostIdNo = 7 };

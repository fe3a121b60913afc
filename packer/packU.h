// The packer plug-in exports the file manager calls, in their 8-bit and wide
// forms. Every export catches every exception and answers with the interface's
// result code.
#pragma once

#include <string>
#include <vector>

#include "packer/extension.h"
#include "packer/wcxhead.h"

using ArchiveHandle = void*;

// The 8-bit and wide entry points below come in pairs that share one record layout; the wide forms
// take WcxChar, which is UTF-16 on every system.
WCX_EXPORT ArchiveHandle WCX_CALL OpenArchive(tOpenArchiveData* ArchiveData);
WCX_EXPORT ArchiveHandle WCX_CALL OpenArchiveW(tOpenArchiveDataW* ArchiveData);
// ReadHeader fills the short record, with 260-character names and 32-bit sizes. The Ex forms fill
// the long one, with 1024-character names and each size split into a low and a high 32-bit half.
WCX_EXPORT int WCX_CALL ReadHeader(ArchiveHandle hArcData, tHeaderData* HeaderData);
WCX_EXPORT int WCX_CALL ReadHeaderEx(ArchiveHandle hArcData, tHeaderDataEx* HeaderData);
WCX_EXPORT int WCX_CALL ReadHeaderExW(ArchiveHandle hArcData, tHeaderDataExW* HeaderData);
// Operation takes PK_SKIP, PK_TEST or PK_EXTRACT from wcxhead.h.
WCX_EXPORT int WCX_CALL ProcessFile(ArchiveHandle hArcData, int Operation, char* DestPath, char* DestName);
WCX_EXPORT int WCX_CALL ProcessFileW(ArchiveHandle hArcData, int Operation, WcxChar* DestPath, WcxChar* DestName);
WCX_EXPORT int WCX_CALL CloseArchive(ArchiveHandle hArcData);
// The result is an OR of PK_CAPS_* bits.
WCX_EXPORT int WCX_CALL GetPackerCaps();
// The result is an OR of BACKGROUND_* bits, naming the operations the host may run off its main
// thread.
WCX_EXPORT int WCX_CALL GetBackgroundFlags();
WCX_EXPORT void WCX_CALL SetChangeVolProc(ArchiveHandle hArcData, tChangeVolProc pChangeVolProc1);
WCX_EXPORT void WCX_CALL SetChangeVolProcW(ArchiveHandle hArcData, tChangeVolProcW pChangeVolProc1);
WCX_EXPORT void WCX_CALL SetProcessDataProc(ArchiveHandle hArcData, tProcessDataProc pProcessDataProc);
WCX_EXPORT void WCX_CALL SetProcessDataProcW(ArchiveHandle hArcData, tProcessDataProcW pProcessDataProc);
WCX_EXPORT int WCX_CALL CanYouHandleThisFile(char* FileName);
WCX_EXPORT int WCX_CALL CanYouHandleThisFileW(WcxChar* FileName);
// Flags combines PK_PACK_MOVE_FILES and PK_PACK_SAVE_PATHS. AddList, like DeleteList below, is a
// host list in the form ParseFileList splits.
WCX_EXPORT int WCX_CALL PackFiles(char* PackedFile, char* SubPath, char* SrcPath, char* AddList, int Flags);
WCX_EXPORT int WCX_CALL PackFilesW(WcxChar* PackedFile, WcxChar* SubPath, WcxChar* SrcPath, WcxChar* AddList,
                                   int Flags);
WCX_EXPORT int WCX_CALL DeleteFiles(char* PackedFile, char* DeleteList);
WCX_EXPORT int WCX_CALL DeleteFilesW(WcxChar* PackedFile, WcxChar* DeleteList);
WCX_EXPORT void WCX_CALL ConfigurePacker(void* Parent, void* DllInstance);
// The record carries the interface version as a low and a high part, and the host's default
// settings file name in at most 260 characters.
WCX_EXPORT void WCX_CALL PackSetDefaultParams(PackDefaultParamStruct* dps);
#ifndef _WIN32
// These two exports exist only in non-Windows builds, which is where tExtensionStartupInfo comes
// from extension.h.
WCX_EXPORT void WCX_CALL ExtensionInitialize(tExtensionStartupInfo* StartupInfo);
WCX_EXPORT void WCX_CALL ExtensionFinalize(void* Reserved);
#endif

namespace packer {

// The host's list: NUL-terminated entries ended by an empty one.
std::vector<std::string> ParseFileList(const char* Text);

}  // namespace packer

// The packer plug-in exports the file manager calls. Every export catches every
// exception and answers with the interface's result code.
#pragma once

#include <string>
#include <vector>

#include "packer/wcxhead.h"

using ArchiveHandle = void*;

WCX_EXPORT ArchiveHandle WCX_CALL OpenArchive(tOpenArchiveData* ArchiveData);
WCX_EXPORT int WCX_CALL ReadHeader(ArchiveHandle hArcData, tHeaderData* HeaderData);
WCX_EXPORT int WCX_CALL ProcessFile(ArchiveHandle hArcData, int Operation, char* DestPath, char* DestName);
WCX_EXPORT int WCX_CALL CloseArchive(ArchiveHandle hArcData);
WCX_EXPORT int WCX_CALL GetPackerCaps();
WCX_EXPORT void WCX_CALL SetChangeVolProc(ArchiveHandle hArcData, tChangeVolProc pChangeVolProc1);
WCX_EXPORT void WCX_CALL SetProcessDataProc(ArchiveHandle hArcData, tProcessDataProc pProcessDataProc);
WCX_EXPORT int WCX_CALL CanYouHandleThisFile(char* FileName);
WCX_EXPORT int WCX_CALL PackFiles(char* PackedFile, char* SubPath, char* SrcPath, char* AddList, int Flags);
WCX_EXPORT int WCX_CALL DeleteFiles(char* PackedFile, char* DeleteList);
WCX_EXPORT void WCX_CALL ConfigurePacker(void* Parent, void* DllInstance);

namespace packer {

// The host's list: NUL-terminated entries ended by an empty one.
std::vector<std::string> ParseFileList(const char* Text);

}  // namespace packer

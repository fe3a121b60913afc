// The plug-in loaded by name, with the exports these tests drive, called the way
// the file manager calls them.
#pragma once

#include <string>
#include <vector>

#include "packer/wcxhead.h"
#include "tests/support/module.h"

namespace fixtures {

#ifdef _WIN32
// This platform's path separator.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// Wraps the loaded module. Each export pointer below is looked up while the Plugin is built, so
// construction throws if any listed export is missing. The helpers copy their arguments into
// writable strings because the exports take char*.
class Plugin {
public:
    using PackFilesFn = int(WCX_CALL*)(char*, char*, char*, char*, int);
    using DeleteFilesFn = int(WCX_CALL*)(char*, char*);
    using OpenArchiveFn = void*(WCX_CALL*)(tOpenArchiveData*);
    using ReadHeaderFn = int(WCX_CALL*)(void*, tHeaderData*);
    using ProcessFileFn = int(WCX_CALL*)(void*, int, char*, char*);
    using CloseArchiveFn = int(WCX_CALL*)(void*);
    using CanYouHandleThisFileFn = int(WCX_CALL*)(char*);
    using GetPackerCapsFn = int(WCX_CALL*)();
    using SetProcessDataProcFn = void(WCX_CALL*)(void*, tProcessDataProc);
    using SetChangeVolProcFn = void(WCX_CALL*)(void*, tChangeVolProc);
    using ConfigurePackerFn = void(WCX_CALL*)(void*, void*);
    using OpenArchiveWFn = void*(WCX_CALL*)(tOpenArchiveDataW*);
    using ReadHeaderExFn = int(WCX_CALL*)(void*, tHeaderDataEx*);
    using ReadHeaderExWFn = int(WCX_CALL*)(void*, tHeaderDataExW*);
    using ProcessFileWFn = int(WCX_CALL*)(void*, int, WcxChar*, WcxChar*);
    using PackFilesWFn = int(WCX_CALL*)(WcxChar*, WcxChar*, WcxChar*, WcxChar*, int);
    using DeleteFilesWFn = int(WCX_CALL*)(WcxChar*, WcxChar*);
    using CanYouHandleThisFileWFn = int(WCX_CALL*)(WcxChar*);
    using SetProcessDataProcWFn = void(WCX_CALL*)(void*, tProcessDataProcW);
    using GetBackgroundFlagsFn = int(WCX_CALL*)();
    using PackSetDefaultParamsFn = void(WCX_CALL*)(PackDefaultParamStruct*);

    // PackFiles with the host's list of entries: full paths, or paths relative to srcPath.
    int Pack(const std::string& archive, const std::vector<std::string>& files, const std::string& srcPath = "",
             int flags = 0) const {
        // The copies give writable NUL-terminated buffers; an empty srcPath still passes a pointer
        // to an empty string, and the sub-path passed here is null.
        std::string packed = archive, list = HostList(files), src = srcPath;
        return PackFiles(&packed[0], nullptr, &src[0], &list[0], flags);
    }

    // The names ReadHeader lists, in order; empty when the archive does not open.
    std::vector<std::string> Listed(const std::string& archive) const {
        std::vector<std::string> names;
        int result;
        void* handle = Open(archive, result);
        if (!handle) return names;
        tHeaderData header{};
        // ReadHeader returns 0 for each entry, and the 10000 cap ends the loop if a plug-in never
        // reports the end. Each listed entry is skipped with PK_SKIP before the next header is
        // read.
        while (ReadHeader(handle, &header) == 0 && names.size() < 10000) {
            names.push_back(header.FileName);
            ProcessFile(handle, PK_SKIP, nullptr, nullptr);
        }
        CloseArchive(handle);
        return names;
    }

    int Delete(const std::string& archive, const std::vector<std::string>& names) const {
        std::string packed = archive, list = HostList(names);
        return DeleteFiles(&packed[0], &list[0]);
    }

    // The handle and the host's OpenResult.
    void* Open(const std::string& archive, int& openResult) const {
        // tOpenArchiveData wants a writable char* name, so a copy that lives through the call is
        // passed.
        std::string name = archive;
        tOpenArchiveData data{};
        data.ArcName = &name[0];
        data.OpenMode = 1;  // PK_OM_EXTRACT
        data.OpenResult = -1;  // must be set by the plug-in
        void* handle = OpenArchive(&data);
        // The result is handed back even when the handle is null, so tests can check why opening
        // failed.
        openResult = data.OpenResult;
        return handle;
    }

    int CanHandle(const std::string& file) const {
        std::string name = file;
        return CanYouHandleThisFile(&name[0]);
    }

    // The host's list form: every entry NUL-terminated, then one more NUL.
    static std::string HostList(const std::vector<std::string>& entries) {
        std::string list;
        for (const std::string& e : entries) list += e + '\0';
        // For {"a", "b"} the list is a, NUL, b, NUL, NUL; an empty list is a single NUL.
        return list + '\0';
    }

private:
    // module_ must stay declared before the export pointers. Members initialise in declaration
    // order, so moving it below them would call Get on a module not yet loaded.
    fixtures::Module module_;

public:
    PackFilesFn PackFiles = module_.Get<PackFilesFn>("PackFiles");
    DeleteFilesFn DeleteFiles = module_.Get<DeleteFilesFn>("DeleteFiles");
    OpenArchiveFn OpenArchive = module_.Get<OpenArchiveFn>("OpenArchive");
    ReadHeaderFn ReadHeader = module_.Get<ReadHeaderFn>("ReadHeader");
    ProcessFileFn ProcessFile = module_.Get<ProcessFileFn>("ProcessFile");
    CloseArchiveFn CloseArchive = module_.Get<CloseArchiveFn>("CloseArchive");
    CanYouHandleThisFileFn CanYouHandleThisFile = module_.Get<CanYouHandleThisFileFn>("CanYouHandleThisFile");
    GetPackerCapsFn GetPackerCaps = module_.Get<GetPackerCapsFn>("GetPackerCaps");
    SetProcessDataProcFn SetProcessDataProc = module_.Get<SetProcessDataProcFn>("SetProcessDataProc");
    SetChangeVolProcFn SetChangeVolProc = module_.Get<SetChangeVolProcFn>("SetChangeVolProc");
    ConfigurePackerFn ConfigurePacker = module_.Get<ConfigurePackerFn>("ConfigurePacker");
    OpenArchiveWFn OpenArchiveW = module_.Get<OpenArchiveWFn>("OpenArchiveW");
    ReadHeaderExFn ReadHeaderEx = module_.Get<ReadHeaderExFn>("ReadHeaderEx");
    ReadHeaderExWFn ReadHeaderExW = module_.Get<ReadHeaderExWFn>("ReadHeaderExW");
    ProcessFileWFn ProcessFileW = module_.Get<ProcessFileWFn>("ProcessFileW");
    PackFilesWFn PackFilesW = module_.Get<PackFilesWFn>("PackFilesW");
    DeleteFilesWFn DeleteFilesW = module_.Get<DeleteFilesWFn>("DeleteFilesW");
    CanYouHandleThisFileWFn CanYouHandleThisFileW = module_.Get<CanYouHandleThisFileWFn>("CanYouHandleThisFileW");
    SetProcessDataProcWFn SetProcessDataProcW = module_.Get<SetProcessDataProcWFn>("SetProcessDataProcW");
    GetBackgroundFlagsFn GetBackgroundFlags = module_.Get<GetBackgroundFlagsFn>("GetBackgroundFlags");
    PackSetDefaultParamsFn PackSetDefaultParams = module_.Get<PackSetDefaultParamsFn>("PackSetDefaultParams");

    // For exports a test expects may be absent: this gives null instead of a throw.
    void* Find(const char* name) const { return module_.Find(name); }
};

}  // namespace fixtures

// The plug-in loaded by name, with the exports these tests drive, called the way
// the file manager calls them.
#pragma once

#include <string>
#include <vector>

#include "packer/wcxhead.h"
#include "tests/support/module.h"

namespace robustness {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

class Plugin {
public:
    using PackFilesFn = int(WCX_CALL*)(char*, char*, char*, char*, int);
    using DeleteFilesFn = int(WCX_CALL*)(char*, char*);
    using OpenArchiveFn = void*(WCX_CALL*)(tOpenArchiveData*);
    using ReadHeaderFn = int(WCX_CALL*)(void*, tHeaderData*);
    using ProcessFileFn = int(WCX_CALL*)(void*, int, char*, char*);
    using CloseArchiveFn = int(WCX_CALL*)(void*);
    using CanYouHandleThisFileFn = int(WCX_CALL*)(char*);

    // PackFiles with full paths of the song files (the host's SrcPath is their folder).
    int Pack(const std::string& archive, const std::vector<std::string>& files) const {
        std::string packed = archive, list = HostList(files), src;
        return PackFiles(&packed[0], nullptr, &src[0], &list[0], 0);
    }

    int Delete(const std::string& archive, const std::vector<std::string>& names) const {
        std::string packed = archive, list = HostList(names);
        return DeleteFiles(&packed[0], &list[0]);
    }

    // The handle and the host's OpenResult.
    void* Open(const std::string& archive, int& openResult) const {
        std::string name = archive;
        tOpenArchiveData data{};
        data.ArcName = &name[0];
        data.OpenMode = 1;  // PK_OM_EXTRACT
        void* handle = OpenArchive(&data);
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
        return list + '\0';
    }

private:
    fixtures::Module module_;

public:
    PackFilesFn PackFiles = module_.Get<PackFilesFn>("PackFiles");
    DeleteFilesFn DeleteFiles = module_.Get<DeleteFilesFn>("DeleteFiles");
    OpenArchiveFn OpenArchive = module_.Get<OpenArchiveFn>("OpenArchive");
    ReadHeaderFn ReadHeader = module_.Get<ReadHeaderFn>("ReadHeader");
    ProcessFileFn ProcessFile = module_.Get<ProcessFileFn>("ProcessFile");
    CloseArchiveFn CloseArchive = module_.Get<CloseArchiveFn>("CloseArchive");
    CanYouHandleThisFileFn CanYouHandleThisFile = module_.Get<CanYouHandleThisFileFn>("CanYouHandleThisFile");
};

}  // namespace robustness

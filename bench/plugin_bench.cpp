// The plug-in loaded by name, driven as the file manager drives it.
//
//   plugin_bench extract <archive> <folder>
//       extracts every song through OpenArchive, ReadHeader and ProcessFile, once
//       (for hyperfine, beside cat of the same bytes);
//   plugin_bench <file>... [benchmark options]
//       times, with Google Benchmark, CanYouHandleThisFile on each file (how long
//       the file manager waits to learn whether a file is an album archive) and
//       OpenAndList: OpenArchive, ReadHeader and ProcessFile(PK_SKIP) for every
//       song, CloseArchive (opening an archive like a folder).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "packer/wcxhead.h"
#include "tests/support/module.h"

namespace {

using OpenArchiveFn = void*(WCX_CALL*)(tOpenArchiveData*);
using ReadHeaderFn = int(WCX_CALL*)(void*, tHeaderData*);
using ProcessFileFn = int(WCX_CALL*)(void*, int, char*, char*);
using CloseArchiveFn = int(WCX_CALL*)(void*);
using CanYouHandleThisFileFn = int(WCX_CALL*)(char*);

struct Plugin {
    explicit Plugin(const fixtures::Module& module)
        : openArchive(module.Get<OpenArchiveFn>("OpenArchive")),
          readHeader(module.Get<ReadHeaderFn>("ReadHeader")),
          processFile(module.Get<ProcessFileFn>("ProcessFile")),
          closeArchive(module.Get<CloseArchiveFn>("CloseArchive")),
          canHandle(module.Get<CanYouHandleThisFileFn>("CanYouHandleThisFile")) {}

    // Opens the archive and hands every song to ProcessFile with operation (the
    // file manager's listing loop); -1 when the archive does not open.
    int Walk(std::string archive, int operation, std::string folder) const {
        tOpenArchiveData open{};
        open.ArcName = &archive[0];
        void* handle = openArchive(&open);
        if (!handle) return -1;
        tHeaderData header{};
        int result = 0;
        while (result == 0 && readHeader(handle, &header) == 0)
            result = processFile(handle, operation, folder.empty() ? nullptr : &folder[0],
                                 operation == PK_EXTRACT ? header.FileName : nullptr);
        closeArchive(handle);
        return result;
    }

    OpenArchiveFn openArchive;
    ReadHeaderFn readHeader;
    ProcessFileFn processFile;
    CloseArchiveFn closeArchive;
    CanYouHandleThisFileFn canHandle;
};

}  // namespace

int main(int argc, char** argv) {
    const fixtures::Module module;
    const Plugin plugin(module);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0) {
        const int result = plugin.Walk(argv[2], PK_EXTRACT, std::string(argv[3]) + '/');
        if (result != 0) std::fprintf(stderr, "plugin_bench: extracting %s failed with %d\n", argv[2], result);
        return result == 0 ? 0 : 1;
    }

    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = path.substr(path.find_last_of('/') + 1);
        benchmark::RegisterBenchmark(("CanYouHandleThisFile/" + name).c_str(), [&plugin, path](benchmark::State& state) {
            std::string file = path;
            int result = 0;
            for (auto _ : state) benchmark::DoNotOptimize(result = plugin.canHandle(&file[0]));
            state.SetLabel(result ? "album archive" : "not an album archive");
        });
        benchmark::RegisterBenchmark(("OpenAndList/" + name).c_str(), [&plugin, path](benchmark::State& state) {
            int result = 0;
            for (auto _ : state) benchmark::DoNotOptimize(result = plugin.Walk(path, PK_SKIP, ""));
            state.SetLabel(result == 0 ? "listed" : "not opened");
        });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

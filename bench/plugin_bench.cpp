// The plug-in loaded by name, driven as the file manager drives it.
//
//   plugin_bench extract <archive> <folder>
//       extracts every song through OpenArchive, ReadHeader and ProcessFile, once
//       (for hyperfine, beside cat of the same bytes);
//   plugin_bench <file>... [benchmark options]
//       times CanYouHandleThisFile on each file with Google Benchmark: how long
//       the file manager waits to learn whether a file is an album archive.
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

int ExtractAll(const fixtures::Module& module, std::string archive, std::string folder) {
    const auto openArchive = module.Get<OpenArchiveFn>("OpenArchive");
    const auto readHeader = module.Get<ReadHeaderFn>("ReadHeader");
    const auto processFile = module.Get<ProcessFileFn>("ProcessFile");
    const auto closeArchive = module.Get<CloseArchiveFn>("CloseArchive");
    tOpenArchiveData open{};
    open.ArcName = &archive[0];
    void* handle = openArchive(&open);
    if (!handle) {
        std::fprintf(stderr, "plugin_bench: cannot open %s (%d)\n", archive.c_str(), open.OpenResult);
        return 1;
    }
    folder += '/';
    tHeaderData header{};
    int result = 0;
    while (result == 0 && readHeader(handle, &header) == 0)
        result = processFile(handle, PK_EXTRACT, &folder[0], header.FileName);
    closeArchive(handle);
    if (result != 0) std::fprintf(stderr, "plugin_bench: extraction failed with %d\n", result);
    return result == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const fixtures::Module module;
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0) return ExtractAll(module, argv[2], argv[3]);

    benchmark::Initialize(&argc, argv);
    const auto canHandle = module.Get<CanYouHandleThisFileFn>("CanYouHandleThisFile");
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = path.substr(path.find_last_of('/') + 1);
        benchmark::RegisterBenchmark(("CanYouHandleThisFile/" + name).c_str(), [canHandle, path](benchmark::State& state) {
            std::string file = path;
            int result = 0;
            for (auto _ : state) benchmark::DoNotOptimize(result = canHandle(&file[0]));
            state.SetLabel(result ? "album archive" : "not an album archive");
        });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

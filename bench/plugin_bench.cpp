// The plug-in loaded by name, driven as the file manager drives it.
//
//   plugin_bench extract <archive> <folder>
//       extracts every song through OpenArchive, ReadHeader and ProcessFile, once
//       (for hyperfine, beside cat of the same bytes);
//   plugin_bench list <archive>
//       opens the archive and lists every song, once (for a profiler);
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
#include "tests/support/plugin.h"

namespace {

// Opens the archive and hands every song to ProcessFile with operation (the file
// manager's listing loop); -1 when the archive does not open.
int Walk(const fixtures::Plugin& plugin, const std::string& archive, int operation, std::string folder) {
    int openResult = 0;
    void* handle = plugin.Open(archive, openResult);
    if (!handle) return -1;
    tHeaderData header{};
    int result = 0;
    while (result == 0 && plugin.ReadHeader(handle, &header) == 0)
        result = plugin.ProcessFile(handle, operation, folder.empty() ? nullptr : &folder[0],
                                    operation == PK_EXTRACT ? header.FileName : nullptr);
    plugin.CloseArchive(handle);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const fixtures::Plugin plugin;
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0) {
        const int result = Walk(plugin, argv[2], PK_EXTRACT, std::string(argv[3]) + '/');
        if (result != 0) std::fprintf(stderr, "plugin_bench: extracting %s failed with %d\n", argv[2], result);
        return result == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) {
        const int result = Walk(plugin, argv[2], PK_SKIP, "");
        if (result != 0) std::fprintf(stderr, "plugin_bench: listing %s failed with %d\n", argv[2], result);
        return result == 0 ? 0 : 1;
    }

    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const auto recognise = [&plugin, path](benchmark::State& state) {
            std::string file = path;
            int result = 0;
            for (auto _ : state) benchmark::DoNotOptimize(result = plugin.CanYouHandleThisFile(&file[0]));
            state.SetLabel(result ? "album archive" : "not an album archive");
        };
        benchmark::RegisterBenchmark(("CanYouHandleThisFile/" + name).c_str(), recognise);
        benchmark::RegisterBenchmark(("OpenAndList/" + name).c_str(), [&plugin, path](benchmark::State& state) {
            int result = 0;
            for (auto _ : state) benchmark::DoNotOptimize(result = Walk(plugin, path, PK_SKIP, ""));
            state.SetLabel(result == 0 ? "listed" : "not opened");
        });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

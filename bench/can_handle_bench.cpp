// CanYouHandleThisFile through the plug-in loaded by name, on each file named on
// the command line: how long the file manager waits to learn whether a file is
// an album archive.
//
//   can_handle_bench <file>... [benchmark options]
#include <benchmark/benchmark.h>

#include <string>

#include "packer/wcxhead.h"
#include "tests/support/module.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fixtures::Module module;
    using CanYouHandleThisFileFn = int(WCX_CALL*)(char*);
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

// Test helper: one writer operation on an album archive, killed from inside at a
// chosen moment, or a file held open by a process of its own.
//
//   fault_driver add <kill-after-us> <archive> <song file>...
//   fault_driver remove <kill-after-us> <archive> <song name>...
//   fault_driver hold|share <file> <ready file> <release file>
//
// hold keeps the file to itself, as a writer does; share holds it as a reader
// (a media player, another Songcrate listing) that lets other readers in.
//
// A kill time of 0 lets the operation finish and prints how many microseconds it
// took; the exit status is then its result code, or 100 for an exception. Killing goes through the system's own abrupt end
// (SIGKILL, TerminateProcess), so nothing of the process gets to clean up.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

#include "engine/writer.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace {

[[noreturn]] void KillSelf() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), 9);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

void KillAfter(long long microseconds) {
    if (microseconds <= 0) return;
    std::thread([microseconds] {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
        KillSelf();
    }).detach();
}

int Hold(const std::string& file, const std::string& ready, const std::string& release, bool shared) {
    platform::File held(file, shared ? platform::File::Mode::Read : platform::File::Mode::ReadExclusive);
    std::ofstream(ready) << "held\n";
    while (!platform::PathExists(release)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fault_driver add|remove <kill-after-us> <archive> <item>...\n"
                 "       fault_driver hold|share <file> <ready file> <release file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && (args[0] == "hold" || args[0] == "share"))
            return Hold(args[1], args[2], args[3], args[0] == "share");
        if (args.size() < 4 || (args[0] != "add" && args[0] != "remove")) return Usage();
        std::vector<std::string> items(args.begin() + 3, args.end());
        tunesheaf::TTunesheafCreator writer(args[2]);
        const long long killAfter = std::stoll(args[1]);
        const auto start = std::chrono::steady_clock::now();
        KillAfter(killAfter);
        const int result = args[0] == "add" ? writer.AddFiles(items, "", "", "Driver", 7) : writer.RemoveFiles(items);
        const auto took = std::chrono::steady_clock::now() - start;
        if (killAfter <= 0)
            std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
        return result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fault_driver: %s\n", e.what());
        return 100;
    }
}

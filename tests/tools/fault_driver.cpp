// Test helper: one operation on an album archive, killed from inside at a chosen
// moment, or a file held open by a process of its own.
//
//   fault_driver create|add <kill> <archive> <song file>...
//   fault_driver remove <kill> <archive> <song name>...
//   fault_driver extract <kill> <archive> <folder>
//   fault_driver hold|share <file> <ready file> <release file>
//
// hold keeps the file to itself, as a writer does; share holds it as a reader
// (a media player, another Songcrate listing) that lets other readers in.
//
// <kill> is a time in microseconds, or "call:N" for the operation's Nth call to
// the file system (counted from the operation's start); "fail:N" makes that call
// fail instead, as a full or failing disk would. 0 and "call:0" let the operation
// finish and print how many microseconds it took or how many calls it made;
// "fail:N" prints the calls made. The exit status is the operation's result
// code, or 100 for an exception.
// Killing goes through the system's own abrupt end (SIGKILL, TerminateProcess),
// so nothing of the process gets to clean up.
#include <atomic>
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

#include "engine/extract_song.h"
#include "engine/writer.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/path.h"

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

// Ends the process at the file system's Nth call, or fails that call; counts
// them all.
std::atomic<long long> g_calls{0};

void AtCall(long long n, bool kill) {
    platform::SetFaultSource([n, kill](platform::FsCall, const std::string&) {
        if (++g_calls != n) return false;
        if (kill) KillSelf();
        return true;
    });
}

int Extract(const std::string& archive, const std::string& folder) {
    tunesheaf::TTunesheafExtractor reader(archive);
    if (!reader.ReadArchive(false)) return E_BAD_ARCHIVE;
    tunesheaf::TExtractionRun run(reader);
    for (std::size_t i = 0; i < reader.Songs.size(); ++i)
        run.Extract(static_cast<std::int32_t>(i), platform::JoinPath(folder, platform::BaseName(reader.Songs[i].Name)));
    run.Finish();
    return E_SUCCESS;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fault_driver create|add|remove|extract <kill-after-us>|call:<n>|fail:<n> <archive> <item>...\n"
                 "       fault_driver hold|share <file> <ready file> <release file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && (args[0] == "hold" || args[0] == "share"))
            return Hold(args[1], args[2], args[3], args[0] == "share");
        const std::string verb = args.empty() ? std::string() : args[0];
        if (args.size() < 4 || (verb != "create" && verb != "add" && verb != "remove" && verb != "extract"))
            return Usage();
        const std::vector<std::string> items(args.begin() + 3, args.end());
        tunesheaf::TTunesheafCreator writer(args[2]);
        const bool killAtCall = args[1].compare(0, 5, "call:") == 0, failAtCall = args[1].compare(0, 5, "fail:") == 0;
        const bool byCall = killAtCall || failAtCall;
        const long long kill = std::stoll(byCall ? args[1].substr(5) : args[1]);
        const auto start = std::chrono::steady_clock::now();
        if (byCall)
            AtCall(kill, killAtCall);
        else
            KillAfter(kill);
        int result;
        if (verb == "extract")
            result = Extract(args[2], items.at(0));
        else if (verb == "remove")
            result = writer.RemoveFiles(items);
        else
            result =
                writer.AddFiles(items, verb == "create" ? "Artist" : "", verb == "create" ? "Album" : "", "Driver", 7);
        const auto took = std::chrono::steady_clock::now() - start;
        if (kill <= 0 || failAtCall)
            std::printf("%lld\n", byCall ? g_calls.load()
                                          : static_cast<long long>(
                                                std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
        return result;
    } catch (const std::exception& e) {
        std::printf("%lld\n", g_calls.load());
        std::fprintf(stderr, "fault_driver: %s\n", e.what());
        return 100;
    }
}

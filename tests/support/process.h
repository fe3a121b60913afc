// Runs a built program the way a user does: its own process, its own standard
// output and error, its exit status; it can be sent Ctrl+C (SIGINT on POSIX; on
// Windows the event in a console of the program's own).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fixtures {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Where the program's standard error goes: a file, or on POSIX a terminal of its
// own (a pseudo-terminal) whose output the result carries as err.
enum class ErrorStream { File, Terminal };

class Process {
public:
    // env holds "NAME=value" entries added to (or replacing in) the test's environment.
    Process(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}, ErrorStream errorStream = ErrorStream::File);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running();
    // Whether the program ends within timeoutMs.
    bool Ends(int timeoutMs);
    // Ends the program at once, as a crash would (exit 9 on Windows, SIGKILL on POSIX).
    void Kill();
    void Interrupt();
#ifndef _WIN32
    // The terminal closing under the program: SIGHUP.
    void Hangup();
#endif
    // Fails (throws) when the program has not ended within a few minutes: it is
    // then ended by force, so a stuck program fails the test instead of hanging it.
    ProcessResult Wait();

private:
    std::string program_, outFile_, errFile_;
    int exitCode_ = -1;
    bool done_ = false;
#ifdef _WIN32
    void* process_ = nullptr;
    unsigned long pid_ = 0;
#else
    int pid_ = -1;
    int terminal_ = -1;    // the pseudo-terminal's master side, when stderr is one
    std::string shown_;    // what the terminal received
    void ReadTerminal(int waitMs);
#endif
};

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}, ErrorStream errorStream = ErrorStream::File);

#ifdef _WIN32
// Runs start (a CreateProcess or the like) and, while the system answers that it is
// busy, tries again for a few seconds; throws with the system's code and words.
void StartWithRetry(const std::string& program, const std::function<bool()>& start);

// A windowed program started with its command line exactly as given (quotation
// marks and all; UTF-8, so a path in any script reaches it), as the shell or a
// shortcut starts it. A program still running
// when the test lets go of it is ended by force.
class WindowedProcess {
public:
    WindowedProcess(const std::string& program, const std::string& commandLine);
    ~WindowedProcess();
    WindowedProcess(const WindowedProcess&) = delete;
    WindowedProcess& operator=(const WindowedProcess&) = delete;

    unsigned long Id() const { return pid_; }
    // The exit code once the program has ended; -1 when it did not end within
    // timeoutMs (it is then ended by force).
    int Wait(int timeoutMs);

private:
    void* process_ = nullptr;
    unsigned long pid_ = 0;
};
#endif

// The path of a program in the folder of the running test program.
std::string ProgramBeside(const std::string& name);

#ifndef _WIN32
// Runs call in a forked copy of this process and gives its result, so that a call
// that blocks fails the test instead of hanging it: a child still busy after
// seconds is killed. kNoResult when the child hung or died without one.
constexpr int kNoResult = -1000;
int RunInChild(const std::function<int()>& call, int seconds);
#endif

}  // namespace fixtures

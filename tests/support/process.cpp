/*
 * Runs helper programs for tests and collects what they leave. Process starts one with standard
 * input empty, standard output in a temporary file, and standard error in another file or, on
 * POSIX, in a pseudo-terminal read while the program runs. Running and Ends poll the program,
 * Kill, Interrupt and Hangup only send it something, and Wait reaps it, returns the exit code with
 * both outputs and deletes the files; a Process destroyed before it is reaped is killed first. Run
 * is the one-shot form, WindowedProcess starts a Windows program with no redirection, and
 * RunInChild runs a function in a forked copy of the test program under a time limit.
 */
#include "tests/support/process.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/fixtures.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fixtures {

namespace {

// Output files live beside the system's temporary files, one pair per process.
std::string OutputFile(const char* what) {
    // The counter separates files made within one test program, and the process ID separates
    // programs running side by side; the counter is atomic so threads can start processes
    // together.
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("sgc-proc-" + std::to_string(counter++) + "-" + std::to_string(
#ifdef _WIN32
                                                                ::GetCurrentProcessId()
#else
                                                                ::getpid()
#endif
                                                                    ) +
             "." + what))
        .string();
}

std::string TakeFile(const std::string& path) {
    std::string text = ReadFile(path);
    std::error_code ec;
    // ReadFile throws when the file is missing; a failed removal is ignored.
    std::filesystem::remove(path, ec);
    return text;
}

#ifdef _WIN32
// One argument quoted the way the C runtime splits a command line.
std::string Quoted(const std::string& arg) {
    // Arguments with no space, tab or quote pass unquoted; an empty one is quoted.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// "What failed: the system's code and its own words", for a failure that ends a test.
std::string SystemError(const std::string& what, DWORD code) {
    char text[512] = "";
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                     sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return what + ": error " + std::to_string(code) + (words.empty() ? "" : " (" + words + ")");
}

HANDLE InheritableFile(const std::string& path, bool write) {
    // The handle is inheritable so the child receives it as a standard handle, and shared access
    // lets the test open the same file while the child holds it.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(SystemError("cannot open " + path, ::GetLastError()));
    return h;
}

// A loaded machine (or a busy wineserver) may refuse a new process for a moment:
// those answers are tried again for a few seconds, any other fails at once. Wine
// answers "internal error" when the new process could not set up its memory.
bool Transient(DWORD code) {
    switch (code) {
        case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: case ERROR_NO_SYSTEM_RESOURCES:
        case ERROR_BUSY: case ERROR_RETRY: case ERROR_SHARING_VIOLATION: case ERROR_ACCESS_DENIED:
        case ERROR_INTERNAL_ERROR:
            return true;
        default:
            return false;
    }
}

// The exit code once the process has ended within timeoutMs; otherwise it is
// ended by force and the test fails, rather than waiting for ever.
int WaitForExit(HANDLE process, const std::string& program, DWORD timeoutMs) {
    if (::WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) {
        ::TerminateProcess(process, 255);
        ::WaitForSingleObject(process, 5000);
        throw std::runtime_error(program + " did not end within " + std::to_string(timeoutMs / 1000) + " s");
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}
#else
std::string SystemError(const std::string& what, int code) {
    return what + ": error " + std::to_string(code) + " (" + std::strerror(code) + ")";
}
#endif

// Long enough for a loaded machine running the slowest program under Wine.
constexpr int kProcessSeconds = 300;

}  // namespace

#ifdef _WIN32
void StartWithRetry(const std::string& program, const std::function<bool()>& start) {
    // Makes up to 20 tries 250 ms apart, about five seconds; start must leave its failure in
    // GetLastError.
    for (int attempt = 1;; ++attempt) {
        if (start()) return;
        const DWORD code = ::GetLastError();
        if (!Transient(code) || attempt == 20) throw std::runtime_error(SystemError("cannot start " + program, code));
        ::Sleep(250);
    }
}
#endif

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, ErrorStream errorStream)
    : outFile_(OutputFile("out")), errFile_(OutputFile("err")) {
#ifdef _WIN32
    if (errorStream != ErrorStream::File) throw std::logic_error("no terminal for Windows programs");
    // Overrides are set in the test program's own environment, which the child inherits because no
    // environment block is passed; they stay set afterwards.
    for (const std::string& entry : env) {
        const std::size_t eq = entry.find('=');
        ::SetEnvironmentVariableA(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str());
    }
    std::string commandLine = Quoted(program);
    for (const std::string& arg : args) commandLine += " " + Quoted(arg);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = InheritableFile("NUL", false);
    si.hStdOutput = InheritableFile(outFile_, true);
    si.hStdError = InheritableFile(errFile_, true);
    PROCESS_INFORMATION pi{};
    // Closes the three handles on every way out, including the throw from StartWithRetry; the
    // child has its own inherited copies.
    struct Handles {
        STARTUPINFOA& si;
        ~Handles() { ::CloseHandle(si.hStdInput), ::CloseHandle(si.hStdOutput), ::CloseHandle(si.hStdError); }
    } closeHandles{si};
    StartWithRetry(program, [&] {
        // CREATE_NEW_CONSOLE gives the child a console of its own, which Interrupt attaches to.
        return ::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                                nullptr, &si, &pi) != FALSE;
    });
    ::CloseHandle(pi.hThread);
    program_ = program;
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
#else
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : env)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // envp and argv point into environment, args and program, which all outlive the spawn.
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (std::string& entry : environment) envp.push_back(&entry[0]);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    envp.push_back(nullptr), argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errorStream == ErrorStream::Terminal) {
        // O_CLOEXEC keeps the master side out of the child, and non-blocking mode lets
        // ReadTerminal drain the terminal without hanging.
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        ::fcntl(terminal_, F_SETFL, O_NONBLOCK);
        posix_spawn_file_actions_addopen(&actions, 2, ::ptsname(terminal_), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid;
    int rc;
    for (int attempt = 1;; ++attempt) {  // EAGAIN: the machine is out of processes for a moment
        rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        // After 20 tries, or on any other error, the loop stops, and a nonzero rc throws.
        if (rc != EAGAIN || attempt == 20) break;
        ::usleep(250 * 1000);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(SystemError("cannot start " + program, rc));
    pid_ = pid;
    program_ = program;
#endif
}

Process::~Process() {
    // A process already reaped has nothing to kill; otherwise it is killed and reaped so no stuck
    // program or zombie outlives the test.
    if (done_) return;
#ifdef _WIN32
    ::TerminateProcess(process_, 255);
    ::WaitForSingleObject(process_, 10000);
    ::CloseHandle(process_);
#else
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    if (terminal_ >= 0) ::close(terminal_);
#endif
    std::error_code ec;
    std::filesystem::remove(outFile_, ec), std::filesystem::remove(errFile_, ec);
}

bool Process::Running() {
    if (done_) return false;
#ifdef _WIN32
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) return true;
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    exitCode_ = static_cast<int>(code);
    done_ = true;
    return false;
#else
    int status;
    // Anything but the child's pid, such as 0 while it runs, counts as still running.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    done_ = true;
    // A death by signal is reported as 128 plus the signal number, so SIGKILL gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
#endif
}

bool Process::Ends(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        // A timeout returns false and leaves the process running.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Process::Kill() {
    // Does not wait; Running or Wait collects the exit code later.
    if (done_) return;
#ifdef _WIN32
    ::TerminateProcess(process_, 9);
#else
    ::kill(pid_, SIGKILL);
#endif
}

#ifdef _WIN32
static BOOL WINAPI SwallowConsoleEvent(DWORD) { return TRUE; }

// A console event can be sent only from inside the console: join the program's
// for a moment and press Ctrl+C there. The test program swallows the event with a
// handler of its own; the ignore flag would be inherited by later programs.
void Process::Interrupt() {
    ::SetConsoleCtrlHandler(SwallowConsoleEvent, TRUE);
    ::FreeConsole();
    if (!::AttachConsole(pid_)) throw std::runtime_error("cannot attach to the program's console");
    // Group 0 means every process attached to that console.
    const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
    if (!sent) throw std::runtime_error("cannot send Ctrl+C");
}
#else
// Only sends the signal; Running or Wait collects the exit status.
void Process::Interrupt() { ::kill(pid_, SIGINT); }

void Process::Hangup() { ::kill(pid_, SIGHUP); }

// Takes what the terminal holds, so the program never blocks on a full one.
void Process::ReadTerminal(int waitMs) {
    pollfd fd{terminal_, POLLIN, 0};
    // Waits up to waitMs for data, then reads until a read comes back empty or fails, which the
    // non-blocking terminal does once it is drained.
    if (::poll(&fd, 1, waitMs) <= 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal_, buffer, sizeof buffer)) > 0;)
        shown_.append(buffer, static_cast<std::size_t>(n));
}
#endif

ProcessResult Process::Wait() {
    if (!done_) {
#ifdef _WIN32
        exitCode_ = WaitForExit(process_, program_, kProcessSeconds * 1000);
        ::CloseHandle(process_);
#else
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kProcessSeconds);
        // While the child runs, the terminal is read every 50 ms, so a child writing a lot to
        // standard error keeps moving. Past the deadline, the throw leaves done_ false and the
        // destructor kills the child.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error(program_ + " did not end within " + std::to_string(kProcessSeconds) + " s");
            if (terminal_ >= 0) ReadTerminal(50);
            else ::usleep(2000);
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
        done_ = true;
    }
#ifndef _WIN32
    // With a terminal, standard error was never a file, so its text comes from shown_ and errFile_
    // is not read.
    if (terminal_ >= 0) {
        ReadTerminal(0);
        ::close(terminal_);
        terminal_ = -1;
        return {exitCode_, TakeFile(outFile_), shown_};
    }
#endif
    return {exitCode_, TakeFile(outFile_), TakeFile(errFile_)};
}

ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, ErrorStream errorStream) {
    // Wait reaps the temporary Process, so its destructor returns at once.
    return Process(program, args, env, errorStream).Wait();
}

#ifdef _WIN32
WindowedProcess::WindowedProcess(const std::string& program, const std::string& commandLine) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The UTF-8 command line is turned into wide text, so names in any script reach the program.
    std::wstring line = std::filesystem::u8path(commandLine).native();
    StartWithRetry(program, [&] {
        return ::CreateProcessW(std::filesystem::u8path(program).c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &si, &pi) != FALSE;
    });
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
}

WindowedProcess::~WindowedProcess() {
    // Wait(0) ends a program still running by force before its handle is closed.
    Wait(0);
    ::CloseHandle(process_);
}

int WindowedProcess::Wait(int timeoutMs) {
    if (::WaitForSingleObject(process_, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        ::TerminateProcess(process_, 255);
        ::WaitForSingleObject(process_, 5000);
        // -1 marks a program that did not end in time and was terminated.
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}
#endif

std::string ProgramBeside(const std::string& name) {
#ifdef _WIN32
    char self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string path(self, n);
    return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
#else
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
#endif
}

#ifndef _WIN32
int RunInChild(const std::function<int()>& call, int seconds) {
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        const int result = call();
        // The child reports through the pipe and ends with _exit, skipping the exit handlers and
        // destructors it copied from the test program.
        ssize_t written = ::write(channel[1], &result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(channel[1]);
    int result = kNoResult;
    pollfd ready{channel[0], POLLIN, 0};
    // poll also wakes when the child closes the pipe without writing. That read returns 0 bytes,
    // so the result stays kNoResult, just as when nothing comes within seconds.
    if (::poll(&ready, 1, seconds * 1000) == 1 && ::read(channel[0], &result, sizeof result) != sizeof result)
        result = kNoResult;
    ::close(channel[0]);
    ::kill(child, SIGKILL);  // gone already, or stuck
    ::waitpid(child, nullptr, 0);
    return result;
}
#endif

}  // namespace fixtures

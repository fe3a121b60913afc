#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/faults.h"
#include "platform/scope_exit.h"
#include "platform/fs.h"
#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// The mutex every Songcrate writer of path takes first: named after the full path,
// letter case ignored, as a hash, since mutex names hold no backslash and are
// shorter than paths may be. Null when another writer holds it.
HANDLE TakeWriterMutex(const std::wstring& path) {
    std::wstring full(32768, L'\0');
    const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(n > 0 && n < full.size() ? n : 0);
    if (full.empty()) full = path;
    ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : full) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    wchar_t name[64];
    ::wsprintfW(name, L"Local\\SongcrateWriter-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                static_cast<unsigned long>(hash & 0xFFFFFFFF));
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (!mutex) return nullptr;
    const DWORD wait = ::WaitForSingleObject(mutex, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return mutex;
    ::CloseHandle(mutex);
    return nullptr;
}

// CopyTo's buffer: a large block comes from the system on every allocation, and
// the first touch of its pages and its release cost more than the copy (Wine's
// heap, a process with several threads). So one buffer is lent from copy to copy;
// it belongs to the process, not to a File, since a host may keep many archives
// open. A copy that finds it lent out takes one of its own.
constexpr std::size_t kCopyBufferSize = 1 << 20;
std::atomic<char*> spareCopyBuffer{nullptr};

struct SpareCopyBuffer {
    SpareCopyBuffer() : data(spareCopyBuffer.exchange(nullptr)) {
        if (!data) data = new char[kCopyBufferSize];
    }
    ~SpareCopyBuffer() {
        char* none = nullptr;
        if (!spareCopyBuffer.compare_exchange_strong(none, data)) delete[] data;
    }
    SpareCopyBuffer(const SpareCopyBuffer&) = delete;
    SpareCopyBuffer& operator=(const SpareCopyBuffer&) = delete;
    char* data;
};

// The spare goes when the module unloads: a plug-in is loaded and freed by its host.
const struct SpareCopyBufferRelease {
    ~SpareCopyBufferRelease() { delete[] spareCopyBuffer.exchange(nullptr); }
} spareCopyBufferRelease;

void GiveBack(void*& mutex) {
    if (!mutex) return;
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    mutex = nullptr;
}

}  // namespace

File::File(const std::string& path, Mode mode) : path_(path) {
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING, share = 0;
    if (mode == Mode::Read) share = FILE_SHARE_READ;  // other readers welcome, writers not
    if (mode == Mode::Create) access |= GENERIC_WRITE, disposition = CREATE_ALWAYS;
    if (mode == Mode::Reserved) access |= GENERIC_WRITE, disposition = TRUNCATE_EXISTING;
    if (mode == Mode::CreateNew) access |= GENERIC_WRITE, disposition = CREATE_NEW;
    const bool reading = mode == Mode::Read || mode == Mode::ReadExclusive;
    const FileErrorKind kind = reading ? FileErrorKind::Open : FileErrorKind::Create;
    if (LeadsElsewhere(path))
        throw FileError(kind, path, "Cannot open file \"" + path + "\". Windows drops a dot or a blank at the end of a "
                                    "name, so it would open another file.");
    const std::wstring wide = WideText(path);
    if (FaultInjected(reading ? FsCall::Open : FsCall::Create, path))
        throw FileError(kind, path, "Cannot open file \"" + path + "\". " +
                                        LastErrorText(reading ? ERROR_IO_DEVICE : ERROR_DISK_FULL));
    if (mode == Mode::ReadExclusive) {
        writerMutex_ = TakeWriterMutex(wide);
        if (!writerMutex_)
            throw FileError(kind, path, "Cannot open file \"" + path + "\". " + kFileInUse);
    }
    HANDLE h = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = ::GetLastError();
        GiveBack(writerMutex_);
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
            throw NameTakenError(kind, path, "Cannot open file \"" + path + "\". " + LastErrorText(err));
        throw FileError(kind, path,
                        "Cannot open file \"" + path + "\". " +
                            (err == ERROR_SHARING_VIOLATION ? std::string(kFileInUse) : LastErrorText(err)));
    }
    // Devices and pipes ("CON", "\\.\pipe\...") would block or never end.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        GiveBack(writerMutex_);
        throw FileError(kind, path, "Cannot open file \"" + path + "\". It is not a regular file.");
    }
    handle_ = h;
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : path_(std::move(other.path_)),
      position_(other.position_),
      handle_(std::exchange(other.handle_, nullptr)),
      writerMutex_(std::exchange(other.writerMutex_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        position_ = other.position_;
        handle_ = std::exchange(other.handle_, nullptr);
        writerMutex_ = std::exchange(other.writerMutex_, nullptr);
    }
    return *this;
}

bool File::IsOpen() const { return handle_ != nullptr; }

namespace {

OVERLAPPED At(std::int64_t position) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    return ov;
}

}  // namespace

std::size_t File::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        OVERLAPPED ov = At(position_);
        const bool fault = FaultInjected(FsCall::Read, path_);
        if (fault || !::ReadFile(handle_, out + done, want, &got, &ov)) {
            DWORD err = fault ? ERROR_IO_DEVICE : ::GetLastError();
            if (err == ERROR_HANDLE_EOF) break;
            throw FileError(FileErrorKind::Read, path_, "Read error on \"" + path_ + "\". " + LastErrorText(err));
        }
        if (got == 0) break;
        done += got;
        position_ += got;
    }
    return done;
}

void File::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD put = 0;
        OVERLAPPED ov = At(position_);
        const bool fault = FaultInjected(FsCall::Write, path_);
        if (fault || !::WriteFile(handle_, in, want, &put, &ov) || put == 0) {
            DWORD err = fault ? ERROR_DISK_FULL : ::GetLastError();
            throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + LastErrorText(err));
        }
        in += put;
        count -= put;
        position_ += put;
    }
}

std::int64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size))
        throw FileError(FileErrorKind::Read, path_,
                        "Cannot read the size of \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    return size.QuadPart;
}

std::int32_t File::HostFileTime() const {
    // The DOS format spans 1980 to 2107: a time outside takes the nearest end.
    constexpr std::uint32_t kEarliest = 0x00210000;  // 1 January 1980, 00:00:00
    constexpr std::uint32_t kLatest = 0xFF9FBF7D;    // 31 December 2107, 23:59:58
    FILETIME written{}, local{};
    SYSTEMTIME parts{};
    if (!::GetFileTime(handle_, nullptr, nullptr, &written) || !::FileTimeToLocalFileTime(&written, &local) ||
        !::FileTimeToSystemTime(&local, &parts))
        throw FileError(FileErrorKind::Read, path_,
                        "Cannot read the time of \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    if (parts.wYear < 1980) return static_cast<std::int32_t>(kEarliest);
    WORD date = 0, time = 0;
    if (parts.wYear > 2107 || !::FileTimeToDosDateTime(&local, &date, &time)) return static_cast<std::int32_t>(kLatest);
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(date) << 16) | time);
}

void File::Flush() {
    if (FaultInjected(FsCall::Flush, path_))
        throw FileError(FileErrorKind::Write, path_,
                        "Write error on \"" + path_ + "\". " + LastErrorText(ERROR_IO_DEVICE));
    if (!::FlushFileBuffers(handle_))
        throw FileError(FileErrorKind::Write, path_,
                        "Write error on \"" + path_ + "\". " + LastErrorText(::GetLastError()));
}

void File::Truncate(std::int64_t size) {
    LARGE_INTEGER to{};
    to.QuadPart = size;
    if (FaultInjected(FsCall::Truncate, path_))
        throw FileError(FileErrorKind::Write, path_,
                        "Write error on \"" + path_ + "\". " + LastErrorText(ERROR_IO_DEVICE));
    if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_))
        throw FileError(FileErrorKind::Write, path_,
                        "Write error on \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    position_ = size;
}

// Windows has no way to start a write-back without waiting for it.
void File::StartWriteBack() {}

void File::Close() {
    if (handle_) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    GiveBack(writerMutex_);
}

void File::ReplaceWith(File& replacement, const std::string& target) {
    // Windows moves no file over an open one, nor one that is open: both handles
    // go first, the writer mutex stays until the name is taken.
    replacement.Close();
    if (handle_) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    const ScopeExit giveBack([&] { GiveBack(writerMutex_); });
    ReplaceFileAtomically(replacement.path_, target);
}

// Windows makes no file without a name: extractions write a named one.
File File::Unnamed(const std::string&) { return File(); }

bool File::Link(const std::string& path) {
    throw FileError(FileErrorKind::Create, path, "Cannot create file \"" + path + "\": Windows names no unnamed file.");
}

void File::TakeOwnerAndModeOf(const std::string&) {}

std::int64_t File::CopyTo(File& dest, std::int64_t count) {
    if (count <= 0) return 0;
    const SpareCopyBuffer buffer;
    std::int64_t moved = 0;
    while (moved < count) {
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count - moved, kCopyBufferSize));
        std::size_t got = Read(buffer.data, want);
        dest.Write(buffer.data, got);
        moved += static_cast<std::int64_t>(got);
        if (got < want) break;
    }
    return moved;
}

}  // namespace platform

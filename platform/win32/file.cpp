#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/win32/error_text.h"
#include "platform/win32/wide.h"

namespace platform {

FileError::FileError(FileErrorKind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(reason), kind_(kind), path_(path) {}

File::File(const std::string& path, Mode mode) : path_(path) {
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING, share = 0;
    if (mode == Mode::Read) share = FILE_SHARE_READ;  // other readers welcome, writers not
    if (mode == Mode::Create) access |= GENERIC_WRITE, disposition = CREATE_ALWAYS;
    if (mode == Mode::CreateNew) access |= GENERIC_WRITE, disposition = CREATE_NEW;
    const FileErrorKind kind = mode == Mode::Read || mode == Mode::ReadExclusive ? FileErrorKind::Open
                                                                                 : FileErrorKind::Create;
    HANDLE h = ::CreateFileW(WideText(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = ::GetLastError();
        throw FileError(kind, path, "Cannot open file \"" + path + "\". " + LastErrorText(err));
    }
    // Devices and pipes ("CON", "\\.\pipe\...") would block or never end.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        throw FileError(kind, path, "Cannot open file \"" + path + "\". It is not a regular file.");
    }
    handle_ = h;
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), position_(other.position_), handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        position_ = other.position_;
        handle_ = std::exchange(other.handle_, nullptr);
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
        if (!::ReadFile(handle_, out + done, want, &got, &ov)) {
            DWORD err = ::GetLastError();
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
        if (!::WriteFile(handle_, in, want, &put, &ov) || put == 0) {
            DWORD err = ::GetLastError();
            throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + LastErrorText(err));
        }
        in += put;
        count -= put;
        position_ += put;
    }
}

void File::Seek(std::int64_t position) {
    if (position < 0)
        throw FileError(FileErrorKind::Seek, path_, "Seek error on \"" + path_ + "\": negative position");
    position_ = position;
}

std::int64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size))
        throw FileError(FileErrorKind::Read, path_, "Cannot read the size of \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    return size.QuadPart;
}

std::int32_t File::HostFileTime() const {
    FILETIME written{}, local{};
    WORD date = 0, time = 0;
    if (!::GetFileTime(handle_, nullptr, nullptr, &written) || !::FileTimeToLocalFileTime(&written, &local) ||
        !::FileTimeToDosDateTime(&local, &date, &time))
        throw FileError(FileErrorKind::Read, path_, "Cannot read the time of \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(date) << 16) | time);
}

void File::Flush() {
    if (!::FlushFileBuffers(handle_))
        throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + LastErrorText(::GetLastError()));
}

void File::Truncate(std::int64_t size) {
    LARGE_INTEGER to{};
    to.QuadPart = size;
    if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_))
        throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + LastErrorText(::GetLastError()));
    position_ = size;
}

// Windows has no way to start a write-back without waiting for it.
void File::StartWriteBack() {}

void File::Close() {
    if (handle_) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
}

void File::TakeOwnerAndModeOf(const std::string&) {}

std::int64_t File::CopyTo(File& dest, std::int64_t count) {
    // Uninitialised and no larger than the copy: callers move a block at a time.
    const std::size_t size = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 1, 1 << 20));
    std::unique_ptr<char[]> buffer(new char[size]);
    std::int64_t moved = 0;
    while (moved < count) {
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count - moved, size));
        std::size_t got = Read(buffer.get(), want);
        dest.Write(buffer.get(), got);
        moved += static_cast<std::int64_t>(got);
        if (got < want) break;
    }
    return moved;
}

}  // namespace platform

#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <utility>

namespace platform {

FileError::FileError(FileErrorKind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(reason), kind_(kind), path_(path) {}

namespace {

std::string SystemText(int err) { return std::strerror(err); }

constexpr std::int64_t kPageSize = 4096;

// A quarter MiB keeps both copies inside the processor's cache; one buffer per
// thread, so a block copy costs no allocation.
std::int64_t CopyThroughBuffer(File& from, File& to, std::int64_t count) {
    constexpr std::size_t kBufferSize = 256 * 1024;
    thread_local const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    std::int64_t moved = 0;
    while (moved < count) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count - moved, kBufferSize));
        const std::size_t got = from.Read(buffer.get(), want);
        to.Write(buffer.get(), got);
        moved += static_cast<std::int64_t>(got);
        if (got < want) break;
    }
    return moved;
}

}  // namespace

File::File(const std::string& path, Mode mode) : path_(path) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::Create: flags |= O_RDWR | O_CREAT; break;
        case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const FileErrorKind kind = mode == Mode::Read ? FileErrorKind::Open : FileErrorKind::Create;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        throw FileError(kind, path, "Cannot open file \"" + path + "\". " + SystemText(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(kind, path, "Cannot open file \"" + path + "\". " + SystemText(EISDIR));
    }
    // A flock lock belongs to the open file description, as a Windows handle opened
    // without sharing does; taking it before truncating keeps a held file intact.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        throw FileError(kind, path,
                        "Cannot open file \"" + path + "\". " +
                            (err == EWOULDBLOCK ? "The file is in use by another process." : SystemText(err)));
    }
    // Only a file with content is cut: ext4 takes a cut to 0 as a sign of a file
    // being replaced and flushes it at close, which would stall every new file.
    if (mode == Mode::Create && (::fstat(fd, &st) != 0 || st.st_size > 0) && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        throw FileError(kind, path, "Cannot create file \"" + path + "\". " + SystemText(err));
    }
    fd_ = fd;
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : path_(std::move(other.path_)),
      position_(other.position_),
      fd_(std::exchange(other.fd_, -1)),
      writeBackFrom_(other.writeBackFrom_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        position_ = other.position_;
        writeBackFrom_ = other.writeBackFrom_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool File::IsOpen() const { return fd_ >= 0; }

std::size_t File::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, out + done, count - done, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorKind::Read, path_, "Read error on \"" + path_ + "\". " + SystemText(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
    return done;
}

void File::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pwrite(fd_, in, count, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + SystemText(errno));
        }
        in += n;
        count -= static_cast<std::size_t>(n);
        position_ += n;
    }
}

void File::Seek(std::int64_t position) {
    if (position < 0)
        throw FileError(FileErrorKind::Seek, path_, "Seek error on \"" + path_ + "\": negative position");
    position_ = position;
}

std::int64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw FileError(FileErrorKind::Read, path_, "Cannot read the size of \"" + path_ + "\". " + SystemText(errno));
    return st.st_size;
}

void File::Flush() {
    if (::fsync(fd_) != 0)
        throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + SystemText(errno));
}

void File::Truncate(std::int64_t size) {
    if (::ftruncate(fd_, size) != 0)
        throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + SystemText(errno));
    position_ = size;
}

void File::StartWriteBack() {
#ifdef __linux__
    constexpr std::int64_t kGathered = 8 << 20;
    if (position_ - writeBackFrom_ < kGathered) return;
    // Errors show at the Flush that follows.
    ::sync_file_range(fd_, writeBackFrom_, position_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = position_;
#endif
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the description releases its lock
        fd_ = -1;
    }
}

std::int64_t File::CopyTo(File& dest, std::int64_t count) {
    // The kernel's copy pays where it can move or share whole pages: both files at
    // the same place within a page. Elsewhere it copies piece by piece, slower than
    // a read and a write through our own buffer.
    if ((position_ - dest.position_) % kPageSize != 0) return CopyThroughBuffer(*this, dest, count);
    std::int64_t moved = 0;
    while (moved < count) {
        loff_t in = position_, out = dest.position_;
        ssize_t n = ::copy_file_range(fd_, &in, dest.fd_, &out, static_cast<std::size_t>(count - moved), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) break;  // end of this file
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)
                throw FileError(FileErrorKind::Write, dest.path_,
                                "Write error on \"" + dest.path_ + "\". " + SystemText(errno));
            // The kernel cannot copy between these files: move the bytes ourselves.
            return moved + CopyThroughBuffer(*this, dest, count - moved);
        }
        position_ += n;
        dest.position_ += n;
        moved += n;
    }
    return moved;
}

}  // namespace platform

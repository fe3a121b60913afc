#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <utility>

#include "platform/faults.h"
#include "platform/fs.h"
#include "platform/posix/folder_of.h"

namespace platform {

namespace {

std::string SystemText(int err) { return std::strerror(err); }

constexpr std::int64_t kPageSize = 4096;

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which ends the
// process unless handled. A library must end no host, nor take over its
// handlers: blocked in the writing thread for the one call, the signal stays
// pending and the call fails with EFBIG, a write error like any other; the
// signal it left is taken back before the thread's mask is restored.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &set_, &previous_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGXFSZ) == 1;
    }
    ~FileSizeSignalHeld() {
        if (sigismember(&previous_, SIGXFSZ) != 1 && !wasPending_) {
            sigset_t pending;
            const timespec noWait{0, 0};
            if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1)
                ::sigtimedwait(&set_, nullptr, &noWait);
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t set_, previous_;
    bool wasPending_ = false;
};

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

namespace {

// The lock that keeps other Songcrate openers out; false when another holds one.
// A file system that cannot lock (EOPNOTSUPP, ENOLCK, or EBADF for an exclusive
// lock on a read-only NFS file) leaves the file unlocked rather than unreadable.
bool LockFor(int fd, File::Mode mode) {
    const int how = mode == File::Mode::Read ? LOCK_SH : LOCK_EX;
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

}  // namespace

File::File(const std::string& path, Mode mode) : path_(path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; regular files ignore it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case Mode::Read:
        case Mode::ReadExclusive: flags |= O_RDONLY; break;
        case Mode::Create: flags |= O_RDWR | O_CREAT; break;
        case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        case Mode::Reserved: flags |= O_RDWR | O_NOFOLLOW; break;
    }
    const bool reading = mode == Mode::Read || mode == Mode::ReadExclusive;
    const FileErrorKind kind = reading ? FileErrorKind::Open : FileErrorKind::Create;
    const auto fail = [&](int fd, const std::string& reason) {
        if (fd >= 0) ::close(fd);
        throw FileError(kind, path, "Cannot open file \"" + path + "\". " + reason);
    };
    if (FaultInjected(reading ? FsCall::Open : FsCall::Create, path)) fail(-1, SystemText(reading ? EIO : ENOSPC));
    // A writer that gets the lock only after another one replaced the file holds
    // the old file, no longer the one the path names: it opens again.
    for (int attempt = 0;; ++attempt) {
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0 && errno == EEXIST)
            throw NameTakenError(kind, path, "Cannot open file \"" + path + "\". " + SystemText(EEXIST));
        if (fd < 0) fail(fd, SystemText(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0) fail(fd, SystemText(errno));
        if (S_ISDIR(st.st_mode)) fail(fd, SystemText(EISDIR));
        if (!S_ISREG(st.st_mode)) fail(fd, "It is not a regular file.");
        if (mode == Mode::Reserved && (st.st_nlink != 1 || st.st_uid != ::geteuid()))
            fail(fd, "It is no longer the file made for it.");
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // A flock lock belongs to the open file description, as a Windows handle's
        // share mode does; taking it before truncating keeps a held file intact.
        if (!LockFor(fd, mode)) fail(fd, kFileInUse);
        if (mode == Mode::ReadExclusive) {
            const FileStamp now = StampOf(path);
            if (now.volume != static_cast<std::uint64_t>(st.st_dev) ||
                now.id != static_cast<std::uint64_t>(st.st_ino)) {
                if (attempt >= 10) fail(fd, kFileInUse);
                ::close(fd);
                continue;
            }
        }
        // Only a file with content is cut: ext4 takes a cut to 0 as a sign of a file
        // being replaced and flushes it at close, which would stall every new file.
        if ((mode == Mode::Create || mode == Mode::Reserved) && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
            int err = errno;
            ::close(fd);
            throw FileError(kind, path, "Cannot create file \"" + path + "\". " + SystemText(err));
        }
        fd_ = fd;
        return;
    }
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
    const bool fault = FaultInjected(FsCall::Read, path_);
    while (done < count) {
        ssize_t n = fault ? (errno = EIO, -1) : ::pread(fd_, out + done, count - done, position_);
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
    const bool fault = FaultInjected(FsCall::Write, path_);
    const FileSizeSignalHeld held;
    while (count > 0) {
        ssize_t n = fault ? (errno = ENOSPC, -1) : ::pwrite(fd_, in, count, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + SystemText(errno));
        }
        in += n;
        count -= static_cast<std::size_t>(n);
        position_ += n;
    }
}

std::int64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw FileError(FileErrorKind::Read, path_, "Cannot read the size of \"" + path_ + "\". " + SystemText(errno));
    return st.st_size;
}

std::int32_t File::HostFileTime() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw FileError(FileErrorKind::Read, path_, "Cannot read the time of \"" + path_ + "\". " + SystemText(errno));
    return static_cast<std::int32_t>(st.st_mtime);
}

void File::Flush() {
    if (FaultInjected(FsCall::Flush, path_) ? (errno = EIO, true) : ::fsync(fd_) != 0)
        throw FileError(FileErrorKind::Write, path_, "Write error on \"" + path_ + "\". " + SystemText(errno));
}

void File::Truncate(std::int64_t size) {
    const FileSizeSignalHeld held;
    if (FaultInjected(FsCall::Truncate, path_) ? (errno = EIO, true) : ::ftruncate(fd_, size) != 0)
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

// Linux names an open file through /proc: where /proc is missing (a bare
// chroot), a file without a name could never get one.
File File::Unnamed(const std::string& dest) {
    File file;
#ifdef O_TMPFILE
    static const bool namable = ::access("/proc/self/fd", X_OK) == 0;
    if (!namable || FaultInjected(FsCall::Create, dest)) return file;
    const int fd = ::open(FolderOf(dest).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return file;
    file.path_ = dest;
    file.fd_ = fd;
#endif
    return file;
}

bool File::Link(const std::string& path) {
    const auto fail = [&](int err) {
        throw FileError(FileErrorKind::Create, path, "Cannot create file \"" + path + "\". " + SystemText(err));
    };
    if (FaultInjected(FsCall::Rename, path)) fail(EIO);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return false;
        fail(errno);
    }
    path_ = path;
    return true;
}

void File::TakeOwnerAndModeOf(const std::string& original) {
    struct stat st {};
    if (::stat(original.c_str(), &st) != 0) return;
    // Owner first: a change of owner clears the set-id bits that the mode then restores.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not ours to give away: the file stays ours, with the original's permission bits.
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0)
        throw FileError(FileErrorKind::Write, path_,
                        "Cannot set the permissions of \"" + path_ + "\". " + SystemText(errno));
}

void File::ReplaceWith(File& replacement, const std::string& target) {
    // Both stay open, and this one locked, until the new name is on the disk.
    ReplaceFileAtomically(replacement.path_, target);
    // The rename itself lives in the folder: sync it so a crash cannot undo it.
    SyncFolderOf(target);
    replacement.Close();
    Close();
}

std::int64_t File::CopyTo(File& dest, std::int64_t count) {
    // The kernel's copy pays where it can move or share whole pages: both files at
    // the same place within a page. Elsewhere it copies piece by piece, slower than
    // a read and a write through our own buffer.
    if ((position_ - dest.position_) % kPageSize != 0) return CopyThroughBuffer(*this, dest, count);
    std::int64_t moved = 0;
    const FileSizeSignalHeld held;
    while (moved < count) {
        loff_t in = position_, out = dest.position_;
        ssize_t n = FaultInjected(FsCall::Write, dest.path_)
                        ? (errno = ENOSPC, -1)
                        : ::copy_file_range(fd_, &in, dest.fd_, &out, static_cast<std::size_t>(count - moved), 0);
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

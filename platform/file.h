// Files opened the way Songcrate needs them: never shared with another opener.
// On Windows the share mode is 0; on POSIX every open takes an exclusive lock on
// its open file description, so a second opener inside Songcrate fails the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

enum class FileErrorKind { Open, Create, Read, Write, Seek };

class FileError : public std::runtime_error {
public:
    FileError(FileErrorKind kind, const std::string& path, const std::string& reason);
    FileErrorKind Kind() const { return kind_; }
    const std::string& Path() const { return path_; }

private:
    FileErrorKind kind_;
    std::string path_;
};

class File {
public:
    enum class Mode {
        Read,       // existing file, read-only
        Create,     // create or truncate, read-write
        CreateNew,  // create, failing when the name exists already
    };

    File() = default;
    File(const std::string& path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const;
    const std::string& Path() const { return path_; }

    // Reads up to count bytes; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes all bytes or throws FileError(Write).
    void Write(const void* buffer, std::size_t count);
    void Seek(std::int64_t position);
    std::int64_t Position() const { return position_; }
    std::int64_t Size() const;
    // Forces written data to the disk.
    void Flush();
    // Cuts the file to size bytes and moves the position there.
    void Truncate(std::int64_t size);
    // A hint for a file that will be flushed: starts writing what was written
    // since the last hint to the disk without waiting for it, once a few MiB have
    // gathered, so the copy and the disk work side by side and Flush waits for
    // the last part only. Does nothing where the system offers no such start.
    void StartWriteBack();
    void Close();

    // Moves count bytes from this file's current position to the end of dest,
    // letting the kernel copy where it can. Returns the number of bytes moved,
    // fewer only when this file ends first.
    std::int64_t CopyTo(File& dest, std::int64_t count);

private:
    std::string path_;
    std::int64_t position_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
    std::int64_t writeBackFrom_ = 0;
#endif
};

}  // namespace platform

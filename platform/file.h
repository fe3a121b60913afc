// Files opened the way Songcrate needs them: readers share the file with other
// readers and keep writers out; a writer has it to itself. On Windows that is the
// share mode; on POSIX a shared or exclusive flock on the open file description,
// so a second opener inside Songcrate is refused the same way (where the file
// system cannot lock, as some network mounts, the file is opened unlocked).
// Windows renames no file over one that is open, so a writer there also holds a
// mutex named after the file's full path, which outlasts the handle until the
// replacement has taken the name.
// Only regular files are opened: a FIFO or device named like a song would block
// the caller or never end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

enum class FileErrorKind { Open, Create, Read, Write, Seek };

// Why a file held by another opener is refused: that opener may be this very
// program (a song that is the album itself, a second operation) or another one.
inline constexpr const char* kFileInUse =
    "The file is in use: another operation, of this program or another, has it open.";

class FileError : public std::runtime_error {
public:
    FileError(FileErrorKind kind, const std::string& path, const std::string& reason);
    FileErrorKind Kind() const { return kind_; }
    const std::string& Path() const { return path_; }

private:
    FileErrorKind kind_;
    std::string path_;
};

// A CreateNew whose name is taken already: by a file, a folder, or a link even
// where it leads nowhere. Thrown at the open itself, so a name another opener
// held only for a moment is never mistaken for one that cannot be made.
class NameTakenError : public FileError {
public:
    using FileError::FileError;
};

class File {
public:
    enum class Mode {
        Read,           // existing file, read-only, shared with other readers
        ReadExclusive,  // existing file, read-only, nobody else may open it; a
                        // writer's hold, kept until ReplaceWith or Close
        Create,         // create or truncate, read-write
        CreateNew,      // create, failing (NameTakenError) when the name exists already
        Reserved,       // a file this process made with CreateNew, opened again to be
                        // written: never through a link, a second name or a file of
                        // another owner, which someone may have put in its place
    };

    File() = default;
    File(const std::string& path, Mode mode);
    // A new file in the folder of dest that has no name yet: nobody can open it
    // until Link gives it one, and one closed without a name leaves nothing
    // behind, whatever ends the process. Errors speak of dest. Returns a closed
    // File where the system or the folder's file system makes no such files
    // (Windows, FAT, network mounts), or cannot make this one now: the caller
    // then makes a named file, whose error tells why if it fails too.
    static File Unnamed(const std::string& dest);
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
    // When the file was last modified, as the packer hosts' FileTime field takes
    // it: local time in the DOS format (date in the high 16 bits) on Windows, Unix
    // time elsewhere, which is how the Linux file managers read it.
    std::int32_t HostFileTime() const;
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
    // Gives an unnamed file the name path, never in place of another file: false
    // when path exists. Throws FileError(Create) naming path when it cannot.
    bool Link(const std::string& path);
    // Gives this file the owner, group and permission bits of original, as far as
    // this process may (POSIX), so that it can take original's place without
    // showing a private file to others. Windows files take the folder's rights.
    void TakeOwnerAndModeOf(const std::string& original);

    // Puts replacement, complete and flushed, in place of this file under target
    // (the path this file was opened by, links followed) in one step, and closes
    // both. This file must be held ReadExclusive: no other writer gets at target
    // until the new file has taken its place and that place is on the disk. Throws
    // FileError(Create) naming target, leaving both files as they were.
    void ReplaceWith(File& replacement, const std::string& target);

    // Moves count bytes from this file's current position to the end of dest,
    // letting the kernel copy where it can. Returns the number of bytes moved,
    // fewer only when this file ends first.
    std::int64_t CopyTo(File& dest, std::int64_t count);

private:
    std::string path_;
    std::int64_t position_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
    void* writerMutex_ = nullptr;  // ReadExclusive: held from open until the file is replaced or closed
#else
    int fd_ = -1;
    std::int64_t writeBackFrom_ = 0;
#endif
};

}  // namespace platform

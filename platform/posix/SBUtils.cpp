/*
 * POSIX forms of two file helpers: a file's size, read with stat, and temporary names shaped like
 * the ones GetTempFileName makes.
 */
#include "platform/SBUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/fs.h"

namespace platform {

std::int64_t FileSizeOf64(const std::string& path) {
    struct stat st {};
    // A wildcard in the path gives -1, as a missing file does, so a pattern is never measured as a
    // name.
    if (path.empty() || path.find_first_of("*?") != std::string::npos || ::stat(path.c_str(), &st) != 0) return -1;
    return st.st_size;
}

// Names as GetTempFileName makes them: up to three prefix characters, a unique
// part and ".TMP".
std::string TempFileName(const std::string& prefix, std::uint32_t number) {
    const std::string start = TempFolder() + prefix.substr(0, 3);
    if (number != 0) {
        char unique[8];
        // Only the low 16 bits are kept, so 0x12345 and prefix "abcd" give "abc2345.TMP" in the
        // temporary folder; this name is returned without creating the file.
        std::snprintf(unique, sizeof unique, "%X", static_cast<unsigned>(number & 0xFFFF));
        return start + unique + ".TMP";
    }
    std::string name = start + "XXXXXX.TMP";
    // mkstemps fills in the six X's, keeps the last 4 characters (".TMP"), and creates the file so
    // that the name stays taken.
    int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        throw FileError(FileErrorKind::Create, name,
                        "Cannot create a temporary file in \"" + TempFolder() + "\". " + std::strerror(errno));
    ::close(fd);
    return name;
}

}  // namespace platform

// What both systems' files share: the error and the position, which is the
// file's own and moves only through Seek, Read and Write.
#include "platform/file.h"

namespace platform {

FileError::FileError(FileErrorKind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(reason), kind_(kind), path_(path) {}

void File::Seek(std::int64_t position) {
    if (position < 0)
        throw FileError(FileErrorKind::Seek, path_, "Seek error on \"" + path_ + "\": negative position");
    position_ = position;
}

}  // namespace platform

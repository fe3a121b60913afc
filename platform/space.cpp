/*
 * Reports a folder's space through a replaceable source, or through the system query when none is
 * set.
 */
#include <mutex>

#include "platform/fs.h"

namespace platform {

FolderSpace SystemSpaceOfFolder(const std::string& folder);

namespace {

std::mutex g_sourceMutex;
FolderSpaceSource g_source;

}  // namespace

FolderSpace SpaceOfFolder(const std::string& folder) {
    FolderSpaceSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        // Copying under the lock and calling outside it lets a source be swapped while another
        // call runs.
        source = g_source;
    }
    return source ? source(folder) : SystemSpaceOfFolder(folder);
}

FolderSpaceSource SetFolderSpaceSource(FolderSpaceSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // The previous source comes back to the caller, who can set it again later.
    std::swap(source, g_source);
    return source;
}

}  // namespace platform

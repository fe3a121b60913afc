/*
 * Gives a private temporary folder of symbolic links to files under chosen names; the destructor
 * unlinks every recorded link first, since rmdir only removes an empty folder.
 */
#include "platform/linkfolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/file.h"
#include "platform/fs.h"

namespace platform {

LinkFolder::LinkFolder() {
    // mkdtemp fills in the X characters in the string's own buffer, so pattern then holds the
    // created folder's name.
    std::string pattern = TempFolder() + "songcrate-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        throw FileError(FileErrorKind::Create, pattern,
                        "Cannot create a folder in \"" + TempFolder() + "\". " + std::strerror(errno));
    path_ = pattern;
}

LinkFolder::~LinkFolder() {
    for (const std::string& link : links_) ::unlink(link.c_str());
    ::rmdir(path_.c_str());
}

std::string LinkFolder::Link(const std::string& target, const std::string& name) {
    char resolved[PATH_MAX];
    // Linking the resolved absolute path keeps the link valid from inside the temporary folder; a
    // missing target fails here.
    if (!::realpath(target.c_str(), resolved))
        throw FileError(FileErrorKind::Open, target, "Cannot open file \"" + target + "\". " + std::strerror(errno));
    const std::string link = path_ + "/" + name;
    if (::symlink(resolved, link.c_str()) != 0)
        throw FileError(FileErrorKind::Create, link, "Cannot create \"" + link + "\". " + std::strerror(errno));
    links_.push_back(link);
    return link;
}

}  // namespace platform

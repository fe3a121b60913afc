// A scratch folder in which a file can be reached under another name. POSIX only:
// there a file name is bytes in the locale's encoding, while an archive stores the
// name the writer takes from the path in its own code page.
#pragma once

#ifndef _WIN32

#include <string>
#include <vector>

namespace platform {

class LinkFolder {
public:
    // A new, empty folder under TempFolder(); throws FileError(Create).
    LinkFolder();
    // Removes the links and the folder; the files they lead to stay.
    ~LinkFolder();
    LinkFolder(const LinkFolder&) = delete;
    LinkFolder& operator=(const LinkFolder&) = delete;

    const std::string& Path() const { return path_; }

    // The path of a new link named name that leads to target. Throws FileError:
    // Open when target does not exist, Create when the link cannot be made.
    std::string Link(const std::string& target, const std::string& name);

private:
    std::string path_;
    std::vector<std::string> links_;
};

}  // namespace platform

#endif

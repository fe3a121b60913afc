// The files a create or add packs, checked before anything is written, and the
// paths the writer reads them by: the writer stores the last part of each path
// as the song's name, so a file whose name changes in the archive's code page is
// reached through a link that carries the converted name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace platform {
class LinkFolder;
}

namespace cli {

class SongFiles {
public:
    // Throws Refusal for a missing file, a folder, a name the code page cannot
    // hold and two files of one name; FileError when a file cannot be read.
    SongFiles(const std::vector<std::string>& files, const platform::TextConverter& text);
    ~SongFiles();

    std::vector<std::string> WriterPaths() const { return writerPaths_; }
    std::int64_t TotalBytes() const { return totalBytes_; }
    // A writer's message with the link paths put back to the files the user named.
    std::string InUserTerms(std::string message) const;

private:
    std::vector<std::string> writerPaths_;
    std::vector<std::pair<std::string, std::string>> linked_;  // link, file
    std::int64_t totalBytes_ = 0;
#ifndef _WIN32
    std::unique_ptr<platform::LinkFolder> links_;
#endif
};

}  // namespace cli

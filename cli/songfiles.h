// The files a create or add packs, checked before anything is written, so that
// the user hears of every refusal in the tool's own terms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace cli {

class SongFiles {
public:
    // Throws Refusal for a missing file, a folder, a name the code page cannot
    // hold and two files of one name; FileError when a file cannot be read.
    SongFiles(const std::vector<std::string>& files, const platform::TextConverter& text);

    std::int64_t TotalBytes() const { return totalBytes_; }

private:
    std::int64_t totalBytes_ = 0;
};

}  // namespace cli

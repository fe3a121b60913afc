// What the layout promises beyond what the reader's scan checks: the songs' data
// lies inside the file, one song after the other from the end of the song
// records without gaps or overlaps, and the file ends with the last song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reader.h"

namespace cli {

struct LayoutProblem {
    std::int32_t song;  // 1-based; 0 for the file as a whole
    std::string text;   // what is wrong, with offsets and byte counts
};

std::vector<LayoutProblem> LayoutProblems(const std::vector<tunesheaf::TSong>& songs, std::int64_t fileSize);

}  // namespace cli

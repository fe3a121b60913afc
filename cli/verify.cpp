/*
 * Walks the songs in record order, tracking where the next song's data should begin. The first
 * song should start right after all the song records, and each later song where the previous one
 * ended. Each song is checked for a negative size, for data outside the file, and for a gap or
 * overlap against that expected start. A final check reports bytes after the last song.
 */
#include "cli/verify.h"

#include <algorithm>

#include "engine/format.h"

namespace cli {

std::vector<LayoutProblem> LayoutProblems(const std::vector<tunesheaf::TSong>& songs, std::int64_t fileSize) {
    std::vector<LayoutProblem> problems;
    std::int64_t expected =
        static_cast<std::int64_t>(tunesheaf::kFirstRecordOffset + tunesheaf::kRecordSize * songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const tunesheaf::TSong& song = songs[i];
        const auto number = static_cast<std::int32_t>(i + 1);
        // The end is computed in 64 bits, so a large offset plus size cannot overflow.
        const std::int64_t start = song.Offset, end = std::int64_t{song.Offset} + song.Size;
        const std::string before = i == 0 ? "the song records" : "the previous song";
        if (song.Size < 0) problems.push_back({number, "has a negative size (" + std::to_string(song.Size) + ")"});
        if (start < 0 || end > fileSize)
            problems.push_back({number, "its data (bytes " + std::to_string(start) + " to " + std::to_string(end) +
                                            ") lies outside the file of " + std::to_string(fileSize) + " bytes"});
        if (start > expected)
            problems.push_back({number, "starts at " + std::to_string(start) + ", leaving a gap of " +
                                            std::to_string(start - expected) + " bytes after " + before});
        else if (start < expected)
            problems.push_back({number, "starts at " + std::to_string(start) + ", overlapping " + before + " by " +
                                            std::to_string(expected - start) + " bytes"});
        // Go on from where this song really ends, so one fault is reported once.
        expected = std::max(end, start);
    }
    // Only surplus bytes are reported here; a file shorter than the songs' data has already shown
    // up as data outside the file.
    if (fileSize > expected)
        problems.push_back({0, std::to_string(fileSize - expected) + " bytes follow the end of the last song"});
    return problems;
}

}  // namespace cli

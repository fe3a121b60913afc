// The whole-archive check the robustness tests apply to every archive a writer
// left behind: the reader accepts it, the songs follow one another from the end
// of the records without gaps, and the file ends with the last song.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/format.h"
#include "engine/reader.h"

namespace robustness {

inline ::testing::AssertionResult WellFormedArchive(const std::string& path) {
    tunesheaf::TTunesheafExtractor reader(path);
    if (!reader.ReadArchive(false)) return ::testing::AssertionFailure() << path << " does not scan";
    std::int64_t expected =
        static_cast<std::int64_t>(tunesheaf::kFirstRecordOffset + tunesheaf::kRecordSize * reader.Songs.size());
    for (const tunesheaf::TSong& song : reader.Songs) {
        if (song.Offset != expected || song.Size < 0)
            return ::testing::AssertionFailure() << song.Name << " lies at " << song.Offset << " with " << song.Size
                                                 << " bytes; the next song should start at " << expected;
        expected += song.Size;
    }
    if (reader.ArchiveSize() != expected)
        return ::testing::AssertionFailure() << path << " has " << reader.ArchiveSize()
                                             << " bytes; its last song ends at " << expected;
    return ::testing::AssertionSuccess();
}

}  // namespace robustness

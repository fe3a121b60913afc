// What the extractor window checks before it writes songs: the space they take
// on the destination's volume, and which files they would replace. The message
// texts are the window's own; numbers carry the user's decimal separator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tunesheaf {

// The bytes a song of size bytes occupies in whole clusters; with an unknown
// cluster size (0) the bytes themselves.
std::int64_t SpaceOnDisk(std::int64_t size, std::int64_t clusterSize);

// The sum of SpaceOnDisk over the sizes, in 64 bits.
std::int64_t RequiredSpace(const std::vector<std::int32_t>& sizes, std::int64_t clusterSize);

// bytes / 1048576 with two decimals ("%.2f") and the given decimal separator.
std::string Megabytes(std::int64_t bytes, const std::string& decimalSeparator);

// The refusal shown when required exceeds available.
std::string NotEnoughSpaceText(std::int64_t required, std::int64_t available, const std::string& decimalSeparator);

// The question asked before existing files are overwritten: the names for which
// exists holds, in order, at most five, a sixth adding "... and others ..." and
// ending the scan. Empty when no name exists.
std::string OverwriteQuestion(const std::vector<std::string>& names,
                              const std::function<bool(const std::string& name)>& exists);

// A song's row caption: its name without its last extension.
std::string SongCaption(const std::string& name);

}  // namespace tunesheaf

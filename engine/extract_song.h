// Taking one song out of an archive without ever leaving half a song behind: it
// is copied into a part file beside its destination, which takes the
// destination's place only once the song is complete.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reader.h"

namespace tunesheaf {

// A new, empty file beside dest that belongs to no one else: dest + ".part", or
// dest + "~N.part" when that name is taken. Throws platform::FileError when none
// can be made.
std::string ReservePartName(const std::string& dest);

// Copies the song at index into dest. Returns false when the reader's progress
// asked to cancel; throws as ExtractCurrent does, and as CheckDestination for dest. Either way nothing is left of
// the part file and an existing dest is unchanged unless the song arrived whole.
bool ExtractSong(TTunesheafExtractor& reader, std::int32_t index, const std::string& dest);

}  // namespace tunesheaf

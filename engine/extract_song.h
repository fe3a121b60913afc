// Taking songs out of an archive without ever leaving half a song behind: each
// is written into a file nobody sees under the destination's name until the song
// is complete (a file without a name where the system makes one, else a part file
// beside the destination); a run then makes all its songs durable at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/reader.h"

namespace tunesheaf {

// Offers take the names for a temporary file beside dest, dest + ".part" first,
// then dest + "~N.part", until it takes one (take returns false for a name that
// is taken) and returns that name. A name too long to take the tail in its folder
// entry is cut short before it, so that even a song of the longest name can
// replace an older file. Throws platform::FileError when no name is
// free: a name that always exists (a device's) must not make the search endless.
std::string TakePartName(const std::string& dest, const std::function<bool(const std::string& name)>& take);

// Copies the song at index into dest. Returns false when the reader's progress
// asked to cancel; throws as ExtractCurrent does, and as CheckDestination for dest.
// Either way no temporary file is left and an existing dest is unchanged unless
// the song arrived whole. Without replace no file under dest is ever replaced,
// not even one that came there while the song was written (another run into the
// folder) or that a look cannot see (a link leading nowhere): the song throws
// platform::FileError(Create) naming dest instead.
// The song is complete under dest, but not yet sure to survive a crash: see
// TExtractionRun.
bool ExtractSong(TTunesheafExtractor& reader, std::int32_t index, const std::string& dest, bool replace = true);

// One run of extractions. Songs go in place one by one as ExtractSong puts them;
// Finish then forces all of them, and their names, to the disk in one go: a sync
// per run, not per song, which costs a run of thousands of small songs more than
// writing them. Only a run whose Finish returned is done; one that is cancelled
// calls Finish too, and one that fails has its songs synced as the error leaves
// Extract, so that the songs already in place are durable either way.
class TExtractionRun {
public:
    // Without replace the run replaces no file (see ExtractSong).
    explicit TExtractionRun(TTunesheafExtractor& reader, bool replace = true) : reader_(reader), replace_(replace) {}
    // As ExtractSong; when it throws, the songs written before are synced first.
    bool Extract(std::int32_t index, const std::string& dest);
    // Throws platform::FileError naming a song that could not be made durable.
    void Finish();
    std::size_t Written() const { return written_.size(); }

private:
    TTunesheafExtractor& reader_;
    bool replace_;
    std::vector<std::string> written_;
};

}  // namespace tunesheaf

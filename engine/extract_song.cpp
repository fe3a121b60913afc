#include "engine/extract_song.h"

#include "platform/file.h"
#include "platform/fs.h"

namespace tunesheaf {

std::string ReservePartName(const std::string& dest) {
    constexpr int kTries = 100;
    for (int i = 0;; ++i) {
        const std::string name = dest + (i == 0 ? "" : "~" + std::to_string(i)) + ".part";
        try {
            platform::File(name, platform::File::Mode::CreateNew);
            return name;
        } catch (const platform::FileError&) {
            // Only a name taken is worth another try.
            if (!platform::PathExists(name)) throw;
        }
        // A name that always exists (a device's) must not make the search endless.
        if (i >= kTries)
            throw platform::FileError(platform::FileErrorKind::Create, dest,
                                      "No name is free for a temporary file beside \"" + dest + "\".");
    }
}

bool ExtractSong(TTunesheafExtractor& reader, std::int32_t index, const std::string& dest) {
    reader.CheckDestination(dest);
    const std::string part = ReservePartName(dest);
    reader.CurrentIndex = index;
    int code;
    try {
        code = reader.ExtractCurrent(part, platform::File::Mode::Reserved);
    } catch (...) {
        platform::RemoveFile(part);
        throw;
    }
    if (code != E_SUCCESS) {
        platform::RemoveFile(part);
        return false;
    }
    try {
        platform::ReplaceFileAtomically(part, dest);
    } catch (...) {
        platform::RemoveFile(part);
        throw;
    }
    return true;
}

bool TExtractionRun::Extract(std::int32_t index, const std::string& dest) {
    if (!ExtractSong(reader_, index, dest)) return false;
    written_.push_back(dest);
    return true;
}

void TExtractionRun::Finish() { platform::SyncWrittenFiles(written_); }

}  // namespace tunesheaf

#include "engine/extract_song.h"

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/scope_exit.h"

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
    // Cancelled or failed, nothing is left of the part file.
    platform::ScopeExit removePart([&] { platform::RemoveFile(part); });
    reader.CurrentIndex = index;
    if (reader.ExtractCurrent(part, platform::File::Mode::Reserved) != E_SUCCESS) return false;
    platform::ReplaceFileAtomically(part, dest);
    removePart.Dismiss();
    return true;
}

bool TExtractionRun::Extract(std::int32_t index, const std::string& dest) {
    // A song that fails ends the run: the songs already in place stay there, so
    // they are made durable before the error goes on.
    platform::ScopeExit syncWritten([&] { Finish(); });
    const bool whole = ExtractSong(reader_, index, dest);
    syncWritten.Dismiss();
    if (whole) written_.push_back(dest);
    return whole;
}

void TExtractionRun::Finish() { platform::SyncWrittenFiles(written_); }

}  // namespace tunesheaf

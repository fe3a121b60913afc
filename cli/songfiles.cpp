/*
 * Checks every file given to create or add, in order, and throws at the first problem, so nothing
 * has been written when a refusal comes. It also sums the file sizes, which the progress bar uses
 * as its total. The folder and name checks come before the existence check, and the duplicate
 * check uses the name as it will be stored.
 */
#include "cli/songfiles.h"

#include <unordered_set>

#include "cli/errors.h"
#include "engine/writer.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/text.h"

namespace cli {

SongFiles::SongFiles(const std::vector<std::string>& files, const platform::TextConverter& text) {
    std::unordered_set<std::string> keys;
    for (const std::string& file : files) {
        if (platform::IsDirectory(file)) throw Refusal(file, "is a folder; only files can be packed.");
        const std::string base = platform::BaseName(file);
        // Before the file is looked for: Windows would find another under some of these names.
        tunesheaf::CheckSongName(base);
        if (!platform::PathExists(file)) throw Refusal(file, "no such file.");
        std::string stored;
        try {
            stored = text.ToArchive(base);
        } catch (const platform::CodePageError& e) {
            throw Refusal(file, std::string("the name cannot be stored in the archive: ") + e.what());
        }
        // Names are compared after upper-casing in the archive's code page, so "a.mp3" and "A.MP3"
        // count as one name and the second is refused.
        if (!keys.insert(platform::AnsiUpperCase(stored)).second)
            throw Refusal(file, "another file of the same name is packed too; an album holds one song per name.");
        // Opening each file for reading to get its size also surfaces an unreadable file as
        // FileError before any writing starts.
        totalBytes_ += platform::File(file, platform::File::Mode::Read).Size();
    }
}

}  // namespace cli

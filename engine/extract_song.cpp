#include "engine/extract_song.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/scope_exit.h"

namespace tunesheaf {

namespace {

// dest with tail added to its name, the name cut short where both would not fit
// in one folder entry or in the longest path (a song's name, or its folder, may
// take nearly all of it); never inside a UTF-8 character.
std::string WithTail(const std::string& dest, const std::string& tail) {
    const std::size_t nameStart = dest.size() - platform::BaseName(dest).size();
    const std::size_t room =
        std::min(platform::kLongestName, platform::kLongestPath - std::min(nameStart, platform::kLongestPath));
    std::size_t keep = dest.size();
    if (keep - nameStart + tail.size() > room && room > tail.size()) {
        keep = nameStart + room - tail.size();
        while (keep > nameStart && (static_cast<unsigned char>(dest[keep]) & 0xC0) == 0x80) --keep;
    }
    return dest.substr(0, keep) + tail;
}

}  // namespace

std::string TakePartName(const std::string& dest, const std::function<bool(const std::string& name)>& take) {
    constexpr int kTries = 100;
    for (int i = 0; i <= kTries; ++i) {
        const std::string name = WithTail(dest, (i == 0 ? "" : "~" + std::to_string(i)) + ".part");
        if (take(name)) return name;
    }
    throw platform::FileError(platform::FileErrorKind::Create, dest,
                              "No name is free for a temporary file beside \"" + dest + "\".");
}

namespace {

// The file a song is written into, which takes dest's name only once Publish is
// called: until then it is unnamed, or a part file that goes with this object.
class SongFile {
public:
    explicit SongFile(const std::string& dest) : dest_(dest), file_(platform::File::Unnamed(dest)) {
        if (!file_.IsOpen()) part_ = TakePartName(dest, [this](const std::string& name) { return Create(name); });
    }
    ~SongFile() {
        if (part_.empty()) return;  // an unnamed file is gone with its handle
        file_.Close();
        platform::RemoveFile(part_);
    }
    SongFile(const SongFile&) = delete;
    SongFile& operator=(const SongFile&) = delete;

    platform::File& File() { return file_; }

    // Puts the song under dest in one step: in place of any file there when
    // replace says so, else only where the name is free.
    void Publish(bool replace) {
        if (part_.empty()) {
            if (file_.Link(dest_)) return;  // the name was free
            if (!replace)
                throw platform::FileError(platform::FileErrorKind::Create, dest_,
                                          "Cannot create file \"" + dest_ + "\": a file of that name is there.");
            part_ = TakePartName(dest_, [this](const std::string& name) { return file_.Link(name); });
        }
        file_.Close();
        if (replace)
            platform::ReplaceFileAtomically(part_, dest_);
        else
            platform::RenameToNewName(part_, dest_);
        part_.clear();
    }

private:
    // Written through the handle that made it, so no file put in its place later
    // is ever written through. Only a name taken is worth another try, and one
    // that another run into this folder holds for a moment is taken too, though
    // a look a moment later may find it free.
    bool Create(const std::string& name) {
        try {
            file_ = platform::File(name, platform::File::Mode::CreateNew);
            return true;
        } catch (const platform::NameTakenError&) {
            return false;
        } catch (const platform::FileError&) {
            // A name that is there is taken, whatever reason the system gave.
            if (!platform::PathExists(name)) throw;
            return false;
        }
    }

    std::string dest_, part_;
    platform::File file_;
};

}  // namespace

bool ExtractSong(TTunesheafExtractor& reader, std::int32_t index, const std::string& dest, bool replace) {
    reader.CheckDestination(dest);
    SongFile song(dest);
    reader.CurrentIndex = index;
    if (reader.ExtractCurrentInto(song.File()) != E_SUCCESS) return false;
    song.Publish(replace);
    return true;
}

bool TExtractionRun::Extract(std::int32_t index, const std::string& dest) {
    // A song that fails ends the run: the songs already in place stay there, so
    // they are made durable before the error goes on.
    platform::ScopeExit syncWritten([&] { Finish(); });
    const bool whole = ExtractSong(reader_, index, dest, replace_);
    syncWritten.Dismiss();
    if (whole) written_.push_back(dest);
    return whole;
}

void TExtractionRun::Finish() { platform::SyncWrittenFiles(written_); }

}  // namespace tunesheaf

// Writing album archives: a new archive from song files, or an existing one rebuilt
// with songs added or removed. An existing archive is never edited in place: the
// new one is written to a temporary file that takes its place in one step.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/config_file.h"
#include "engine/progress.h"
#include "engine/results.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace tunesheaf {

class TTunesheafExtractor;

// An operation the writer refuses or cannot finish, with a message for the user
// and the result code for the host. Nothing of an existing archive has changed.
class WriterError : public std::runtime_error {
public:
    WriterError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

class TTunesheafCreator {
public:
    // Names converts the song files' names into the archive's code page; progress
    // gets every report of this writer's operation; configured is the wrapper
    // identity a tag carries when it is given the wrapper ID -1.
    explicit TTunesheafCreator(std::string archiveName, platform::TextConverter names = platform::TextConverter(),
                               ProgressSink progress = {}, WrapperIdentity configured = kUnconfiguredWrapper);

    // Files holds the song files' paths; each song is stored under its file's
    // name. Returns 0, E_BAD_ARCHIVE, E_EREAD, E_EABORTED or E_NOT_SUPPORTED (a
    // folder among the files), recording why in LastFailure; throws
    // platform::FileError on failures, and WriterError for what it refuses: two
    // files of one name, a name the code page or a Windows file name cannot hold.
    std::int32_t AddFiles(const std::vector<std::string>& Files, const std::string& Artist, const std::string& Album,
                          std::string Wrapper, std::int32_t WrapperID);
    // Names holds the names of songs to drop, as they are listed (whole, or cut
    // to the listed length; letter case ignored). Returns 0, E_BAD_ARCHIVE,
    // E_EREAD, E_EABORTED, or E_NO_FILES when no song matches (the archive is left
    // untouched); throws WriterError when a name could mean more songs than it
    // was given for.
    std::int32_t RemoveFiles(const std::vector<std::string>& Names);

    void ReportProgress(const std::string& Prefix, const std::string& Name, std::int32_t Size);
    // Why the last operation returned another code than 0.
    const Failure& LastFailure() const { return failure_; }

    std::string ArchiveName;
    bool Cancelled = false;
    std::size_t SongsRemoved = 0;  // by RemoveFiles: the songs dropped

private:
    struct Entry;  // one song of the archive being written
    // Where a song of the new archive comes from.
    struct KeptSong {
        std::size_t index;  // in the old archive
    };
    struct NewFile {
        std::string path;
    };
    using Source = std::variant<KeptSong, NewFile>;

    platform::File Stream;
    platform::TextConverter names_;
    ProgressSink progress_;
    WrapperIdentity configured_;
    Failure failure_;

    // The code for a failure, which is recorded.
    std::int32_t Fail(std::int32_t code, FailureKind kind, std::string text);
    // The name a song file is stored under; WriterError when it cannot be one.
    std::string StoredName(const std::string& path) const;
    std::int32_t Write(TTunesheafExtractor* old, const std::vector<Source>& work, const std::string& artist,
                       const std::string& album, std::string wrapper, std::int32_t wrapperId);
    std::vector<Entry> PlanEntries(TTunesheafExtractor* old, const std::vector<Source>& work);
    void CopySongData(const Entry& entry, TTunesheafExtractor* old);
    TTunesheafExtractor OpenForRewrite();
    void RefuseAmbiguousNames(const TTunesheafExtractor& old, const std::vector<std::string>& names);
    // The songs of old that stay, followed by the files added (deleting: the songs
    // of old not named).
    std::vector<Source> PlanWork(const TTunesheafExtractor& old, const std::vector<std::string>& list, bool deleting);
    // old's scan: 0, or E_BAD_ARCHIVE or E_EREAD with the reason recorded.
    std::int32_t ScanForRewrite(TTunesheafExtractor& old);
    // A new empty file beside the archive that the new archive is written to.
    std::string NewTempBeside(const std::string& archive) const;
};

// Throws WriterError naming the file when its name cannot be a song's (SongNameFault).
void CheckSongName(const std::string& fileName);

// Text the user gave (artist, album, wrapper) in the archive's code page;
// WriterError, naming what it is, when the code page cannot hold it.
std::string ArchiveText(const platform::TextConverter& names, const std::string& text, const std::string& what);

// The 1315-byte tag body; throws WriterError when the texts do not fit it.
std::string BuildTag(const std::string& Artist, const std::string& Album, std::string Wrapper,
                     std::int32_t WrapperID);

}  // namespace tunesheaf

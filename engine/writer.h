// Writing album archives: a new archive from song files, or an existing one rebuilt
// with songs added or removed. An existing archive is never edited in place: the
// new one is written to a temporary file that takes its place in one step.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/progress.h"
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
    // Names converts the song files' names into the archive's code page.
    explicit TTunesheafCreator(std::string archiveName, platform::TextConverter names = platform::TextConverter());

    // Files holds the song files' paths; each song is stored under its file's
    // name. Returns 0, E_BAD_ARCHIVE, E_EABORTED or E_NOT_SUPPORTED; throws
    // platform::FileError on failures, and WriterError for what it refuses: two
    // files of one name, a name the code page or a Windows file name cannot hold.
    // Files is rewritten into the work list when an existing archive is involved.
    std::int32_t AddFiles(std::vector<std::string>& Files, const std::string& Artist, const std::string& Album,
                          std::string Wrapper, std::int32_t WrapperID);
    // Names holds the names of songs to drop, as they are listed (letter case
    // ignored). Returns 0, E_BAD_ARCHIVE, E_EABORTED, or E_NO_FILES when no song
    // matches (the archive is left untouched).
    std::int32_t RemoveFiles(std::vector<std::string>& Names);

    void ReportProgress(const std::string& Prefix, const std::string& Name, std::int32_t Size);

    platform::File Stream;
    std::string ArchiveName;
    bool Cancelled = false;
    ProgressSink Progress;  // instead of the module's slot, when set

private:
    struct Entry;  // one song of the archive being written

    platform::TextConverter names_;
    // The name a song file is stored under; WriterError when it cannot be one.
    std::string StoredName(const std::string& path) const;
    std::int32_t Write(TTunesheafExtractor* old, const std::vector<std::string>& work, const std::string& artist,
                       const std::string& album, std::string wrapper, std::int32_t wrapperId);
    std::vector<Entry> PlanEntries(TTunesheafExtractor* old, const std::vector<std::string>& work);
    void CopySongData(const Entry& entry, TTunesheafExtractor* old);
    TTunesheafExtractor OpenForRewrite();
    std::int32_t PrepareFileList(TTunesheafExtractor& old, std::vector<std::string>& list, bool deleting);
    std::string GetTempArchiveName(const std::string& archive);
    void FinishArchive(const std::string& tempName, const std::string& archive);
};

// Text the user gave (artist, album, wrapper) in the archive's code page;
// WriterError, naming what it is, when the code page cannot hold it.
std::string ArchiveText(const platform::TextConverter& names, const std::string& text, const std::string& what);

// The 1315-byte tag body; throws WriterError when the texts do not fit it.
std::string BuildTag(const std::string& Artist, const std::string& Album, std::string Wrapper,
                     std::int32_t WrapperID);


}  // namespace tunesheaf

// Reading album archives: the scan that recognises one, its album information and
// song list, and copying single songs out of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/progress.h"
#include "engine/results.h"
#include "platform/file.h"

namespace tunesheaf {

struct TSong {
    std::int32_t Size = 0;
    std::int32_t Offset = 0;  // absolute file offset of the song's first byte
    std::string Name;         // file name without folder

    TSong(std::int32_t size, std::int32_t offset, std::string name);
    void AssignTo(TSong& dest) const { dest = *this; }
};

// Shows a reader's failure to the user; the engine itself shows nothing.
using FailureDisplay = std::function<void(const std::string& text)>;

class TTunesheafExtractor {
public:
    // Opens the archive, shared with other readers unless mode says ReadExclusive
    // (a writer about to replace it); throws platform::FileError when it cannot.
    // Progress gets every report of this reader's operations.
    explicit TTunesheafExtractor(const std::string& fileName,
                                 platform::File::Mode mode = platform::File::Mode::Read,
                                 ProgressSink progress = {});

    // True when the file is an album archive; fills the album information and Songs.
    // On failure the reason is recorded (LastFailure: not an album, or a read
    // error), and shown through the display given to ShowFailuresWith when
    // ShowErrors is set.
    bool ReadArchive(bool ShowErrors);
    void ShowFailuresWith(FailureDisplay display) { display_ = std::move(display); }
    // Where the reports of the operations from here on go.
    void SetProgress(ProgressSink progress) { progress_ = std::move(progress); }
    const Failure& LastFailure() const { return failure_; }

    // Each of these deals with the song at CurrentIndex and moves on to the next
    // one, whatever becomes of this one, so a caller that goes on after a failure
    // always gets further. Once cancelled they do nothing but move on and return
    // E_EABORTED.
    //
    // Copies the song into DestName. Returns 0 or E_EABORTED. Throws FormatError
    // when the song's data lies outside the archive (no file is created), and
    // platform::FileError when the destination cannot be created or written or
    // the archive cannot be read; a half-written destination is removed.
    std::int32_t ExtractCurrent(const std::string& DestName);
    // Copies the song into out, an empty file the caller made and disposes of,
    // whole or not: on a cancel it holds the chunks reported. Returns and throws
    // as ExtractCurrent.
    std::int32_t ExtractCurrentInto(platform::File& out);
    // Throws platform::FileError(Create) when DestName may not take a song: it
    // is the archive being read, whatever path leads there, or a name this
    // system cannot give a file (DestinationNameFault).
    void CheckDestination(const std::string& DestName) const;
    // Reads the song's data through, as an extraction would, and writes it nowhere.
    // Returns and throws as ExtractCurrent.
    std::int32_t TestCurrent();
    // Passes over the song, reporting its whole size. Returns 0 or E_EABORTED.
    std::int32_t SkipCurrent();
    // Positions the archive at the song's data, for CopyFromSong.
    void SeekToSong(std::int32_t Index);
    // Copies up to count bytes from where SeekToSong left off; returns how many.
    std::int64_t CopyFromSong(platform::File& to, std::int64_t count);
    void ReportProgress(const std::string& Name, std::int32_t Size);

    std::int64_t ArchiveSize() const { return Stream.Size(); }
    std::int32_t HostFileTime() const { return Stream.HostFileTime(); }
    // Puts replacement in the archive's place under path, in one step, while this
    // reader still keeps other writers out.
    void ReplaceArchiveWith(platform::File& replacement, const std::string& path) {
        Stream.ReplaceWith(replacement, path);
    }

    std::string FileName;
    std::string Album;
    std::string Artist;
    std::string Wrapper;
    std::int32_t WrapperID = 0;
    std::vector<TSong> Songs;
    std::int32_t CurrentIndex = 0;
    bool Cancelled = false;

private:
    platform::File Stream;
    ProgressSink progress_;
    FailureDisplay display_;
    Failure failure_;

    void Scan();
    // The song at CurrentIndex; CurrentIndex moves on past it.
    const TSong& TakeCurrent();
    // Positions Stream at the song's data; FormatError when it lies outside the file.
    std::int64_t SeekToData(const TSong& song);
    // Copies size bytes of the song from where SeekToData left Stream into out.
    void CopySong(const TSong& song, std::int64_t size, platform::File& out);
    // Reports the chunks between from and to, stopping early on a cancel; returns
    // how far it got.
    std::int64_t ReportChunks(const TSong& song, std::int64_t from, std::int64_t to);
};

// Why a file of this name cannot be made here (Windows' rules where they apply),
// or empty when it can.
std::string DestinationNameFault(const std::string& name);

// The read error of a song whose data ends before its size says.
[[noreturn]] void ThrowDataEndsEarly(const std::string& archive, const std::string& song);

}  // namespace tunesheaf

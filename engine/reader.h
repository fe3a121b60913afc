// Reading album archives: the scan that recognises one, its album information and
// song list, and copying single songs out of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packer/wcxhead.h"
#include "platform/file.h"

namespace tunesheaf {

struct TSong {
    std::int32_t Size = 0;
    std::int32_t Offset = 0;  // absolute file offset of the song's first byte
    std::string Name;         // file name without folder

    TSong(std::int32_t size, std::int32_t offset, std::string name);
    void AssignTo(TSong& dest) const { dest = *this; }
};

class TTunesheafExtractor {
public:
    // Opens the archive without sharing; throws platform::FileError when it cannot.
    explicit TTunesheafExtractor(const std::string& fileName);

    // True when the file is an album archive; fills the album information and Songs.
    // On failure the reason goes to an "Open error" message box when ShowErrors is set.
    bool ReadArchive(bool ShowErrors);

    // Copies the song at CurrentIndex into DestName and moves on to the next song.
    // Returns 0, or E_EABORTED once cancelled. Throws platform::FileError when the
    // destination cannot be created or written, or the archive ends inside the song.
    std::int32_t ExtractCurrent(const std::string& DestName);
    void SkipCurrent();
    platform::File& SeekToSong(std::int32_t Index);
    void ReportProgress(const std::string& Name, std::int32_t Size);

    platform::File Stream;
    std::string FileName;
    tHeaderData HeaderData{};
    std::string Album;
    std::string Artist;
    std::string Wrapper;
    std::int32_t WrapperID = 0;
    std::vector<TSong> Songs;
    std::int32_t CurrentIndex = 0;
    bool Cancelled = false;

private:
    void Scan();
    const TSong& Current() const;
};

}  // namespace tunesheaf

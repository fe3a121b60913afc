/*
 * Reads an album archive and copies, tests or skips its songs. Scan walks the ID3 header and
 * frames through ScanInput, a 64 KiB block buffer, filling Album, Artist, Wrapper and WrapperID
 * and requiring the TIT2 marker. It then reads the count field and the fixed-size records into
 * Songs. ReadArchive turns Scan's exceptions into a stored failure. Each Extract, Test or Skip
 * call takes the song at CurrentIndex and advances it, so callers set CurrentIndex first. Progress
 * goes to the sink chunk by chunk, and once it asks to cancel, Cancelled stays set and later calls
 * return E_EABORTED.
 */
#include "engine/reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "engine/format.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/scope_exit.h"

namespace tunesheaf {

TSong::TSong(std::int32_t size, std::int32_t offset, std::string name)
    : Size(size), Offset(offset), Name(std::move(name)) {}

namespace {

// The scan's view of the archive: reads in large blocks so that walking the tag
// byte by byte and reading thousands of records costs few system calls.
class ScanInput {
public:
    explicit ScanInput(platform::File& file) : file_(file) { file_.Seek(0); }

    // Exactly count bytes, or FormatError("Reached EOF").
    void Read(void* dest, std::size_t count) {
        auto* out = static_cast<char*>(dest);
        while (count > 0) {
            // A short file throws partway through, after some bytes have already been copied into
            // dest.
            if (pos_ == end_ && !Refill()) throw FormatError("Reached EOF");
            std::size_t n = std::min(count, end_ - pos_);
            std::memcpy(out, buffer_.get() + pos_, n);
            out += n, pos_ += n, count -= n;
        }
    }

    void Skip(std::size_t count) {
        while (count > 0) {
            if (pos_ == end_ && !Refill()) return;  // a later read reports the end
            std::size_t n = std::min(count, end_ - pos_);
            pos_ += n, count -= n;
        }
    }

    void Back(std::size_t count) { pos_ -= count; }  // only within the current block

private:
    bool Refill() {
        // Keep the last byte so that Back(1) after a one-byte read stays in the block.
        std::size_t keep = end_ > 0 ? 1 : 0;
        if (keep) buffer_[0] = buffer_[end_ - 1];
        std::size_t got = file_.Read(buffer_.get() + keep, kBlock - keep);
        pos_ = keep;
        end_ = keep + got;
        // pos_ starts after the kept byte, so Back(1) lands on it; false only when the read
        // brought no new bytes.
        return got > 0;
    }

    static constexpr std::size_t kBlock = 64 * 1024;
    platform::File& file_;
    std::unique_ptr<char[]> buffer_{new char[kBlock]};
    std::size_t pos_ = 0, end_ = 0;
};

std::uint32_t BigEndian32(const unsigned char* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// The text after the 13-byte prefix of a TALB, TPE1 or COMM frame.
std::string PrefixedText(const char* content, std::size_t size, const char* frameId) {
    // A frame shorter than the prefix, or not starting with it, rejects the whole archive rather
    // than leaving the field empty.
    if (size < kTextPrefix.size() || std::memcmp(content, kTextPrefix.data(), kTextPrefix.size()) != 0)
        throw FormatError(std::string("Invalid ") + frameId);
    return std::string(content + kTextPrefix.size(), size - kTextPrefix.size());
}

}  // namespace

TTunesheafExtractor::TTunesheafExtractor(const std::string& fileName, platform::File::Mode mode,
                                         ProgressSink progress)
    : FileName(fileName), Stream(fileName, mode), progress_(std::move(progress)) {}

bool TTunesheafExtractor::ReadArchive(bool ShowErrors) {
    try {
        Scan();
        failure_ = {};
        return true;
    } catch (const FormatError& e) {
        // Damaged layout is recorded apart from a failing read, so failure_ tells the caller which
        // one happened.
        failure_ = {FailureKind::NotAnAlbum, e.what()};
    } catch (const std::exception& e) {
        // A file that cannot be read says nothing about what it holds.
        failure_ = {FailureKind::ReadError, e.what()};
    }
    if (ShowErrors && display_) display_(failure_.text);
    return false;
}

void TTunesheafExtractor::Scan() {
    ScanInput in(Stream);
    unsigned char header[kHeaderSize];
    in.Read(header, sizeof header);
    // Only ID3 version 2.3.0 is accepted; the flags byte after the version is not checked.
    if (std::memcmp(header, "ID3", 3) != 0) throw FormatError("Invalid ID3 tag");
    if (header[3] != 0x03 || header[4] != 0x00) throw FormatError("Invalid ID3 version");
    const std::uint32_t tagSize = DecodeSyncSafe(header + 6);

    std::unique_ptr<char[]> content(new char[kFrameBufferSize]);
    std::uint64_t consumed = 0;
    bool markerSeen = false;
    // Each padding byte or frame costs one step, so even a tag whose sizes never add up ends after
    // 10000 items, and the count field is then read from the current position.
    for (int stepsLeft = kMaxTagSteps; consumed < tagSize && stepsLeft > 0; --stepsLeft) {
        unsigned char first;
        in.Read(&first, 1);
        ++consumed;
        if (first == 0x00) continue;  // padding

        // A nonzero byte starts a frame id, so it is stepped back over and read again as part of
        // the frame header.
        in.Back(1);
        unsigned char frame[9];
        in.Read(frame, sizeof frame);
        in.Skip(1);  // second flag byte
        const std::string id(reinterpret_cast<char*>(frame), 4);
        const std::uint32_t size = BigEndian32(frame + 4);
        if (size > kFrameBufferSize) throw FormatError("Frame " + id + " is too large");
        in.Read(content.get(), size);

        if (id == "TIT2") {
            // The title must be a prefix of kMarker: the full marker or any shorter start of it,
            // even an empty frame, passes.
            if (size > kMarker.size() || std::memcmp(content.get(), kMarker.data(), size) != 0)
                throw FormatError("Invalid TIT2");
            markerSeen = true;
        } else if (id == "TALB") {
            Album = PrefixedText(content.get(), size, "TALB");
        } else if (id == "TPE1") {
            Artist = PrefixedText(content.get(), size, "TPE1");
        } else if (id == "COMM") {
            const std::string text = PrefixedText(content.get(), size, "COMM");
            const std::size_t sep = text.find(kSeparator);
            Wrapper = text.substr(0, sep);
            try {
                if (sep == std::string::npos) throw FormatError("no wrapper ID");
                WrapperID = DecodeNumber(text.substr(sep + kSeparator.size()));
            } catch (const FormatError&) {
                // A missing or unreadable wrapper ID becomes -1 rather than rejecting the archive.
                WrapperID = -1;
            }
        }
        // With the first byte counted above, this adds the 10-byte frame header and its content: a
        // frame of size 20 advances consumed by 30.
        consumed += 9 + std::uint64_t{size};
    }
    if (!markerSeen) throw FormatError("No Tunesheaf Album marker found!");

    char countField[kCountFieldSize];
    in.Read(countField, sizeof countField);
    // The 12 bytes after the last one the loop consumed hold the song count; anything but an
    // integer throws FormatError.
    const std::int32_t count = ParseInteger(std::string(countField, sizeof countField));

    // No more songs than the file has room for records: a damaged count must not
    // make the reservation fail before the records do.
    if (count > 0) {
        // The file size divided by 501 bounds how many records can fit: a count of 1000000 in a
        // 50000-byte file reserves only 99.
        const std::int64_t room = Stream.Size() / static_cast<std::int64_t>(kRecordSize);
        Songs.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, room)));
    }
    std::string record(kRecordSize, '\0');
    // A zero or negative count leaves Songs empty; each record is read whole, 501 bytes, however
    // short its text.
    for (std::int32_t i = 0; i < count; ++i) {
        in.Read(&record[0], kRecordSize);
        const std::string text = TrimBlanks(record);
        const std::size_t p1 = text.find(kSeparator);
        // The second separator is searched only after the first, so a name holding the separator
        // stays whole after p2.
        const std::size_t p2 = p1 == std::string::npos ? p1 : text.find(kSeparator, p1 + kSeparator.size());
        if (p2 == std::string::npos) throw FormatError("Invalid song record " + std::to_string(i + 1));
        const std::int32_t size = DecodeNumber(text.substr(0, p1));
        const std::int32_t offset = DecodeNumber(text.substr(p1 + kSeparator.size(), p2 - p1 - kSeparator.size()));
        // A record holds size, offset and name in that order: "1.5[][]0.2[][]song.mp3" decodes to
        // size 15000 and offset 2000.
        Songs.emplace_back(size, offset, text.substr(p2 + kSeparator.size()));
    }
}

void ThrowDataEndsEarly(const std::string& archive, const std::string& song) {
    throw platform::FileError(platform::FileErrorKind::Read, archive,
                              "The data of \"" + song + "\" reaches past the end of \"" + archive + "\".");
}

const TSong& TTunesheafExtractor::TakeCurrent() {
    if (CurrentIndex < 0 || static_cast<std::size_t>(CurrentIndex) >= Songs.size())
        throw std::out_of_range("No song at position " + std::to_string(CurrentIndex));
    // CurrentIndex advances only on success; an index out of range throws and leaves it unchanged.
    return Songs[static_cast<std::size_t>(CurrentIndex++)];
}

void TTunesheafExtractor::SeekToSong(std::int32_t Index) {
    // Unlike TakeCurrent, this neither checks the offset against the file nor advances
    // CurrentIndex; at() throws for a bad index.
    Stream.Seek(Songs.at(static_cast<std::size_t>(Index)).Offset);
}

std::int64_t TTunesheafExtractor::CopyFromSong(platform::File& to, std::int64_t count) {
    return Stream.CopyTo(to, count);
}

void TTunesheafExtractor::ReportProgress(const std::string& Name, std::int32_t Size) {
    if (Cancelled) return;
    // Once cancelled, later reports do not reach the sink at all.
    if (!progress_(Name, Size)) Cancelled = true;
}

std::int64_t TTunesheafExtractor::SeekToData(const TSong& song) {
    // A negative size counts as an empty song; the sum is taken in 64 bits, so an offset of
    // 2000000000 plus 500000000 is compared as 2500000000.
    const std::int64_t size = std::max<std::int32_t>(song.Size, 0);
    if (song.Offset < 0 || song.Offset + size > Stream.Size())
        throw FormatError("The data of \"" + song.Name + "\" lies outside \"" + FileName +
                          "\": the archive is damaged or incomplete.");
    Stream.Seek(song.Offset);
    return size;
}

std::int64_t TTunesheafExtractor::ReportChunks(const TSong& song, std::int64_t from, std::int64_t to) {
    // Reports chunks of at most 32768 bytes: 70000 bytes gives 32768, 32768 and 4464. The returned
    // position includes the chunk whose report asked to cancel, and none after it.
    while (from < to && !Cancelled) {
        const std::int64_t n = std::min<std::int64_t>(kChunkSize, to - from);
        from += n;
        ReportProgress(song.Name, static_cast<std::int32_t>(n));
    }
    return from;
}

std::string DestinationNameFault(const std::string& name) {
    // Where names do not follow Windows rules, every name passes this check.
    return platform::FileNamesFollowWindowsRules() ? WindowsNameFault(name) : std::string();
}

void TTunesheafExtractor::CheckDestination(const std::string& DestName) const {
    const std::string fault = DestinationNameFault(platform::BaseName(DestName));
    if (!fault.empty())
        throw platform::FileError(platform::FileErrorKind::Create, DestName,
                                  "Cannot create \"" + EscapeControls(DestName, false) + "\": " + fault + ".");
    if (platform::SameFile(DestName, FileName))
        throw platform::FileError(platform::FileErrorKind::Create, DestName,
                                  "\"" + DestName + "\" is the album archive being read: a song never replaces it.");
}

std::int32_t TTunesheafExtractor::ExtractCurrent(const std::string& DestName) {
    const TSong& song = TakeCurrent();
    // Checked after TakeCurrent, so a cancelled run still moves past the song.
    if (Cancelled) return E_EABORTED;
    CheckDestination(DestName);
    const std::int64_t size = SeekToData(song);
    // Opened only after the name and data-range checks pass, so a damaged record leaves no file
    // behind.
    platform::File out(DestName, platform::File::Mode::Create);
    // A half-copied song is of no use to anybody: it goes unless the copy ends.
    platform::ScopeExit removeOut([&] {
        out.Close();
        platform::RemoveFile(DestName);
    });
    CopySong(song, size, out);
    // If closing throws, the guard is still armed and removes the file.
    out.Close();
    removeOut.Dismiss();
    // A cancelled copy returns E_EABORTED but keeps the file, holding only the chunks reported.
    return Cancelled ? E_EABORTED : E_SUCCESS;
}

std::int32_t TTunesheafExtractor::ExtractCurrentInto(platform::File& out) {
    const TSong& song = TakeCurrent();
    if (Cancelled) return E_EABORTED;
    // Writes into a file the caller owns and removes nothing when the copy fails.
    CopySong(song, SeekToData(song), out);
    return Cancelled ? E_EABORTED : E_SUCCESS;
}

void TTunesheafExtractor::CopySong(const TSong& song, std::int64_t size, platform::File& out) {
    std::int64_t reported = 0;
    while (reported < size && !Cancelled) {
        const std::int64_t block = std::min<std::int64_t>(kCopyBlockSize, size - reported);
        // A copy shorter than the block throws, rather than leaving a short song.
        if (Stream.CopyTo(out, block) != block) ThrowDataEndsEarly(FileName, song.Name);
        reported = ReportChunks(song, reported, reported + block);
    }
    // A cancel keeps exactly the chunks reported, as a chunk-by-chunk copy would.
    if (out.Position() > reported) out.Truncate(reported);
}

std::int32_t TTunesheafExtractor::TestCurrent() {
    const TSong& song = TakeCurrent();
    if (Cancelled) return E_EABORTED;
    const std::int64_t size = SeekToData(song);
    constexpr std::size_t kBufferSize = kCopyBlockSize;
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (std::int64_t done = 0; done < size && !Cancelled;) {
        const std::size_t block = static_cast<std::size_t>(std::min<std::int64_t>(kBufferSize, size - done));
        // The data is read and discarded only to see that it can be read to its end; its contents
        // are not checked.
        if (Stream.Read(buffer.get(), block) != block)
            ThrowDataEndsEarly(FileName, song.Name);
        done = ReportChunks(song, done, done + static_cast<std::int64_t>(block));
    }
    return Cancelled ? E_EABORTED : E_SUCCESS;
}

std::int32_t TTunesheafExtractor::SkipCurrent() {
    const TSong& song = TakeCurrent();
    // Progress advances by the whole song size at once, without reading any data.
    ReportProgress(song.Name, song.Size);
    return Cancelled ? E_EABORTED : E_SUCCESS;
}

}  // namespace tunesheaf

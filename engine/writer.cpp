#include "engine/writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/format.h"
#include "engine/progress.h"
#include "engine/reader.h"
#include "engine/results.h"
#include "engine/config_file.h"
#include "platform/SBUtils.h"
#include "platform/fs.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/volume.h"

namespace tunesheaf {

namespace {

const std::string kKeptPrefix = "EX::";
constexpr std::size_t kTagTextRoom = kTagBodySize - (4 * kFrameHeaderSize + 16 + 3 * 13);  // 1220

bool IsKeptEntry(const std::string& entry) { return entry.compare(0, kKeptPrefix.size(), kKeptPrefix) == 0; }

std::string WriteFrame(const std::string& id, const std::string& prefix, const std::string& text) {
    const std::string content = prefix + text;
    const std::size_t n = content.size();
    std::string frame = id;
    frame += static_cast<char>(n >> 24), frame += static_cast<char>(n >> 16);
    frame += static_cast<char>(n >> 8), frame += static_cast<char>(n);
    frame += std::string(2, '\0');
    return frame + content;
}

std::string SongCountField(std::size_t count) {
    std::string field = std::to_string(count);
    field.resize(kCountFieldSize, ' ');
    return field;
}

// ArchiveName with its extension replaced, the way the host names files.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::size_t dot = path.rfind('.');
    const std::size_t sep = path.find_last_of("/\\:");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
    return path.substr(0, dot) + ext;
}

// A temporary name beside the archive that belongs to nobody yet; the file is
// created empty so that nobody else takes it.
std::string NewSiblingName(const std::string& archiveName) {
    for (int i = 0;; ++i) {
        const std::string name =
            ChangeFileExt(archiveName, i == 0 ? ".$$$" : "~" + std::to_string(i) + ".$$$");
        if (platform::PathExists(name)) continue;
        try {
            platform::File(name, platform::File::Mode::CreateNew);
            return name;
        } catch (const platform::FileError&) {
            if (i >= 100) throw;
        }
    }
}

// Removes a half-written output file unless the operation got through.
class OutputGuard {
public:
    OutputGuard(platform::File& stream, std::string path) : stream_(stream), path_(std::move(path)) {}
    ~OutputGuard() {
        if (keep_) return;
        stream_.Close();
        platform::RemoveFile(path_);
    }
    void Keep() { keep_ = true; }

private:
    platform::File& stream_;
    std::string path_;
    bool keep_ = false;
};

}  // namespace

struct TTunesheafCreator::Entry {
    bool kept = false;
    std::int32_t index = 0;  // kept songs: position in the old archive
    std::string path;        // new songs: the song file
    std::string name;        // the name stored in the record
    std::int32_t size = 0;
    std::int32_t offset = 0;
};

std::string BuildTag(const std::string& Artist, const std::string& Album, std::string Wrapper,
                     std::int32_t WrapperID) {
    if (WrapperID == -1) tunesheaf::ReadWrapperConfig(tunesheaf::IniFileName, Wrapper, WrapperID);
    const std::string comment = Wrapper + kSeparator + EncodeNumber(WrapperID);
    const std::size_t textBytes = Album.size() + Artist.size() + comment.size();
    if (textBytes > kTagTextRoom)
        throw WriterError(E_NOT_SUPPORTED, "The album title, the artist and the wrapper name are too long for an "
                                           "album archive: together they take " +
                                               std::to_string(textBytes) + " bytes, and the tag holds " +
                                               std::to_string(kTagTextRoom) + ".");
    std::string tag = WriteFrame("TIT2", kMarker, "") + WriteFrame("TALB", kTextPrefix, Album) +
                      WriteFrame("TPE1", kTextPrefix, Artist) + WriteFrame("COMM", kTextPrefix, comment);
    tag.resize(kTagBodySize, '\0');
    return tag;
}

TTunesheafCreator::TTunesheafCreator(std::string archiveName, platform::TextConverter names)
    : ArchiveName(std::move(archiveName)), names_(std::move(names)) {}

void TTunesheafCreator::ReportProgress(const std::string& Prefix, const std::string& Name, std::int32_t Size) {
    if (!Cancelled && !Report(Progress, Prefix + Name, Size)) Cancelled = true;
}

std::string TTunesheafCreator::StoredName(const std::string& path) const {
    const std::string base = platform::BaseName(path);
    // Albums travel between systems: every song must extract again on Windows.
    for (unsigned char c : base)
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c))
            throw WriterError(E_NOT_SUPPORTED, "\"" + base + "\" cannot be a song's name in an album archive: a "
                                               "Windows file name cannot hold control characters or any of \\ / : * ? \" < > |.");
    try {
        return names_.ToArchive(base);
    } catch (const platform::CodePageError& e) {
        throw WriterError(E_NOT_SUPPORTED, "The name of \"" + path + "\" cannot be stored in an album archive: " +
                                               e.what());
    }
}

std::string ArchiveText(const platform::TextConverter& names, const std::string& text, const std::string& what) {
    try {
        return names.ToArchive(text);
    } catch (const platform::CodePageError& e) {
        throw WriterError(E_NOT_SUPPORTED, "The " + what + " cannot be stored in an album archive: " + e.what());
    }
}

namespace {

// Songs are told apart by the names they are listed under, letter case ignored.
std::string SongKey(const std::string& name) { return platform::AnsiUpperCase(ListedName(name)); }

}  // namespace

std::int32_t TTunesheafCreator::AddFiles(std::vector<std::string>& Files, const std::string& Artist,
                                         const std::string& Album, std::string Wrapper, std::int32_t WrapperID) {
    std::vector<std::string> keys;
    for (const std::string& file : Files) {
        if (!file.empty() && (file.back() == '\\' || file.back() == '/' || platform::IsDirectory(file))) {
            platform::ShowMessageBox({nullptr, "Adding directories to an archive is not supported!", "Error",
                                      platform::MsgIcon::Warning});
            return E_NOT_SUPPORTED;
        }
        // Two songs of one name could not both be extracted again.
        const std::string key = SongKey(StoredName(file));
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            throw WriterError(E_NOT_SUPPORTED, "Two of the files to pack are named \"" + platform::BaseName(file) +
                                                   "\". An album holds one song per name.");
        keys.push_back(key);
    }
    if (!platform::PathExists(ArchiveName)) return Write(nullptr, Files, Artist, Album, std::move(Wrapper), WrapperID);

    TTunesheafExtractor old = OpenForRewrite();
    const std::int32_t prepared = PrepareFileList(old, Files, false);
    if (prepared != E_SUCCESS) return prepared;
    const std::string artist = old.Artist, album = old.Album;
    return Write(&old, Files, artist, album, std::move(Wrapper), WrapperID);
}

std::int32_t TTunesheafCreator::RemoveFiles(std::vector<std::string>& Names) {
    TTunesheafExtractor old = OpenForRewrite();
    const std::int32_t prepared = PrepareFileList(old, Names, true);
    if (prepared != E_SUCCESS) return prepared;
    const std::string artist = old.Artist, album = old.Album, wrapper = old.Wrapper;
    return Write(&old, Names, artist, album, wrapper, old.WrapperID);
}

TTunesheafExtractor TTunesheafCreator::OpenForRewrite() {
    if (platform::IsReadOnlyFile(ArchiveName))
        throw WriterError(E_EWRITE, "The album archive \"" + ArchiveName + "\" is read-only. It was not changed.");
    // Nobody else may change it until its replacement is in place.
    return TTunesheafExtractor(ArchiveName, platform::File::Mode::ReadExclusive);
}

std::int32_t TTunesheafCreator::PrepareFileList(TTunesheafExtractor& old, std::vector<std::string>& list,
                                                bool deleting) {
    // Deleting names songs as they are listed; adding names files.
    std::vector<std::string> keys;
    for (const std::string& entry : list) keys.push_back(SongKey(deleting ? entry : StoredName(entry)));
    std::vector<std::string> given = list;
    if (!old.ReadArchive(false)) return E_BAD_ARCHIVE;

    std::vector<std::string> work;
    for (std::size_t i = 0; i < old.Songs.size(); ++i) {
        const TSong& song = old.Songs[i];
        if (std::find(keys.begin(), keys.end(), SongKey(song.Name)) == keys.end())
            work.push_back(kKeptPrefix + std::to_string(i));
        else if (deleting)
            ReportProgress("Deleting: ", song.Name, song.Size);
    }
    // Rewriting the same songs again would change nothing but the risk.
    if (deleting && work.size() == old.Songs.size()) return E_NO_FILES;
    if (!deleting) work.insert(work.end(), given.begin(), given.end());
    list = std::move(work);
    return E_SUCCESS;
}

// Sizes, names and offsets of every song, checked against what the format can
// hold before anything is written.
std::vector<TTunesheafCreator::Entry> TTunesheafCreator::PlanEntries(TTunesheafExtractor* old,
                                                                     const std::vector<std::string>& work) {
    const std::int64_t archiveSize = old ? old->Stream.Size() : 0;
    std::vector<Entry> entries;
    std::int64_t dataPos = static_cast<std::int64_t>(kFirstRecordOffset + kRecordSize * work.size());
    std::int64_t total = dataPos;
    for (const std::string& item : work) {
        Entry e;
        std::int64_t size;
        if (old && IsKeptEntry(item)) {
            e.kept = true;
            e.index = static_cast<std::int32_t>(std::stol(item.substr(kKeptPrefix.size())));
            const TSong& song = old->Songs.at(static_cast<std::size_t>(e.index));
            e.name = song.Name;
            size = song.Size;
            if (song.Size < 0 || song.Offset < 0 || std::int64_t{song.Offset} + song.Size > archiveSize)
                throw WriterError(E_BAD_ARCHIVE, "The archive \"" + ArchiveName + "\" is damaged: the data of \"" +
                                                     song.Name + "\" lies outside the file.");
        } else {
            e.path = item;
            e.name = StoredName(item);
            size = platform::File(item, platform::File::Mode::Read).Size();
        }
        total += size;
        if (total > std::numeric_limits<std::int32_t>::max())
            throw WriterError(E_NOT_SUPPORTED, "The album would reach 2 GiB, more than an album archive can hold.");
        e.size = static_cast<std::int32_t>(size);
        e.offset = static_cast<std::int32_t>(dataPos);
        dataPos += size;
        const std::string record = EncodeNumber(e.size) + kSeparator + EncodeNumber(e.offset) + kSeparator + e.name;
        if (record.size() > kRecordSize)
            throw WriterError(E_NOT_SUPPORTED,
                              "The name \"" + e.name + "\" is too long for its record in an album archive.");
        entries.push_back(std::move(e));
    }
    return entries;
}

std::int32_t TTunesheafCreator::Write(TTunesheafExtractor* old, const std::vector<std::string>& work,
                                      const std::string& artist, const std::string& album, std::string wrapper,
                                      std::int32_t wrapperId) {
    const std::string tag = BuildTag(artist, album, std::move(wrapper), wrapperId);
    const std::vector<Entry> entries = PlanEntries(old, work);

    // A link stays a link: the file it leads to is the one rebuilt and replaced.
    const std::string real = old ? platform::RealFilePath(ArchiveName) : ArchiveName;
    const std::string target = old ? GetTempArchiveName(real) : ArchiveName;
    // A new archive must not replace a file that appeared meanwhile; the guard
    // only ever removes what this operation created.
    if (!old) Stream = platform::File(target, platform::File::Mode::CreateNew);
    OutputGuard guard(Stream, target);
    if (old) {
        Stream = platform::File(target, platform::File::Mode::Create);
        Stream.TakeOwnerAndModeOf(real);
    }

    unsigned char header[kHeaderSize] = {'I', 'D', '3', 0x03, 0x00, 0x00};
    EncodeSyncSafe(static_cast<std::uint32_t>(tag.size()), header + 6);
    std::string head(reinterpret_cast<char*>(header), kHeaderSize);
    head += tag;
    head += SongCountField(entries.size());
    for (const Entry& e : entries) {
        std::string record = EncodeNumber(e.size) + kSeparator + EncodeNumber(e.offset) + kSeparator + e.name;
        record.resize(kRecordSize, ' ');
        head += record;
    }
    Stream.Write(head.data(), head.size());

    for (const Entry& e : entries) {
        if (Cancelled) break;
        CopySongData(e, old);
    }
    if (old) old->Stream.Close();  // the archive must be free before it is replaced
    if (Cancelled) return E_EABORTED;

    Stream.Flush();
    Stream.Close();
    guard.Keep();
    if (old)
        FinishArchive(target, real);
    else
        platform::SyncFolderOf(target);
    return E_SUCCESS;
}

void TTunesheafCreator::CopySongData(const Entry& entry, TTunesheafExtractor* old) {
    platform::File source;
    platform::File* from = &source;
    if (entry.kept) {
        ReportProgress("Copying: ", entry.name, 0);
        from = &old->SeekToSong(entry.index);
    } else {
        source = platform::File(entry.path, platform::File::Mode::Read);
    }
    const std::int64_t blockSize = static_cast<std::int64_t>(kCopyBlockSize);
    for (std::int64_t done = 0; done < entry.size && !Cancelled;) {
        const std::int64_t block = std::min<std::int64_t>(blockSize, entry.size - done);
        if (from->CopyTo(Stream, block) != block) ThrowDataEndsEarly(entry.kept ? ArchiveName : entry.path, entry.name);
        Stream.StartWriteBack();  // the archive is flushed once complete
        if (entry.kept) {
            platform::ProcessPendingMessages();
            done += block;
            continue;
        }
        for (std::int64_t chunkEnd = done + block; done < chunkEnd && !Cancelled;) {
            const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(kChunkSize), chunkEnd - done);
            ReportProgress("Adding: ", entry.name, static_cast<std::int32_t>(n));
            done += n;
        }
    }
}

std::string TTunesheafCreator::GetTempArchiveName(const std::string& archive) {
    if (platform::DriveType(platform::VolumeRoot(archive)) == platform::kDriveFixed) {
        const std::int64_t free = platform::FreeBytesOnDrive(archive);
        const std::int64_t size = platform::FileSizeOf64(archive);
        if (size <= free) return NewSiblingName(archive);
    }
    return platform::TempFileName("SGC", 0);
}

void TTunesheafCreator::FinishArchive(const std::string& tempName, const std::string& archive) {
    if (platform::SameVolume(tempName, archive)) {
        try {
            platform::ReplaceFileAtomically(tempName, archive);
        } catch (...) {
            platform::RemoveFile(tempName);
            throw;
        }
        return;
    }
    // The rebuilt archive lies on another volume: copy it back over the old one.
    // Should that fail, the complete new archive stays where it is.
    ReportProgress("Copying archive to final destination", "", 0);
    try {
        platform::File source(tempName, platform::File::Mode::Read);
        platform::File dest(archive, platform::File::Mode::Create);
        const std::int64_t size = source.Size();
        const std::int64_t blockSize = static_cast<std::int64_t>(kCopyBlockSize);
        for (std::int64_t done = 0; done < size; done += blockSize) {
            const std::int64_t block = std::min(blockSize, size - done);
            if (source.CopyTo(dest, block) != block) ThrowDataEndsEarly(tempName, tempName);
            dest.StartWriteBack();
            platform::ProcessPendingMessages();
        }
        dest.Flush();
    } catch (const std::exception& e) {
        throw WriterError(E_EWRITE, "The rebuilt archive could not be copied to \"" + ArchiveName + "\": " + e.what() +
                                        " The complete new archive is kept in \"" + tempName + "\".");
    }
    platform::RemoveFile(tempName);
}

}  // namespace tunesheaf

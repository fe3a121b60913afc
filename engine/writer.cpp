#include "engine/writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>

#include "engine/format.h"
#include "engine/reader.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/scope_exit.h"
#include "platform/text.h"

namespace tunesheaf {

namespace {

constexpr std::size_t kTagTextRoom = kTagBodySize - (4 * kFrameHeaderSize + 16 + 3 * 13);  // 1220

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
    const std::string comment = Wrapper + kSeparator + EncodeNumber(WrapperID);
    // The reader splits the comment at its first separator.
    if (comment.find(kSeparator) != Wrapper.size())
        throw WriterError(E_NOT_SUPPORTED, "The wrapper name \"" + Wrapper + "\" cannot be stored in an album archive: "
                                           "it holds or ends in part of the separator \"" + kSeparator + "\".");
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

TTunesheafCreator::TTunesheafCreator(std::string archiveName, platform::TextConverter names, ProgressSink progress,
                                     WrapperIdentity configured)
    : ArchiveName(std::move(archiveName)), names_(std::move(names)), progress_(std::move(progress)),
      configured_(std::move(configured)) {}

void TTunesheafCreator::ReportProgress(const std::string& Prefix, const std::string& Name, std::int32_t Size) {
    if (!Cancelled && !progress_(Prefix + Name, Size)) Cancelled = true;
}

std::int32_t TTunesheafCreator::Fail(std::int32_t code, FailureKind kind, std::string text) {
    failure_ = {kind, std::move(text)};
    return code;
}

void CheckSongName(const std::string& fileName) {
    // Albums travel between systems: every song must extract again on Windows.
    const std::string fault = SongNameFault(fileName);
    if (!fault.empty())
        throw WriterError(E_NOT_SUPPORTED, "\"" + EscapeControls(fileName, false) +
                                               "\" cannot be a song's name in an album archive: " + fault + ".");
}

std::string TTunesheafCreator::StoredName(const std::string& path) const {
    const std::string base = platform::BaseName(path);
    CheckSongName(base);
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

// Songs are told apart by their whole shown names, letter case ignored.
std::string SongKey(const std::string& name) { return platform::AnsiUpperCase(PlainFileName(name)); }

// The name a host with short name fields was shown of a song of this key.
std::string CutKey(const std::string& key) { return key.substr(0, kMaxListedName); }

}  // namespace

std::int32_t TTunesheafCreator::AddFiles(const std::vector<std::string>& Files, const std::string& Artist,
                                         const std::string& Album, std::string Wrapper, std::int32_t WrapperID) {
    failure_ = {};
    std::unordered_set<std::string> keys;
    for (const std::string& file : Files) {
        if (!file.empty() && (file.back() == '\\' || file.back() == '/' || platform::IsDirectory(file)))
            return Fail(E_NOT_SUPPORTED, FailureKind::Refused, "Adding directories to an archive is not supported!");
        // Two songs of one name could not both be extracted again.
        if (!keys.insert(SongKey(StoredName(file))).second)
            throw WriterError(E_NOT_SUPPORTED, "Two of the files to pack are named \"" + platform::BaseName(file) +
                                                   "\". An album holds one song per name.");
        if (platform::SameFile(file, ArchiveName))
            throw WriterError(E_NOT_SUPPORTED,
                              "\"" + file + "\" is the album archive itself: an album cannot hold itself.");
    }
    if (!platform::PathExists(ArchiveName)) {
        std::vector<Source> work;
        for (const std::string& file : Files) work.emplace_back(std::in_place_type<NewFile>, NewFile{file});
        return Write(nullptr, work, Artist, Album, std::move(Wrapper), WrapperID);
    }

    TTunesheafExtractor old = OpenForRewrite();
    if (const std::int32_t scanned = ScanForRewrite(old)) return scanned;
    const std::vector<Source> work = PlanWork(old, Files, false);
    const std::string artist = old.Artist, album = old.Album;
    return Write(&old, work, artist, album, std::move(Wrapper), WrapperID);
}

std::int32_t TTunesheafCreator::RemoveFiles(const std::vector<std::string>& Names) {
    failure_ = {};
    TTunesheafExtractor old = OpenForRewrite();
    if (const std::int32_t scanned = ScanForRewrite(old)) return scanned;
    // A name given for deleting is a song's whole shown name, or the cut one.
    RefuseAmbiguousNames(old, Names);
    const std::vector<Source> work = PlanWork(old, Names, true);
    // Rewriting the same songs again would change nothing but the risk.
    if (work.size() == old.Songs.size())
        return Fail(E_NO_FILES, FailureKind::Refused, "No song of \"" + ArchiveName + "\" has any of the names given.");
    const std::string artist = old.Artist, album = old.Album, wrapper = old.Wrapper;
    return Write(&old, work, artist, album, wrapper, old.WrapperID);
}

std::int32_t TTunesheafCreator::ScanForRewrite(TTunesheafExtractor& old) {
    if (old.ReadArchive(false)) return E_SUCCESS;
    failure_ = old.LastFailure();
    return failure_.kind == FailureKind::ReadError ? E_EREAD : E_BAD_ARCHIVE;
}

TTunesheafExtractor TTunesheafCreator::OpenForRewrite() {
    if (platform::IsReadOnlyFile(ArchiveName))
        throw WriterError(E_EWRITE, "The album archive \"" + ArchiveName + "\" is read-only. It was not changed.");
    // Nobody else may change it until its replacement is in place.
    return TTunesheafExtractor(ArchiveName, platform::File::Mode::ReadExclusive);
}

std::vector<TTunesheafCreator::Source> TTunesheafCreator::PlanWork(const TTunesheafExtractor& old,
                                                                    const std::vector<std::string>& list,
                                                                    bool deleting) {
    // Deleting names songs as they are listed; adding names files.
    std::unordered_set<std::string> keys;
    for (const std::string& entry : list) keys.insert(SongKey(deleting ? entry : StoredName(entry)));
    std::vector<Source> work;
    for (std::size_t i = 0; i < old.Songs.size(); ++i) {
        const TSong& song = old.Songs[i];
        const std::string key = SongKey(song.Name);
        if (!keys.count(key) && !(deleting && keys.count(CutKey(key)))) {
            work.emplace_back(std::in_place_type<KeptSong>, KeptSong{i});
        } else if (deleting) {
            ++SongsRemoved;
            ReportProgress("Deleting: ", song.Name, song.Size);
        }
    }
    if (!deleting)
        for (const std::string& file : list) work.emplace_back(std::in_place_type<NewFile>, NewFile{file});
    return work;
}

// A name that means more songs than it was given for (songs of one shown name,
// or of one cut name) cannot tell which of them to delete.
void TTunesheafCreator::RefuseAmbiguousNames(const TTunesheafExtractor& old, const std::vector<std::string>& names) {
    std::map<std::string, std::size_t> given, whole, cut;
    for (const std::string& name : names) ++given[SongKey(name)];
    for (const TSong& song : old.Songs) {
        const std::string key = SongKey(song.Name);
        ++whole[key];
        if (key.size() >= kMaxListedName) ++cut[CutKey(key)];
    }
    for (const auto& [key, times] : given) {
        const std::size_t meant = key.size() == kMaxListedName ? cut[key] : whole[key];
        if (meant > times)
            throw WriterError(E_NOT_SUPPORTED, "\"" + EscapeControls(key, false) + "\" names " + std::to_string(meant) +
                                                   " songs of \"" + ArchiveName +
                                                   "\": which to delete is not clear. The archive is unchanged.");
    }
}

// Sizes, names and offsets of every song, checked against what the format can
// hold before anything is written.
std::vector<TTunesheafCreator::Entry> TTunesheafCreator::PlanEntries(TTunesheafExtractor* old,
                                                                     const std::vector<Source>& work) {
    const std::int64_t archiveSize = old ? old->ArchiveSize() : 0;
    std::vector<Entry> entries;
    std::int64_t dataPos = static_cast<std::int64_t>(kFirstRecordOffset + kRecordSize * work.size());
    std::int64_t total = dataPos;
    entries.reserve(work.size());
    for (const Source& item : work) {
        Entry e;
        std::int64_t size;
        if (const KeptSong* kept = std::get_if<KeptSong>(&item)) {
            e.kept = true;
            e.index = static_cast<std::int32_t>(kept->index);
            const TSong& song = old->Songs.at(kept->index);
            e.name = song.Name;
            size = song.Size;
            if (song.Size < 0 || song.Offset < 0 || std::int64_t{song.Offset} + song.Size > archiveSize)
                throw WriterError(E_BAD_ARCHIVE, "The archive \"" + ArchiveName + "\" is damaged: the data of \"" +
                                                     song.Name + "\" lies outside the file.");
        } else {
            e.path = std::get<NewFile>(item).path;
            e.name = StoredName(e.path);
            size = platform::File(e.path, platform::File::Mode::Read).Size();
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

std::int32_t TTunesheafCreator::Write(TTunesheafExtractor* old, const std::vector<Source>& work,
                                      const std::string& artist, const std::string& album, std::string wrapper,
                                      std::int32_t wrapperId) {
    const bool configured = wrapperId == -1;
    const std::string tag = BuildTag(artist, album, configured ? configured_.name : std::move(wrapper),
                                     configured ? configured_.id : wrapperId);
    const std::vector<Entry> entries = PlanEntries(old, work);

    // A link stays a link: the file it leads to is the one rebuilt and replaced.
    const std::string real = old ? platform::RealFilePath(ArchiveName) : ArchiveName;
    // The new archive is written beside the old one, or where a new one goes, and
    // takes its name only when complete: a crash or a full disk leaves the old
    // archive whole, or no new one.
    const std::string target = NewTempBeside(real);
    // A half-written archive goes unless it has taken its place.
    platform::ScopeExit removeTarget([&] {
        Stream.Close();
        platform::RemoveFile(target);
    });
    Stream = platform::File(target, platform::File::Mode::Reserved);
    if (old) Stream.TakeOwnerAndModeOf(real);

    unsigned char header[kHeaderSize] = {'I', 'D', '3', 0x03, 0x00, 0x00};
    EncodeSyncSafe(static_cast<std::uint32_t>(tag.size()), header + 6);
    std::string head(reinterpret_cast<char*>(header), kHeaderSize);
    head.reserve(kHeaderSize + tag.size() + kCountFieldSize + kRecordSize * entries.size());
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
    if (Cancelled) return Fail(E_EABORTED, FailureKind::Cancelled, "Cancelled.");

    Stream.Flush();
    if (old) {
        // The old archive stays held until the new one has its name: a second
        // writer is refused meanwhile instead of rebuilding what is about to go.
        old->ReplaceArchiveWith(Stream, real);
    } else {
        // A new archive must not replace a file that appeared meanwhile.
        Stream.Close();
        platform::MoveToNewName(target, ArchiveName);
    }
    removeTarget.Dismiss();
    return E_SUCCESS;
}

void TTunesheafCreator::CopySongData(const Entry& entry, TTunesheafExtractor* old) {
    platform::File source;
    if (entry.kept) {
        ReportProgress("Copying: ", entry.name, 0);
        old->SeekToSong(entry.index);
    } else {
        source = platform::File(entry.path, platform::File::Mode::Read);
    }
    const std::int64_t blockSize = static_cast<std::int64_t>(kCopyBlockSize);
    for (std::int64_t done = 0; done < entry.size && !Cancelled;) {
        const std::int64_t block = std::min<std::int64_t>(blockSize, entry.size - done);
        const std::int64_t copied = entry.kept ? old->CopyFromSong(Stream, block) : source.CopyTo(Stream, block);
        if (copied != block) ThrowDataEndsEarly(entry.kept ? ArchiveName : entry.path, entry.name);
        Stream.StartWriteBack();  // the archive is flushed once complete
        if (entry.kept) {
            if (!progress_.Between()) Cancelled = true;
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

std::string TTunesheafCreator::NewTempBeside(const std::string& archive) const {
    // Only a rename in the archive's own folder replaces it in one step; a copy
    // from anywhere else could be cut short and leave a damaged album.
    try {
        return NewSiblingName(archive);
    } catch (const platform::FileError& e) {
        throw WriterError(E_EWRITE, "No temporary file can be made beside \"" + ArchiveName + "\", where the " +
                                        "album is written before it takes its name: " + e.what() +
                                        " Nothing was changed.");
    }
}

}  // namespace tunesheaf

#include "packer/packU.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "engine/tunesheaf.h"
#include "packer/cfginfofrm.h"
#include "engine/config_file.h"
#include "packer/export_guard.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"

#ifndef _WIN32
#include "packer/hostdialogs.h"
#endif

using tunesheaf::TSong;
using tunesheaf::TTunesheafCreator;
using tunesheaf::TTunesheafExtractor;

namespace {

constexpr int kPackerCaps = PK_CAPS_NEW | PK_CAPS_MODIFY | PK_CAPS_MULTIPLE | PK_CAPS_DELETE | PK_CAPS_OPTIONS |
                            PK_CAPS_BY_CONTENT | PK_CAPS_HIDE;
static_assert(kPackerCaps == 351);

#ifdef _WIN32
constexpr std::int32_t kSongAttributes = 0;
#else
constexpr std::int32_t kSongAttributes = 0100644;  // a regular file, as the Linux hosts' own plug-ins report it
#endif

// Inside the plug-in every file-name string is UTF-8 on Windows too, so that the
// paths the wide exports receive keep every character; the 8-bit exports convert
// at the door.
[[maybe_unused]] const bool g_utf8FileNames = (platform::UseUtf8FileNames(), true);

// The host's callbacks, 8-bit or wide, in one place: the module's progress slot,
// which the host sets through SetProcessDataProc.
struct HostCallbacks {
    std::atomic<tProcessDataProc> ansi{nullptr};
    std::atomic<tProcessDataProcW> wide{nullptr};

    // Tells the host text and size; false when it asks to cancel. Texts are the
    // engine's (song names in the archives' code page) and reach the host in its own encoding.
    bool Call(const platform::TextConverter& names, const std::string& text, int size) const {
        if (const tProcessDataProcW proc = wide) {
            std::u16string host = names.ToUtf16(text);
            host.push_back(u'\0');
            return proc(reinterpret_cast<WcxChar*>(&host[0]), size) != 0;
        }
        if (const tProcessDataProc proc = ansi) {
            std::string host = platform::FileNameToHost(names.ToNativeForDisplay(text));
            return proc(&host[0], size) != 0;
        }
        return true;
    }
};

// What the host set without an open archive's handle: the callbacks for packing
// and deleting, and the ones an archive opened later starts with.
HostCallbacks g_host;

// A path for the wide records; a Linux name in no valid encoding, opened through
// the 8-bit exports, still opens, and shows no name there.
std::u16string WideName(const std::string& path) {
    try {
        return platform::FileNameToUtf16(path);
    } catch (const platform::CodePageError&) {
        return {};
    }
}

// What the host holds between OpenArchive and CloseArchive. Everything a host
// thread touches lives here, so archives open in two threads never meet.
struct OpenedArchive : TTunesheafExtractor {
    explicit OpenedArchive(const std::string& path)
        : TTunesheafExtractor(path, platform::File::Mode::Read,
                              [this](const std::string& text, int size) { return callbacks.Call(names, text, size); }),
          hostName(platform::FileNameToHost(path)), wideName(WideName(path)) {
        callbacks.ansi = g_host.ansi.load();
        callbacks.wide = g_host.wide.load();
    }

    platform::TextConverter names;
    const std::string hostName;     // FileName as the host's 8-bit text
    const std::u16string wideName;  // and in UTF-16
    HostCallbacks callbacks;
    std::int32_t fileTime = 0;  // every song carries the archive's own time
};

// The handles given out and not yet closed: a call with any other handle is
// answered with a code instead of following a stray pointer.
std::mutex g_openMutex;
std::set<const void*> g_open;

OpenedArchive* Opened(ArchiveHandle handle) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    return g_open.count(handle) ? static_cast<OpenedArchive*>(handle) : nullptr;
}

// Opens and scans; null when the file is missing, locked, unreadable or not an
// album archive, with the code for it in *code: E_EREAD when the scan could not
// read the file, else E_EOPEN.
std::unique_ptr<OpenedArchive> OpenReader(const std::string& fileName, std::int32_t* code = nullptr) {
    if (code) *code = E_EOPEN;
    if (!platform::PathExists(fileName)) return nullptr;
    try {
        auto reader = std::make_unique<OpenedArchive>(fileName);
        if (reader->ReadArchive(false)) return reader;
        if (code && reader->LastFailure().kind == tunesheaf::FailureKind::ReadError) *code = E_EREAD;
    } catch (const std::exception&) {
    }
    return nullptr;
}

ArchiveHandle Open(const std::string& fileName, std::int32_t& openResult) {
    std::unique_ptr<OpenedArchive> reader = OpenReader(fileName, &openResult);
    if (!reader) return nullptr;
    reader->fileTime = reader->HostFileTime();
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_open.insert(reader.get());
    openResult = E_SUCCESS;
    return reader.release();
}

// Text cut to fit a name field with its NUL; UTF-8 is never cut inside a character.
std::string Fitted(std::string text, std::size_t field) {
    if (text.size() < field) return text;
    std::size_t cut = field - 1;
    if (platform::FileNameEncoding() == "UTF-8")
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::u16string Fitted(std::u16string text, std::size_t field) {
    if (text.size() >= field) text.resize(field - 1);
    return text;
}

template <typename Char, std::size_t N, typename Text>
void CopyName(Char (&field)[N], const Text& text) {
    const Text fitted = Fitted(text, N);
    std::memcpy(field, fitted.data(), fitted.size() * sizeof(Char));
    field[fitted.size()] = 0;
}

// What the host is shown of a song: the plain name (cut to the 259 bytes of the
// old record), in the host's 8-bit encoding or in UTF-16.
std::string HostName(const OpenedArchive& a, const std::string& name) {
    return platform::FileNameToHost(a.names.ToNativeForDisplay(name));
}

void Fill(tHeaderData& h, const OpenedArchive& a, const TSong& song) {
    CopyName(h.ArcName, a.hostName);
    CopyName(h.FileName, HostName(a, tunesheaf::ListedName(song.Name)));
    h.PackSize = h.UnpSize = song.Size;
}

void Fill(tHeaderDataEx& h, const OpenedArchive& a, const TSong& song) {
    CopyName(h.ArcName, a.hostName);
    CopyName(h.FileName, HostName(a, tunesheaf::PlainFileName(song.Name)));
}

void Fill(tHeaderDataExW& h, const OpenedArchive& a, const TSong& song) {
    CopyName(h.ArcName, a.wideName);
    CopyName(h.FileName, a.names.ToUtf16(tunesheaf::PlainFileName(song.Name)));
}

template <typename Record>
void FillSizes(Record& h, const TSong& song) {
    h.PackSize = h.UnpSize = static_cast<std::uint32_t>(std::max<std::int32_t>(song.Size, 0));
}
void FillSizes(tHeaderData&, const TSong&) {}

// ReadHeader in all its forms: the song at the reader's position, which stays.
// Only the fields every host lays out alike are written, except where the whole
// record is known (32-bit Windows).
template <typename Record>
int ReadHeaderInto(ArchiveHandle handle, Record* host, std::size_t commonSize) {
    return packer::Guarded(E_BAD_DATA, [&]() -> int {
        OpenedArchive* archive = Opened(handle);
        if (!archive || !host) return E_BAD_DATA;
        if (archive->CurrentIndex < 0 || static_cast<std::size_t>(archive->CurrentIndex) >= archive->Songs.size())
            return E_END_ARCHIVE;
        const TSong& song = archive->Songs[static_cast<std::size_t>(archive->CurrentIndex)];
        Record record{};
        Fill(record, *archive, song);
        FillSizes(record, song);
        record.FileTime = archive->fileTime;
        record.FileAttr = kSongAttributes;
#if defined(_WIN32) && !defined(_WIN64)
        (void)commonSize;
        std::memcpy(host, &record, sizeof(Record));
#else
        std::memcpy(host, &record, commonSize);
#endif
        return E_SUCCESS;
    });
}

int Process(ArchiveHandle handle, int operation, const char* destPath, const std::string& destName) {
    OpenedArchive* archive = Opened(handle);
    if (!archive) return E_BAD_DATA;
    if (archive->CurrentIndex < 0 || static_cast<std::size_t>(archive->CurrentIndex) >= archive->Songs.size())
        return E_END_ARCHIVE;
    switch (operation) {
        case PK_SKIP: return archive->SkipCurrent();
        case PK_TEST: return archive->TestCurrent();
        default: return archive->ExtractCurrent(destPath ? platform::JoinPath(destPath, destName) : destName);
    }
}

// The second half of a move: the sources go once the archive holding them is in
// place. One that stays is named, so the user knows the move is not complete.
int DeleteMovedSources(const std::vector<std::string>& sources, const std::string& archive) {
    std::string kept;
    for (const std::string& source : sources)
        if (!platform::RemoveFile(source)) kept += "\n" + source;
    if (kept.empty()) return E_SUCCESS;
    platform::ShowMessageBox({nullptr,
                              "The files were packed into \"" + archive + "\", but these could not be deleted:" + kept,
                              "Error", platform::MsgIcon::Warning});
    return E_EWRITE;
}

// What the writer refused, told to the user: the host only learns the code.
void ShowRefusal(const tunesheaf::Failure& failure) {
    platform::ShowMessageBox({nullptr, failure.text, "Error", platform::MsgIcon::Warning});
}

// PackFiles in both forms, with file-name strings.
int Pack(const std::string& packedFile, const std::string& srcPath, std::vector<std::string> list, int flags) {
    if (packedFile.empty()) return E_ECREATE;
    const platform::TextConverter names;
    std::string artist, album;
    if (!platform::PathExists(packedFile)) {
        if (!packer::AskAlbumInfo(tunesheaf::IniFileName, packedFile, artist, album)) return E_EABORTED;
        artist = tunesheaf::ArchiveText(names, artist, "artist");
        album = tunesheaf::ArchiveText(names, album, "album title");
    }
    // The host names the files relative to SrcPath: packing them by those names
    // alone would pick up other files in the process's current folder.
    for (std::string& entry : list)
        if (!platform::IsAbsolutePath(entry)) entry = platform::JoinPath(srcPath, entry);
    // The configuration file holds the wrapper as the user typed it.
    const tunesheaf::WrapperIdentity configured = tunesheaf::ConfiguredWrapper(tunesheaf::IniFileName);
    const std::string wrapper = tunesheaf::ArchiveText(names, configured.name, "wrapper name");
    TTunesheafCreator writer(
        packedFile, names, [&](const std::string& text, int size) { return g_host.Call(names, text, size); },
        configured);
    const int result = writer.AddFiles(list, artist, album, wrapper, configured.id);
    if (result == E_NOT_SUPPORTED) ShowRefusal(writer.LastFailure());
    if (result != E_SUCCESS || !(flags & PK_PACK_MOVE_FILES)) return result;
    return DeleteMovedSources(list, packedFile);
}

// DeleteFiles in both forms; names are songs' names in the archives' code page.
int Delete(const std::string& packedFile, std::vector<std::string> names) {
    const platform::TextConverter converter;
#ifdef _WIN32
    const auto progress = [&](const std::string& text, int size) { return g_host.Call(converter, text, size); };
#else
    // Double Commander 1.0 divides by zero in its progress code when a delete
    // reports byte counts: tell it the share of songs done instead, as the
    // interface's negative percentages of the whole.
    std::size_t songs = 0, reported = 0;
    if (std::unique_ptr<OpenedArchive> reader = OpenReader(packedFile)) songs = reader->Songs.size();
    const auto progress = [&](const std::string& text, int) {
        const std::size_t percent = songs ? std::min<std::size_t>(100, 100 * ++reported / songs) : 100;
        return g_host.Call(converter, text, -1000 - static_cast<int>(percent));
    };
#endif
    // An album whose wrapper ID does not read takes the configured identity.
    TTunesheafCreator writer(packedFile, converter, progress, tunesheaf::ConfiguredWrapper(tunesheaf::IniFileName));
    return writer.RemoveFiles(names);
}

template <typename Char>
std::vector<std::basic_string<Char>> ParseList(const Char* text) {
    std::vector<std::basic_string<Char>> list;
    if (!text) return list;
    while (*text) {
        list.emplace_back(text);
        text += list.back().size() + 1;
    }
    return list;
}

std::string FromHost(const char* text) { return text ? platform::FileNameFromHost(text) : std::string(); }
std::string FromWide(const WcxChar* text) {
    return text ? platform::FileNameFromUtf16(reinterpret_cast<const char16_t*>(text)) : std::string();
}

std::vector<std::string> FileNamesFromHost(const char* list) {
    std::vector<std::string> names;
    for (const std::string& entry : ParseList(list)) names.push_back(platform::FileNameFromHost(entry));
    return names;
}

std::vector<std::string> FileNamesFromWide(const WcxChar* list) {
    std::vector<std::string> names;
    for (const auto& entry : ParseList(list)) names.push_back(FromWide(entry.c_str()));
    return names;
}

}  // namespace

ArchiveHandle WCX_CALL OpenArchive(tOpenArchiveData* ArchiveData) {
    if (!ArchiveData) return nullptr;
    ArchiveData->OpenResult = E_EOPEN;
    return packer::GuardedValue<ArchiveHandle>(nullptr, [&] {
        return ArchiveData->ArcName ? Open(FromHost(ArchiveData->ArcName), ArchiveData->OpenResult) : nullptr;
    });
}

ArchiveHandle WCX_CALL OpenArchiveW(tOpenArchiveDataW* ArchiveData) {
    if (!ArchiveData) return nullptr;
    ArchiveData->OpenResult = E_EOPEN;
    return packer::GuardedValue<ArchiveHandle>(nullptr, [&] {
        return ArchiveData->ArcName ? Open(FromWide(ArchiveData->ArcName), ArchiveData->OpenResult) : nullptr;
    });
}

int WCX_CALL ReadHeader(ArchiveHandle hArcData, tHeaderData* HeaderData) {
    return ReadHeaderInto(hArcData, HeaderData, kHeaderCommonSize);
}

int WCX_CALL ReadHeaderEx(ArchiveHandle hArcData, tHeaderDataEx* HeaderData) {
    return ReadHeaderInto(hArcData, HeaderData, kHeaderExCommonSize);
}

int WCX_CALL ReadHeaderExW(ArchiveHandle hArcData, tHeaderDataExW* HeaderData) {
    return ReadHeaderInto(hArcData, HeaderData, kHeaderExWCommonSize);
}

int WCX_CALL ProcessFile(ArchiveHandle hArcData, int Operation, char* DestPath, char* DestName) {
    return packer::Guarded(E_BAD_DATA, [&] {
        const std::string path = FromHost(DestPath);
        return Process(hArcData, Operation, DestPath ? path.c_str() : nullptr, FromHost(DestName));
    });
}

int WCX_CALL ProcessFileW(ArchiveHandle hArcData, int Operation, WcxChar* DestPath, WcxChar* DestName) {
    return packer::Guarded(E_BAD_DATA, [&] {
        const std::string path = FromWide(DestPath);
        return Process(hArcData, Operation, DestPath ? path.c_str() : nullptr, FromWide(DestName));
    });
}

int WCX_CALL CloseArchive(ArchiveHandle hArcData) {
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        if (!g_open.erase(hArcData)) return E_ECLOSE;
    }
    delete static_cast<OpenedArchive*>(hArcData);
    return E_SUCCESS;
}

int WCX_CALL GetPackerCaps() { return kPackerCaps; }

// Listing and extracting keep everything per archive; packing and deleting may
// ask the user and stay in the foreground.
int WCX_CALL GetBackgroundFlags() { return BACKGROUND_UNPACK; }

void WCX_CALL SetChangeVolProc(ArchiveHandle, tChangeVolProc) {}
void WCX_CALL SetChangeVolProcW(ArchiveHandle, tChangeVolProcW) {}

void WCX_CALL SetProcessDataProc(ArchiveHandle hArcData, tProcessDataProc pProcessDataProc) {
    OpenedArchive* archive = Opened(hArcData);
    (archive ? archive->callbacks : g_host).ansi = pProcessDataProc;
}

void WCX_CALL SetProcessDataProcW(ArchiveHandle hArcData, tProcessDataProcW pProcessDataProc) {
    OpenedArchive* archive = Opened(hArcData);
    (archive ? archive->callbacks : g_host).wide = pProcessDataProc;
}

int WCX_CALL CanYouHandleThisFile(char* FileName) {
    return packer::GuardedValue(0, [&] { return FileName && OpenReader(FromHost(FileName)) ? -1 : 0; });
}

int WCX_CALL CanYouHandleThisFileW(WcxChar* FileName) {
    return packer::GuardedValue(0, [&] { return FileName && OpenReader(FromWide(FileName)) ? -1 : 0; });
}

std::vector<std::string> packer::ParseFileList(const char* Text) { return ParseList(Text); }

int WCX_CALL PackFiles(char* PackedFile, char* /*SubPath*/, char* SrcPath, char* AddList, int Flags) {
    return packer::Guarded(
        E_EWRITE, [&] { return Pack(FromHost(PackedFile), FromHost(SrcPath), FileNamesFromHost(AddList), Flags); });
}

int WCX_CALL PackFilesW(WcxChar* PackedFile, WcxChar* /*SubPath*/, WcxChar* SrcPath, WcxChar* AddList, int Flags) {
    return packer::Guarded(
        E_EWRITE, [&] { return Pack(FromWide(PackedFile), FromWide(SrcPath), FileNamesFromWide(AddList), Flags); });
}

// The host names songs as it was shown them; a name the code page cannot hold
// names no song.
int WCX_CALL DeleteFiles(char* PackedFile, char* DeleteList) {
    return packer::Guarded(E_EWRITE, [&] {
        if (!PackedFile) return int{E_EOPEN};
        const platform::TextConverter names;
        std::vector<std::string> songs;
        for (const std::string& entry : FileNamesFromHost(DeleteList)) {
            try {
                songs.push_back(names.ToArchive(entry));
            } catch (const platform::CodePageError&) {
            }
        }
        return Delete(FromHost(PackedFile), songs);
    });
}

int WCX_CALL DeleteFilesW(WcxChar* PackedFile, WcxChar* DeleteList) {
    return packer::Guarded(E_EWRITE, [&] {
        if (!PackedFile) return int{E_EOPEN};
        const platform::TextConverter names;
        std::vector<std::string> songs;
        for (const auto& entry : ParseList(DeleteList)) {
            try {
                songs.push_back(names.FromUtf16(reinterpret_cast<const char16_t*>(entry.c_str())));
            } catch (const platform::CodePageError&) {
            }
        }
        return Delete(FromWide(PackedFile), songs);
    });
}

void WCX_CALL ConfigurePacker(void* /*Parent*/, void* /*DllInstance*/) {
    packer::Guarded(0, [] {
        packer::ConfigureWrapper(tunesheaf::IniFileName);
        return 0;
    });
}

void WCX_CALL PackSetDefaultParams(PackDefaultParamStruct* dps) {
#ifdef _WIN32
    // The configuration stays beside the file manager's executable.
    (void)dps;
#else
    // Beside the executable is no place to write on Linux: the configuration goes
    // into the host's own configuration folder, keeping its name.
    packer::Guarded(0, [&] {
        if (!dps || dps->size < static_cast<std::int32_t>(sizeof(PackDefaultParamStruct))) return 0;
        const std::string defaultIni(dps->DefaultIniName, strnlen(dps->DefaultIniName, sizeof dps->DefaultIniName));
        const std::size_t slash = defaultIni.rfind('/');
        if (slash != std::string::npos)
            tunesheaf::IniFileName =
                platform::JoinPath(defaultIni.substr(0, slash), platform::BaseName(tunesheaf::IniFileName));
        return 0;
    });
#endif
}

#ifndef _WIN32
void WCX_CALL ExtensionInitialize(tExtensionStartupInfo* StartupInfo) {
    packer::Guarded(0, [&] {
        packer::UseHostDialogs(StartupInfo);
        return 0;
    });
}

void WCX_CALL ExtensionFinalize(void*) {
    packer::Guarded(0, [] {
        packer::UseHostDialogs(nullptr);
        return 0;
    });
}
#endif

#include "packer/packU.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/tunesheaf.h"
#include "engine/writer.h"
#include "packer/cfginfofrm.h"
#include "packer/configU.h"
#include "packer/export_guard.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path.h"

using tunesheaf::TTunesheafCreator;
using tunesheaf::TTunesheafExtractor;

namespace {

constexpr int kPackerCaps = PK_CAPS_NEW | PK_CAPS_MODIFY | PK_CAPS_MULTIPLE | PK_CAPS_DELETE | PK_CAPS_OPTIONS |
                            PK_CAPS_BY_CONTENT | PK_CAPS_HIDE;
static_assert(kPackerCaps == 351);

TTunesheafExtractor* Reader(ArchiveHandle handle) { return static_cast<TTunesheafExtractor*>(handle); }

// Copies text into a fixed name field, cut so that the NUL always fits.
void CopyName(char (&field)[kWcxNameSize], const std::string& text) {
    std::size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Opens and scans; null when the file is missing, locked or not an album archive.
std::unique_ptr<TTunesheafExtractor> OpenReader(const char* fileName) {
    if (!fileName || !platform::PathExists(fileName)) return nullptr;
    try {
        auto reader = std::make_unique<TTunesheafExtractor>(fileName);
        if (reader->ReadArchive(false)) return reader;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void FillHeaderData(TTunesheafExtractor& reader) {
    const tunesheaf::TSong& song = reader.Songs[static_cast<std::size_t>(reader.CurrentIndex)];
    tHeaderData& h = reader.HeaderData;
    std::memset(&h, 0, sizeof h);
    CopyName(h.ArcName, reader.FileName);
    CopyName(h.FileName, tunesheaf::PlainFileName(song.Name));
    h.PackSize = song.Size;
    h.UnpSize = song.Size;
    h.FileTime = platform::HostFileTimeNow();
}

}  // namespace

ArchiveHandle WCX_CALL OpenArchive(tOpenArchiveData* ArchiveData) {
    if (!ArchiveData) return nullptr;
    try {
        auto reader = OpenReader(ArchiveData->ArcName);
        ArchiveData->OpenResult = reader ? E_SUCCESS : E_EOPEN;
        return reader.release();
    } catch (...) {
        ArchiveData->OpenResult = E_EOPEN;
        return nullptr;
    }
}

int WCX_CALL ReadHeader(ArchiveHandle hArcData, tHeaderData* HeaderData) {
    return packer::Guarded(E_BAD_DATA, [&]() -> int {
        TTunesheafExtractor* reader = Reader(hArcData);
        if (!reader || !HeaderData) return E_BAD_DATA;
        if (reader->CurrentIndex < 0 || static_cast<std::size_t>(reader->CurrentIndex) >= reader->Songs.size())
            return E_END_ARCHIVE;
        FillHeaderData(*reader);
#if defined(_WIN32) && !defined(_WIN64)
        std::memcpy(HeaderData, &reader->HeaderData, sizeof(tHeaderData));
#else
        std::memcpy(HeaderData, &reader->HeaderData, kHeaderCommonSize);
#endif
        return E_SUCCESS;
    });
}

int WCX_CALL ProcessFile(ArchiveHandle hArcData, int Operation, char* DestPath, char* DestName) {
    return packer::Guarded(E_BAD_DATA, [&]() -> int {
        TTunesheafExtractor* reader = Reader(hArcData);
        if (!reader) return E_BAD_DATA;
        if (reader->CurrentIndex < 0 || static_cast<std::size_t>(reader->CurrentIndex) >= reader->Songs.size())
            return E_END_ARCHIVE;
        if (Operation == PK_SKIP || Operation == PK_TEST) {
            reader->SkipCurrent();
            return E_SUCCESS;
        }
        std::string target = DestName ? DestName : "";
        if (DestPath) target = std::string(DestPath) + target;
        return static_cast<int>(reader->ExtractCurrent(target));
    });
}

int WCX_CALL CloseArchive(ArchiveHandle hArcData) {
    if (!hArcData) return E_ECLOSE;
    delete Reader(hArcData);
    return E_SUCCESS;
}

int WCX_CALL GetPackerCaps() { return kPackerCaps; }

void WCX_CALL SetChangeVolProc(ArchiveHandle, tChangeVolProc) {}

void WCX_CALL SetProcessDataProc(ArchiveHandle, tProcessDataProc pProcessDataProc) {
    tunesheaf::ProcessDataProc = pProcessDataProc;
}

int WCX_CALL CanYouHandleThisFile(char* FileName) { return OpenReader(FileName) ? -1 : 0; }

std::vector<std::string> packer::ParseFileList(const char* Text) {
    std::vector<std::string> list;
    if (!Text) return list;
    while (*Text) {
        list.emplace_back(Text);
        Text += list.back().size() + 1;
    }
    return list;
}

int WCX_CALL PackFiles(char* PackedFile, char* /*SubPath*/, char* SrcPath, char* AddList, int /*Flags*/) {
    return packer::Guarded(E_EWRITE, [&]() -> int {
        if (!PackedFile || !*PackedFile) return E_ECREATE;
        std::string artist, album;
        if (!platform::PathExists(PackedFile) &&
            !packer::AskAlbumInfo(packer::IniFileName, PackedFile, artist, album))
            return E_EABORTED;
        // The host names the files relative to SrcPath: packing them by those names
        // alone would pick up other files in the process's current folder.
        std::vector<std::string> list = packer::ParseFileList(AddList);
        const std::string source = SrcPath ? SrcPath : "";
        for (std::string& entry : list)
            if (!platform::IsAbsolutePath(entry)) entry = platform::JoinPath(source, entry);
        return TTunesheafCreator(PackedFile).AddFiles(list, artist, album, "", -1);
    });
}

int WCX_CALL DeleteFiles(char* PackedFile, char* DeleteList) {
    return packer::Guarded(E_EWRITE, [&]() -> int {
        if (!PackedFile) return E_EOPEN;
        std::vector<std::string> list = packer::ParseFileList(DeleteList);
        return TTunesheafCreator(PackedFile).RemoveFiles(list);
    });
}

void WCX_CALL ConfigurePacker(void* /*Parent*/, void* /*DllInstance*/) {
    packer::Guarded(0, [] {
        packer::ConfigureWrapper(packer::IniFileName);
        return 0;
    });
}

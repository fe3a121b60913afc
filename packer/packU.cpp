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
#include "platform/msgbox.h"
#include "platform/path.h"

using tunesheaf::TTunesheafCreator;
using tunesheaf::TTunesheafExtractor;

namespace {

constexpr int kPackerCaps = PK_CAPS_NEW | PK_CAPS_MODIFY | PK_CAPS_MULTIPLE | PK_CAPS_DELETE | PK_CAPS_OPTIONS |
                            PK_CAPS_BY_CONTENT | PK_CAPS_HIDE;
static_assert(kPackerCaps == 351);

// What the host holds between OpenArchive and CloseArchive: the reader and the
// header record handed out from it.
struct OpenedArchive : TTunesheafExtractor {
    using TTunesheafExtractor::TTunesheafExtractor;
    tHeaderData HeaderData{};
};

OpenedArchive* Reader(ArchiveHandle handle) { return static_cast<OpenedArchive*>(handle); }

// Copies text into a fixed name field, cut so that the NUL always fits.
void CopyName(char (&field)[kWcxNameSize], const std::string& text) {
    std::size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Opens and scans; null when the file is missing, locked or not an album archive.
std::unique_ptr<OpenedArchive> OpenReader(const char* fileName) {
    if (!fileName || !platform::PathExists(fileName)) return nullptr;
    try {
        auto reader = std::make_unique<OpenedArchive>(fileName);
        if (reader->ReadArchive(false)) return reader;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void FillHeaderData(OpenedArchive& reader) {
    const tunesheaf::TSong& song = reader.Songs[static_cast<std::size_t>(reader.CurrentIndex)];
    tHeaderData& h = reader.HeaderData;
    std::memset(&h, 0, sizeof h);
    CopyName(h.ArcName, reader.FileName);
    CopyName(h.FileName, tunesheaf::ListedName(song.Name));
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
        OpenedArchive* reader = Reader(hArcData);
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
        OpenedArchive* reader = Reader(hArcData);
        if (!reader) return E_BAD_DATA;
        if (reader->CurrentIndex < 0 || static_cast<std::size_t>(reader->CurrentIndex) >= reader->Songs.size())
            return E_END_ARCHIVE;
        switch (Operation) {
            case PK_SKIP: return reader->SkipCurrent();
            case PK_TEST: return reader->TestCurrent();
            default: {
                const std::string name = DestName ? DestName : "";
                return reader->ExtractCurrent(DestPath ? platform::JoinPath(DestPath, name) : name);
            }
        }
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

namespace {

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

}  // namespace

int WCX_CALL PackFiles(char* PackedFile, char* /*SubPath*/, char* SrcPath, char* AddList, int Flags) {
    return packer::Guarded(E_EWRITE, [&]() -> int {
        if (!PackedFile || !*PackedFile) return E_ECREATE;
        std::string artist, album;
        if (!platform::PathExists(PackedFile) &&
            !packer::ShowAlbumInfoDialog(packer::IniFileName, PackedFile, artist, album))
            return E_EABORTED;
        // The host names the files relative to SrcPath: packing them by those names
        // alone would pick up other files in the process's current folder.
        std::vector<std::string> list = packer::ParseFileList(AddList);
        const std::string source = SrcPath ? SrcPath : "";
        for (std::string& entry : list)
            if (!platform::IsAbsolutePath(entry)) entry = platform::JoinPath(source, entry);
        const std::vector<std::string> sources = list;  // AddFiles turns list into its work list
        const int result = TTunesheafCreator(PackedFile).AddFiles(list, artist, album, "", -1);
        if (result != E_SUCCESS || !(Flags & PK_PACK_MOVE_FILES)) return result;
        return DeleteMovedSources(sources, PackedFile);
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
        std::string artist, album;
        packer::ShowAlbumInfoDialog(packer::IniFileName, "", artist, album);
        return 0;
    });
}

/*
 * Routes the plug-in's questions and messages through the dialog functions that the host hands
 * over at start-up. UseHostDialogs stores the host's input-box and message-box pointers and points
 * the platform message box at HostMessageBox, or gives it an empty sink when the host offers none.
 * AskAlbumInfo, installed as the album-info dialog when the library loads, asks for artist and
 * album through the input box. Without an input box it takes them from an "Artist - Album" archive
 * name. With an empty name it asks only for the wrapper identity.
 */
#include "packer/hostdialogs.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/writer.h"
#include "packer/cfginfofrm.h"
#include "engine/config_file.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace packer {

namespace {

// Null until UseHostDialogs takes them from the start-up record; Ask runs only after AskAlbumInfo
// has checked g_inputBox.
std::atomic<tInputBoxProc> g_inputBox{nullptr};
std::atomic<tMessageBoxProc> g_messageBox{nullptr};

constexpr const char* kCaption = "Songcrate";

// The host's input box with value as the proposal; false when the user cancelled.
bool Ask(const std::string& prompt, std::string& value) {
    // The host writes its answer into this buffer; strncpy keeps the last byte NUL, so a longer
    // proposal is cut at 2047 bytes.
    std::vector<char> buffer(2048, '\0');
    std::strncpy(buffer.data(), value.c_str(), buffer.size() - 1);
    // Copies, because the host's functions take non-const char pointers.
    std::string caption = kCaption, text = prompt;
    if (!g_inputBox.load()(&caption[0], &text[0], 0, buffer.data(), static_cast<int>(buffer.size()))) return false;
    value = buffer.data();
    return true;
}

platform::MsgResult HostMessageBox(const platform::MessageBoxRequest& request) {
    // Any button set other than YesNo or OkCancel becomes a plain OK. The icon is ORed in, so
    // YesNo with Question gives 0x04 | 0x20 = 0x24.
    std::int32_t flags = request.buttons == platform::MsgButtons::YesNo      ? kHostMbYesNo
                         : request.buttons == platform::MsgButtons::OkCancel ? kHostMbOkCancel
                                                                              : kHostMbOk;
    switch (request.icon) {
        case platform::MsgIcon::Warning: flags |= kHostMbIconWarning; break;
        case platform::MsgIcon::Error: flags |= kHostMbIconError; break;
        case platform::MsgIcon::Question: flags |= kHostMbIconQuestion; break;
        case platform::MsgIcon::Information: flags |= kHostMbIconInformation; break;
        case platform::MsgIcon::None: break;
    }
    std::string text = request.text, caption = request.caption;
    // Any other answer, including OK, reads as Ok.
    switch (g_messageBox.load()(&text[0], &caption[0], flags)) {
        case kHostIdYes: return platform::MsgResult::Yes;
        case kHostIdNo: return platform::MsgResult::No;
        case kHostIdCancel: return platform::MsgResult::Cancel;
        default: return platform::MsgResult::Ok;
    }
}

void Warn(const std::string& text) {
    platform::ShowMessageBox({nullptr, text, "Error", platform::MsgIcon::Warning});
}

// The wrapper identity, asked and kept as the configuration dialog would.
void AskWrapperIdentity(const std::string& iniFile) {
    std::string name;
    std::int32_t id;
    // The profile's current values become the proposals the user edits.
    tunesheaf::ReadDialogWrapperConfig(iniFile, name, id);
    std::string idText = std::to_string(id);
    if (!Ask("Wrapper name (you)", name)) return;
    // Asks again until the ID parses as a whole number. A cancel at any question writes nothing.
    for (;;) {
        if (!Ask("Wrapper ID", idText)) return;
        if (platform::ParseProfileInteger(idText)) break;
        Warn("\"" + idText + "\" is not a whole number.");
    }
    tunesheaf::WriteWrapperConfig(iniFile, name, *platform::ParseProfileInteger(idText));
}

// What the dialog's OK does besides answering: the identity it showed is kept, so
// a first album and every later one carry the same. A file that cannot be written
// is named, and the album is made all the same.
void KeepWrapperIdentity(const std::string& iniFile) {
    std::string name;
    std::int32_t id;
    tunesheaf::ReadDialogWrapperConfig(iniFile, name, id);
    try {
        tunesheaf::WriteWrapperConfig(iniFile, name, id);
    } catch (const platform::FileError& error) {
        Warn(error.what());
    }
}

bool AskAlbumInfo(const std::string& iniFile, const std::string& archiveName, std::string& artist,
                  std::string& album) {
    // Configuration mode: the answer is false, so no album is made.
    if (archiveName.empty()) {
        if (g_inputBox) AskWrapperIdentity(iniFile);
        return false;
    }
    std::string proposedArtist, proposedAlbum;
    const bool named = ArtistAndAlbumFromName(archiveName, proposedArtist, proposedAlbum);
    // An unsplittable name throws WriterError, which Guarded shows and turns into E_ECREATE.
    if (!g_inputBox) {
        if (!named)
            throw tunesheaf::WriterError(E_ECREATE, "The name of a new album archive must read \"Artist - Album\": "
                                                    "there is no other way to ask for them here.");
        artist = proposedArtist, album = proposedAlbum;
        return true;
    }
    for (;;) {
        if (!Ask("Artist", proposedArtist) || !Ask("Album", proposedAlbum)) return false;
        // Both must be non-empty; the typed values stay as the next proposals.
        if (!proposedArtist.empty() && !proposedAlbum.empty()) break;
        Warn("You must enter the artist and album information!");
    }
    // The identity is kept only after both answers are confirmed.
    KeepWrapperIdentity(iniFile);
    artist = proposedArtist, album = proposedAlbum;
    return true;
}

// In place from the moment the library is loaded.
[[maybe_unused]] const bool g_installed = (SetAlbumInfoDialog(AskAlbumInfo), true);

}  // namespace

void UseHostDialogs(const tExtensionStartupInfo* info) {
    // Both pointers count only when StructSize reaches past MessageBox. On a 64-bit build that is
    // 32780 + 8 = 32788 bytes.
    const bool offered = info && info->StructSize >= offsetof(tExtensionStartupInfo, MessageBox) + sizeof(void*);
    g_inputBox = offered ? info->InputBox : nullptr;
    g_messageBox = offered ? info->MessageBox : nullptr;
    platform::SetMessageBoxSink(g_messageBox ? platform::MessageBoxSink(HostMessageBox) : platform::MessageBoxSink());
}

}  // namespace packer

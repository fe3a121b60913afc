/*
 * Routes the packer's album-information requests to a replaceable dialog function. When no
 * replacement is set, the call goes to the Windows form, or, without windows, to a name-based
 * fallback. ArtistAndAlbumFromName is shared by the fallback and by the form's pre-fill.
 */
#include "packer/cfginfofrm.h"

#include <utility>

#include "platform/path.h"
#ifdef _WIN32
#include "packer/configdialog_win32.h"
#endif

namespace packer {

namespace {

#ifdef _WIN32
bool SystemDialog(const std::string& iniFile, const std::string& archiveName, std::string& artist,
                  std::string& album) {
    return RunConfigInfoForm(iniFile, archiveName, artist, album);
}
#else
// Where no dialog can be shown, the archive's name is the only source of artist
// and album: what the dialog would pre-fill, confirmed as it stands.
bool SystemDialog(const std::string&, const std::string& archiveName, std::string& artist, std::string& album) {
    return ArtistAndAlbumFromName(archiveName, artist, album);
}
#endif

// It starts empty, so the default route is SystemDialog until SetAlbumInfoDialog installs
// something else.
AlbumInfoDialog& Current() {
    static AlbumInfoDialog dialog;
    return dialog;
}

}  // namespace

// An example: "Night Trio - Blue Hours.mp3" loses its part from the last dot and then splits at
// the first " - ", giving Artist "Night Trio" and Album "Blue Hours". On false, both outputs are
// left untouched.
bool ArtistAndAlbumFromName(const std::string& ArchiveName, std::string& Artist, std::string& Album) {
    std::string base = platform::BaseName(ArchiveName);
    const std::size_t dot = base.rfind('.');
    // Only the last extension goes, so "A - B.v2.mp3" gives the album "B.v2".
    if (dot != std::string::npos) base.erase(dot);
    const std::size_t split = base.find(" - ");
    if (split == std::string::npos) return false;
    Artist = base.substr(0, split);
    Album = base.substr(split + 3);
    return true;
}

bool ShowAlbumInfoDialog(const std::string& IniFile, const std::string& ArchiveName, std::string& Artist,
                         std::string& Album) {
    return Current() ? Current()(IniFile, ArchiveName, Artist, Album)
                     : SystemDialog(IniFile, ArchiveName, Artist, Album);
}

bool AskAlbumInfo(const std::string& IniFile, const std::string& ArchiveName, std::string& Artist,
                  std::string& Album) {
    return ShowAlbumInfoDialog(IniFile, ArchiveName, Artist, Album);
}

void ConfigureWrapper(const std::string& IniFile) {
    std::string artist, album;
    // The result is ignored. With an empty archive name only the wrapper identity is edited.
    ShowAlbumInfoDialog(IniFile, "", artist, album);
}

// std::exchange hands back the previous function, so a test can put it back when it is done.
AlbumInfoDialog SetAlbumInfoDialog(AlbumInfoDialog dialog) { return std::exchange(Current(), std::move(dialog)); }

}  // namespace packer

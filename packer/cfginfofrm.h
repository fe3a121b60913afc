// The album-information dialog as the packer exports reach it.
#pragma once

#include <functional>
#include <string>

namespace packer {

// Asks for artist and album of the new archive ArchiveName (empty: only the wrapper
// identity is configured) and keeps the wrapper identity in IniFile. True on OK,
// with Artist and Album set; false when the user cancelled, with both untouched.
// On Windows this is the dialog; without windows, artist and album come from the
// archive's name as the dialog would pre-fill them.
bool ShowAlbumInfoDialog(const std::string& IniFile, const std::string& ArchiveName, std::string& Artist,
                         std::string& Album);

// What PackFiles shows for a new archive.
bool AskAlbumInfo(const std::string& IniFile, const std::string& ArchiveName, std::string& Artist,
                  std::string& Album);
// What ConfigurePacker shows: the wrapper identity only.
void ConfigureWrapper(const std::string& IniFile);

using AlbumInfoDialog = std::function<bool(const std::string& IniFile, const std::string& ArchiveName,
                                           std::string& Artist, std::string& Album)>;

// Replaces the dialog (tests); an empty one restores the default. Returns the one
// that was in place.
AlbumInfoDialog SetAlbumInfoDialog(AlbumInfoDialog dialog);

// Artist and album as the dialog pre-fills them from the archive's name: its base
// name split at the first " - ". False when the name does not split.
bool ArtistAndAlbumFromName(const std::string& ArchiveName, std::string& Artist, std::string& Album);

}  // namespace packer

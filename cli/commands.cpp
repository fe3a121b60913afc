/*
 * Carries out the tool's commands (create, add, remove, list, info, extract and verify) on album
 * archives. Reading goes through OpenArchive, which hands back a TTunesheafExtractor. Writing goes
 * through a TTunesheafCreator, whose result CheckWriterResult turns into a Refusal. Typed names
 * and texts pass through a TextConverter built from settings.codePage, both into the archive's
 * code page and back out. Each command returns 0 when it returns at all; every failure leaves as a
 * thrown Refusal naming the file. The success line goes through Summary, so it is silent when
 * settings.quiet is set.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "cli/errors.h"
#include "cli/progress.h"
#include "cli/songfiles.h"
#include "cli/verify.h"
#include "engine/config_file.h"
#include "engine/extract_song.h"
#include "engine/tunesheaf.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/text.h"

namespace cli {

namespace {

using tunesheaf::TSong;
using tunesheaf::TTunesheafCreator;
using tunesheaf::TTunesheafExtractor;

// A reader's failure to read the file, as the tool says it.
std::string CannotRead(const tunesheaf::Failure& failure) { return "could not be read (" + failure.text + ")."; }

// The existence and folder checks come before the reader is built, so those two cases get their
// own message. After that, a ReadError failure is reported as unreadable and any other failure as
// "not an album archive". On success the caller owns the reader.
std::unique_ptr<TTunesheafExtractor> OpenArchive(const std::string& archive) {
    if (!platform::PathExists(archive)) throw Refusal(archive, "no such file.");
    if (platform::IsDirectory(archive)) throw Refusal(archive, "is a folder, not an album archive.");
    auto reader = std::make_unique<TTunesheafExtractor>(archive);
    if (reader->ReadArchive(false)) return reader;
    const tunesheaf::Failure& failure = reader->LastFailure();
    if (failure.kind == tunesheaf::FailureKind::ReadError) throw Refusal(archive, CannotRead(failure));
    throw Refusal(archive, "not an album archive (" + failure.text + ").");
}

// A typed text for archive; refused when the archive's code page cannot hold it.
std::string ArchiveText(const platform::TextConverter& text, const std::string& archive, const std::string& what,
                        const std::string& native) {
    // Converts a native text into the archive's code page; a CodePageError becomes a Refusal that
    // says which text (what) could not be stored.
    try {
        return text.ToArchive(native);
    } catch (const platform::CodePageError& e) {
        throw Refusal(archive, "cannot store " + what + ": " + e.what());
    }
}

// A song name typed to find a song; one the code page cannot hold names no song.
std::string SongNameToFind(const platform::TextConverter& text, const std::string& archive, const std::string& name) {
    // A name that the code page cannot hold cannot match any stored name, so the CodePageError is
    // reported as "no song named" rather than as a storage failure.
    try {
        return text.ToArchive(name);
    } catch (const platform::CodePageError& e) {
        throw Refusal(archive, "has no song named \"" + name + "\": " + e.what());
    }
}

// Case-insensitive through AnsiUpperCase on both sides, so "Track.mp3" and "TRACK.MP3" name the
// same song.
bool SameSongName(const std::string& a, const std::string& b) {
    return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}

// Turns the writer's result into the tool's: 0, or a Refusal. Interrupting ends
// the work through the cancel path, so 21 covers Ctrl+C too.
void CheckWriterResult(int code, const std::string& archive, const tunesheaf::Failure& failure, bool existed) {
    // The suffix depends on whether the archive existed before the writer ran. In the default case
    // the writer's own failure text is used, and only when it is empty is the bare code shown, for
    // example "refused (code 9). Nothing was written."
    const std::string unchanged = existed ? " The archive is unchanged." : " Nothing was written.";
    switch (code) {
        case E_SUCCESS: return;
        case E_EABORTED: throw Refusal(archive, "cancelled." + unchanged);
        case E_BAD_ARCHIVE: throw Refusal(archive, "not an album archive." + unchanged);
        case E_EREAD: throw Refusal(archive, CannotRead(failure) + unchanged);
        default:
            throw Refusal(archive, (failure.text.empty() ? "refused (code " + std::to_string(code) + ")."
                                                         : failure.text) + unchanged);
    }
}

void Summary(const Settings& settings, const std::string& line) {
    if (!settings.quiet) std::printf("%s\n", line.c_str());
}

// Chooses singular only for exactly one: 1 gives "1 song", 0 gives "0 songs".
std::string SongsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " song" : " songs"); }

// Packs files into archive, new or existing; the wrapper ID -1 takes the identity
// of the tool's configuration file.
void Pack(const Settings& settings, const std::string& archive, const std::vector<std::string>& files,
          const std::string& artist, const std::string& album, const WrapperIdentity& wrapper, bool existing) {
    // All three texts and the song files are converted before the writer is made, so a code-page
    // refusal here happens before anything is written.
    const platform::TextConverter text(settings.codePage);
    const std::string storedArtist = ArchiveText(text, archive, "the artist", artist);
    const std::string storedAlbum = ArchiveText(text, archive, "the album title", album);
    const std::string storedWrapper = ArchiveText(text, archive, "the wrapper name", wrapper.name);
    const SongFiles songs(files, text);

    platform::CatchInterrupt();
    int code;
    tunesheaf::Failure failure;
    {
        Progress progress(!settings.quiet, text, songs.TotalBytes());
        TTunesheafCreator writer(archive, text, progress.Sink(), tunesheaf::ConfiguredWrapper(tunesheaf::IniFileName));
        code = writer.AddFiles(files, storedArtist, storedAlbum, storedWrapper, wrapper.id);
        failure = writer.LastFailure();
    }
    CheckWriterResult(code, archive, failure, existing);
}

// Builds one object per song, in archive order; the name is converted to UTF-8, and ordered_json
// keeps the keys in the order name, size, offset.
nlohmann::ordered_json SongsJson(const TTunesheafExtractor& reader, const platform::TextConverter& text) {
    nlohmann::ordered_json songs = nlohmann::ordered_json::array();
    for (const TSong& song : reader.Songs)
        songs.push_back({{"name", text.ToUtf8(song.Name)}, {"size", song.Size}, {"offset", song.Offset}});
    return songs;
}

void PrintJson(const nlohmann::ordered_json& json) { std::printf("%s\n", json.dump(2).c_str()); }

// One song to be written: its index in reader.Songs and the full path of its file.
struct Destination {
    std::size_t index;  // in the archive
    std::string path;
};

// Where the selected songs go, and the songs no file here can take.
struct ExtractionPlan {
    std::vector<Destination> destinations;
    std::vector<std::string> unwritable;  // each: the song's name and why
};

// With no names given, every song is selected, in archive order. Otherwise each name selects every
// song whose stored name, or that name reduced by PlainFileName, matches it. An index is added
// only once, so a second name matching song 5 adds nothing. One unknown name refuses the whole
// command before anything is written.
std::vector<std::size_t> SelectSongs(const TTunesheafExtractor& reader, const platform::TextConverter& text,
                                     const std::vector<std::string>& names) {
    std::vector<std::size_t> selected;
    if (names.empty()) {
        for (std::size_t i = 0; i < reader.Songs.size(); ++i) selected.push_back(i);
        return selected;
    }
    for (const std::string& name : names) {
        const std::string wanted = SongNameToFind(text, reader.FileName, name);
        bool found = false;
        for (std::size_t i = 0; i < reader.Songs.size(); ++i) {
            const std::string& stored = reader.Songs[i].Name;
            if (SameSongName(stored, wanted) || SameSongName(tunesheaf::PlainFileName(stored), wanted)) {
                if (std::find(selected.begin(), selected.end(), i) == selected.end()) selected.push_back(i);
                found = true;
            }
        }
        if (!found) throw Refusal(reader.FileName, "has no song named \"" + name + "\".");
    }
    return selected;
}

// Where each selected song goes: inside folder whatever its stored name says, and
// never onto a file that exists unless overwrite allows it. Checked for all songs
// before the first is written.
ExtractionPlan PlanDestinations(const TTunesheafExtractor& reader, const platform::TextConverter& text,
                                const std::vector<std::size_t>& selected, const std::string& folder, bool overwrite) {
    // keys holds the uppercased native names already planned, so name clashes are found across the
    // whole selection.
    ExtractionPlan plan;
    std::unordered_set<std::string> keys;
    for (std::size_t index : selected) {
        const TSong& song = reader.Songs[index];
        std::string name;
        try {
            // A name that cannot be converted refuses the whole run, giving the song's 1-based
            // position, for example "song 3" for index 2.
            name = text.ToNative(tunesheaf::PlainFileName(song.Name));
        } catch (const platform::CodePageError& e) {
            throw Refusal(reader.FileName, "the name of song " + std::to_string(index + 1) +
                                               " cannot be written as a file name here: " + e.what());
        }
        // A name this system's files cannot have is passed over and named at the end.
        const std::string fault = tunesheaf::DestinationNameFault(name);
        if (!fault.empty()) {
            plan.unwritable.push_back("\"" + Shown(text, song.Name) + "\" (" + fault + ")");
            continue;
        }
        const std::string path = platform::JoinPath(folder, name);
        // One look at a new file's name; the rest only for a file that is there.
        const bool there = platform::PathExists(path);
        // The file-system checks run only when the path exists. Overwriting the archive itself is
        // refused even when --overwrite is given.
        if (there && platform::SameFile(path, reader.FileName))
            throw Refusal(path, "is the album archive being read; no song is written over it.");
        // The check is case-insensitive and applies to new files too, so songs stored as "A.mp3"
        // and "a.mp3" cannot both be extracted into one folder.
        if (!keys.insert(platform::AnsiUpperCase(name)).second)
            throw Refusal(path, "two songs of the archive would both be written to this file.");
        if (there && platform::IsDirectory(path)) throw Refusal(path, "a folder of this name is in the way.");
        if (there && !overwrite) throw Refusal(path, "exists already; give --overwrite to replace it.");
        plan.destinations.push_back({index, path});
    }
    return plan;
}

}  // namespace

// Refuses an existing path so that create never writes over a file; adding to an archive is left
// to Add.
int Create(const Settings& settings, const std::string& archive, const std::vector<std::string>& files,
           const std::string& artist, const std::string& album, const std::optional<WrapperIdentity>& wrapper) {
    if (platform::PathExists(archive))
        throw Refusal(archive, "exists already; use \"songcrate add\" to add songs to it.");
    // Without a wrapper given, -1 makes the writer read the configuration file, as the packer does.
    Pack(settings, archive, files, artist, album, wrapper.value_or(WrapperIdentity{"", -1}), false);
    // The count is of the files given, not of songs read back from the archive.
    Summary(settings, "Created " + archive + " with " + SongsText(files.size()) + ".");
    return 0;
}

int Add(const Settings& settings, const std::string& archive, const std::vector<std::string>& files) {
    if (!platform::PathExists(archive))
        throw Refusal(archive, "no such file; use \"songcrate create\" to make a new album.");
    // The reader returned here is discarded at the end of the statement. The call is made only for
    // its refusal, and the archive is closed again before Pack opens it.
    OpenArchive(archive);  // the reason when it is not an album archive
    // Empty artist and album texts and wrapper ID -1 are passed for an archive that already
    // exists.
    Pack(settings, archive, files, "", "", WrapperIdentity{"", -1}, true);
    Summary(settings, "Added " + SongsText(files.size()) + " to " + archive + ".");
    return 0;
}

// Every name must match a song before the writer starts, so one unknown name leaves the archive
// untouched.
int Remove(const Settings& settings, const std::string& archive, const std::vector<std::string>& names) {
    const platform::TextConverter text(settings.codePage);
    std::vector<std::string> stored;
    {
        const auto reader = OpenArchive(archive);
        std::unordered_set<std::string> songKeys;
        for (const TSong& song : reader->Songs) songKeys.insert(platform::AnsiUpperCase(song.Name));
        for (const std::string& name : names) {
            const std::string wanted = SongNameToFind(text, archive, name);
            // The typed name is reduced by PlainFileName before the lookup, while the set holds
            // the full stored names. The unreduced converted name is what goes to the writer.
            const bool found = songKeys.count(platform::AnsiUpperCase(tunesheaf::PlainFileName(wanted))) != 0;
            if (!found) throw Refusal(archive, "has no song named \"" + name + "\". The archive is unchanged.");
            stored.push_back(wanted);
        }
    }  // the writer opens the archive itself
    platform::CatchInterrupt();
    int code;
    tunesheaf::Failure failure;
    std::size_t removed = 0;
    {
        Progress progress(!settings.quiet, text, 0);
        TTunesheafCreator writer(archive, platform::TextConverter(), progress.Sink(),
                                 tunesheaf::ConfiguredWrapper(tunesheaf::IniFileName));
        code = writer.RemoveFiles(stored);
        failure = writer.LastFailure();
        // The summary uses the writer's own count of removed songs, not the number of names given.
        removed = writer.SongsRemoved;
    }
    CheckWriterResult(code, archive, failure, true);
    Summary(settings, "Removed " + SongsText(removed) + " from " + archive + ".");
    return 0;
}

int List(const Settings& settings, const std::string& archive, bool json) {
    const platform::TextConverter text(settings.codePage);
    const auto reader = OpenArchive(archive);
    if (json) {
        PrintJson(SongsJson(*reader, text));
        return 0;
    }
    // One song name per line, in archive order, shown through the tool's code page.
    for (const TSong& song : reader->Songs) std::printf("%s\n", Shown(text, song.Name).c_str());
    return 0;
}

int Info(const Settings& settings, const std::string& archive, bool json) {
    const platform::TextConverter text(settings.codePage);
    const auto reader = OpenArchive(archive);
    if (json) {
        nlohmann::ordered_json info;
        info["album"] = text.ToUtf8(reader->Album);
        info["artist"] = text.ToUtf8(reader->Artist);
        info["wrapper"] = text.ToUtf8(reader->Wrapper);
        info["wrapper_id"] = reader->WrapperID;
        info["songs"] = SongsJson(*reader, text);
        PrintJson(info);
        return 0;
    }
    // Summed in 64 bits so that many large songs cannot overflow the total.
    std::int64_t total = 0;
    for (const TSong& song : reader->Songs) total += song.Size;
    std::printf("Archive:  %s\nAlbum:    %s\nArtist:   %s\nWrapper:  %s (ID %d)\nSongs:    %zu, %lld bytes\n",
                archive.c_str(), Shown(text, reader->Album).c_str(),
                Shown(text, reader->Artist).c_str(), Shown(text, reader->Wrapper).c_str(),
                static_cast<int>(reader->WrapperID), reader->Songs.size(), static_cast<long long>(total));
    // The column header is printed only when at least one row follows it.
    if (!reader->Songs.empty()) std::printf("\n%12s %12s  %s\n", "Size", "Offset", "Name");
    for (const TSong& song : reader->Songs)
        std::printf("%12d %12d  %s\n", static_cast<int>(song.Size), static_cast<int>(song.Offset),
                    Shown(text, song.Name).c_str());
    return 0;
}

int Extract(const Settings& settings, const std::string& archive, const std::string& folder,
            const std::vector<std::string>& names, bool overwrite) {
    const platform::TextConverter text(settings.codePage);
    // The folder, the archive, the selection and the whole destination plan are all checked before
    // any file is written, so each refusal up to this point leaves the disk unchanged.
    if (!platform::IsDirectory(folder)) throw Refusal(folder, "no such folder.");
    const auto reader = OpenArchive(archive);
    const std::vector<std::size_t> selected = SelectSongs(*reader, text, names);
    const ExtractionPlan planned = PlanDestinations(*reader, text, selected, folder, overwrite);
    const std::vector<Destination>& plan = planned.destinations;

    std::int64_t total = 0;
    // The progress total counts only planned songs; songs with unwritable names are left out.
    for (const Destination& dest : plan) total += reader->Songs[dest.index].Size;
    platform::CatchInterrupt();
    Progress progress(!settings.quiet, text, total);
    reader->SetProgress(progress.Sink());
    // A file that comes while the songs are written is no more replaced than one found before.
    tunesheaf::TExtractionRun run(*reader, overwrite);
    // Reads run.Written() at the moment it is called, so the message reflects how far the run got
    // when it stopped.
    const auto extracted = [&] {
        return std::to_string(run.Written()) + " of " + SongsText(plan.size()) +
               " were extracted completely, none in part.";
    };
    for (const Destination& dest : plan) {
        bool whole;
        try {
            whole = run.Extract(static_cast<std::int32_t>(dest.index), dest.path);
        } catch (const std::exception& error) {
            // The songs before this one are in place: the user must learn which part of the run is done.
            std::string why = error.what();
            // The trailing period is dropped so the texts join, for example "disk full." becomes
            // "disk full; 2 of 5 songs were extracted completely, none in part."
            if (!why.empty() && why.back() == '.') why.pop_back();
            throw Refusal(archive, why + "; " + extracted());
        }
        // A false result means the run was cancelled; Finish is still called before the Refusal is
        // thrown.
        if (!whole) {
            run.Finish();
            throw Refusal(archive, "cancelled; " + extracted());
        }
    }
    run.Finish();
    const std::size_t written = run.Written();
    // Songs passed over because of their names make the command fail only after every other song
    // has been written. The message lists them joined by ", ".
    if (!planned.unwritable.empty()) {
        std::string names;
        for (const std::string& name : planned.unwritable) names += (names.empty() ? "" : ", ") + name;
        throw Refusal(archive, SongsText(written) + " extracted into " + folder +
                                   "; not written, as no file here can " + "take the name: " + names + ".");
    }
    Summary(settings, "Extracted " + SongsText(written) + " into " + folder + ".");
    return 0;
}

int Verify(const Settings& settings, const std::string& archive) {
    const platform::TextConverter text(settings.codePage);
    const auto reader = OpenArchive(archive);
    const std::vector<LayoutProblem> problems = LayoutProblems(reader->Songs, reader->ArchiveSize());
    for (const LayoutProblem& problem : problems) {
        // Song number 0 marks a problem with the archive as a whole. Other numbers are 1-based, so
        // problem.song - 1 indexes Songs.
        if (problem.song == 0) {
            std::printf("%s: %s\n", archive.c_str(), problem.text.c_str());
            continue;
        }
        const TSong& song = reader->Songs[static_cast<std::size_t>(problem.song - 1)];
        std::printf("%s: song %d \"%s\": %s\n", archive.c_str(), static_cast<int>(problem.song),
                    Shown(text, song.Name).c_str(), problem.text.c_str());
    }
    // Every problem has already been printed; the Refusal only gives their count, "1 problem" or
    // "n problems".
    if (!problems.empty())
        throw Refusal(archive, std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                                   " found; the archive is damaged.");
    Summary(settings, archive + ": OK, " + SongsText(reader->Songs.size()) + ", every song's data in place.");
    return 0;
}

}  // namespace cli

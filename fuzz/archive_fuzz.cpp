// The archive scan on arbitrary bytes, then everything the host does with what it
// found: extract every song, and rebuild the archive the way a delete does.
// Every failure must surface as a false scan result or an exception the exports
// turn into a code, and nothing may be written outside the destination folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/tunesheaf.h"
#include "fuzz/scratch.h"

namespace {

const fuzz::Scratch& Folder() {
    static const fuzz::Scratch scratch;
    return scratch;
}

void ExtractAll(tunesheaf::TTunesheafExtractor& reader, const std::string& destDir) {
    for (std::size_t i = 0; i < reader.Songs.size(); ++i) {
        const std::string name = tunesheaf::PlainFileName(reader.Songs[i].Name);
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            fuzz::Violated("a plain song name leads out of its folder");
        try {
            reader.ExtractCurrent(destDir + "/" + name);
        } catch (const std::exception&) {
            // Data past the end of the archive, or a name the file system refuses.
        }
    }
}

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Rebuild(const std::string& archive, const std::string& original, const std::vector<tunesheaf::TSong>& songs) {
    std::vector<std::string> names;
    if (!songs.empty()) names.push_back(songs.front().Name);
    try {
        tunesheaf::TTunesheafCreator(archive).RemoveFiles(names);
    } catch (const std::exception&) {
        if (ReadBack(archive) != original) fuzz::Violated("a refused rebuild changed the archive");
        return;
    }
    tunesheaf::TTunesheafExtractor again(archive);
    if (!again.ReadArchive(false)) fuzz::Violated("a rebuilt archive does not scan");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch& scratch = Folder();
    scratch.Clear();
    const std::string archive = scratch / "album.mp3";
    const std::string destDir = scratch / "out";
    fuzz::fs::create_directory(destDir);
    fuzz::WriteFile(archive, data, size);

    std::vector<tunesheaf::TSong> songs;
    {
        tunesheaf::TTunesheafExtractor reader(archive);
        if (!reader.ReadArchive(false)) return 0;
        ExtractAll(reader, destDir);
        songs = reader.Songs;
    }
    for (const auto& e : fuzz::fs::directory_iterator(scratch.Path())) {
        const std::string name = e.path().filename().string();
        if (name != "album.mp3" && name != "out") fuzz::Violated("extraction wrote outside its folder");
    }
    Rebuild(archive, std::string(reinterpret_cast<const char*>(data), size), songs);
    return 0;
}

#include "cli/songfiles.h"

#include <algorithm>

#include "cli/errors.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/linkfolder.h"
#include "platform/text.h"

namespace cli {

namespace {

#ifdef _WIN32
const char* const kPathSeparators = "/\\:";
#else
const char* const kPathSeparators = "/";
#endif

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of(kPathSeparators) + 1); }

}  // namespace

SongFiles::SongFiles(const std::vector<std::string>& files, const platform::TextConverter& text) {
    std::vector<std::string> keys;
    for (const std::string& file : files) {
        if (!platform::PathExists(file)) throw Refusal(file, "no such file.");
        if (platform::IsDirectory(file)) throw Refusal(file, "is a folder; only files can be packed.");
        const std::string base = BaseName(file);
        // The writer cuts stored names at these, so the song would lose part of its name.
        if (base.find_first_of("\\:") != std::string::npos)
            throw Refusal(file, "a song's name in an album archive cannot contain \"\\\" or \":\".");
        std::string stored;
        try {
            stored = text.ToArchive(base);
        } catch (const platform::CodePageError& e) {
            throw Refusal(file, std::string("the name cannot be stored in the archive: ") + e.what());
        }
        const std::string key = platform::AnsiUpperCase(stored);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            throw Refusal(file, "another file of the same name is packed too; an album holds one song per name.");
        keys.push_back(key);
        totalBytes_ += platform::File(file, platform::File::Mode::Read).Size();

        std::string path = file;
#ifndef _WIN32
        if (stored != base) {
            if (!links_) links_ = std::make_unique<platform::LinkFolder>();
            path = links_->Link(file, stored);
            linked_.emplace_back(path, file);
        }
#endif
        writerPaths_.push_back(path);
    }
}

SongFiles::~SongFiles() = default;

std::string SongFiles::InUserTerms(std::string message) const {
    for (const auto& [link, file] : linked_) {
        for (std::size_t at = message.find(link); at != std::string::npos; at = message.find(link, at + file.size()))
            message.replace(at, link.size(), file);
    }
    return message;
}

}  // namespace cli

// songcrate: creates, changes, lists, extracts and checks album archives from the
// command line. Exit status 0 on success, 1 when an operation is refused or fails,
// 2 for wrong usage.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "engine/format.h"
#include "engine/writer.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

struct Arguments {
    cli::Settings settings;
    std::string archive, artist, album, folder = ".", wrapperName;
    std::int32_t wrapperId = 0;
    std::vector<std::string> files;
    bool json = false, overwrite = false;
};

CLI::Option* AddArchive(CLI::App& command, Arguments& args) {
    return command.add_option("ARCHIVE", args.archive, "The album archive")->required();
}

// -1 asks the writer for the configuration file's identity, which would silently
// replace the name given with it.
const CLI::Validator kNotMinusOne(
    [](std::string& text) {
        return std::strtol(text.c_str(), nullptr, 10) == -1
                   ? std::string("-1 is not a wrapper ID; leave out --wrapper and --wrapper-id to take the "
                                 "identity from the configuration file")
                   : std::string();
    },
    "NOT -1");

#ifndef _WIN32
// A code page iconv cannot convert to and from is wrong usage.
const CLI::Validator kKnownCodePage(
    [](std::string& name) {
        try {
            platform::TextConverter{name};
            return std::string();
        } catch (const platform::CodePageError& e) {
            return std::string(e.what());
        }
    },
    "CODEPAGE");
#endif

}  // namespace

int main(int argc, char** argv) {
    // File names and typed texts come in the user's encoding.
    std::setlocale(LC_CTYPE, "");

    Arguments args;
    args.settings.codePage = platform::kDefaultArchiveCodePage;
    CLI::App app{"songcrate: album archives (.mp3) on the command line", "songcrate"};
    app.require_subcommand(1);
    app.fallthrough();
    app.add_flag("-q,--quiet", args.settings.quiet, "No progress bar and no summary line");
#ifndef _WIN32
    app.add_option("--codepage", args.settings.codePage,
                   "The code page of names and texts inside archives (an iconv name)")
        ->capture_default_str()
        ->check(kKnownCodePage);
#endif

    CLI::App* create = app.add_subcommand("create", "Make a new album archive from song files");
    AddArchive(*create, args);
    create->add_option("FILE", args.files, "Song files")->required();
    create->add_option("--artist", args.artist, "The artist")->required();
    create->add_option("--album", args.album, "The album title")->required();
    CLI::Option* wrapper = create->add_option("--wrapper", args.wrapperName, "Who packs the album");
    CLI::Option* wrapperId =
        create->add_option("--wrapper-id", args.wrapperId, "The wrapper's numeric ID")->check(kNotMinusOne);
    wrapper->needs(wrapperId);
    wrapperId->needs(wrapper);

    CLI::App* add = app.add_subcommand("add", "Add song files to an album archive (same names are replaced)");
    AddArchive(*add, args);
    add->add_option("FILE", args.files, "Song files")->required();

    CLI::App* remove = app.add_subcommand("remove", "Remove songs from an album archive");
    AddArchive(*remove, args);
    remove->add_option("NAME", args.files, "Song names")->required();

    CLI::App* list = app.add_subcommand("list", "List the songs");
    AddArchive(*list, args);
    list->add_flag("--json", args.json, "Print a JSON array of the songs");

    CLI::App* info = app.add_subcommand("info", "Show the album information and the songs");
    AddArchive(*info, args);
    info->add_flag("--json", args.json, "Print one JSON object");

    CLI::App* extract = app.add_subcommand("extract", "Extract songs (all when no NAME is given)");
    AddArchive(*extract, args);
    extract->add_option("NAME", args.files, "Song names");
    extract->add_option("-C,--directory", args.folder, "The folder to extract into (default: the current one)");
    extract->add_flag("--overwrite", args.overwrite, "Replace files that exist already");

    CLI::App* verify = app.add_subcommand("verify", "Check that every song's data is where the archive says");
    AddArchive(*verify, args);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : kWrongUsage;
    }

    int code = kFailed;
    try {
        const cli::Settings& s = args.settings;
        if (create->parsed()) {
            std::optional<cli::WrapperIdentity> identity;
            if (wrapper->count() > 0) identity = cli::WrapperIdentity{args.wrapperName, args.wrapperId};
            code = cli::Create(s, args.archive, args.files, args.artist, args.album, identity);
        } else if (add->parsed()) {
            code = cli::Add(s, args.archive, args.files);
        } else if (remove->parsed()) {
            code = cli::Remove(s, args.archive, args.files);
        } else if (list->parsed()) {
            code = cli::List(s, args.archive, args.json);
        } else if (info->parsed()) {
            code = cli::Info(s, args.archive, args.json);
        } else if (extract->parsed()) {
            code = cli::Extract(s, args.archive, args.folder, args.files, args.overwrite);
        } else {
            code = cli::Verify(s, args.archive);
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // One line, whatever names the reason quotes.
        std::fprintf(stderr, "songcrate: %s\n",
                     tunesheaf::EscapeControls(e.what(), platform::FileNameEncoding() == "UTF-8").c_str());
        return kFailed;
    }
    // What was printed must have reached the reader: a full disk behind standard
    // output is a failure, not a listing that ends early with success.
    std::cout.flush();
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        std::fprintf(stderr, "songcrate: the output could not be written%s%s\n", errno ? ": " : ".",
                     errno ? std::strerror(errno) : "");
        return kFailed;
    }
    return code;
}

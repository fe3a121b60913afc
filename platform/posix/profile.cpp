// Profile files as the Windows profile functions read and write them.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/profile_entry.h"

namespace platform {

namespace {

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::optional<std::string> ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines without their line breaks; a final line break ends the last line.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct ParsedLine {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;
    std::string value;
};

ParsedLine Parse(const std::string& line) {
    const std::string s = Trim(line);
    std::size_t close = s.rfind(']');
    if (!s.empty() && s[0] == '[' && close != std::string::npos)
        return {ParsedLine::Section, Trim(s.substr(1, close - 1)), ""};
    std::size_t equals = s.find('=');
    if (equals != std::string::npos) return {ParsedLine::Entry, Trim(s.substr(0, equals)), Trim(s.substr(equals + 1))};
    return {};
}

// Where a key stands: only the first section of the name counts, and within it
// the first line of the key.
struct Location {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t sectionEnd = 0;  // after the section's last non-blank line
};

Location Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
    Location at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine line = Parse(lines[i]);
        if (line.kind == ParsedLine::Section) {
            if (at.section) break;
            if (SameName(line.name, section)) at.section = i, at.sectionEnd = i + 1;
            continue;
        }
        if (!at.section) continue;
        if (!Trim(lines[i]).empty()) at.sectionEnd = i + 1;
        if (line.kind == ParsedLine::Entry && !at.key && SameName(line.name, key)) at.key = i;
    }
    return at;
}

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

mode_t ModeFor(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a complete new file beside the old one and renames it over, so a crash
// leaves either the old file or the new one. A link is followed: the file it
// points to is the one replaced.
void ReplaceContent(const std::string& file, const std::string& content) {
    const std::string failure = "Unable to write to " + file;
    // The rename would get past a write-protected file, which the system's
    // profile functions refuse to change.
    if (PathExists(file) && ::access(file.c_str(), W_OK) != 0) throw FileError(FileErrorKind::Write, file, failure);
    char* resolved = ::realpath(file.c_str(), nullptr);
    const std::string target = resolved ? resolved : file;
    std::free(resolved);
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw FileError(FileErrorKind::Write, file, failure);
    bool ok = WriteAll(fd, content) && ::fchmod(fd, ModeFor(target)) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    try {
        if (ok) {
            ReplaceFileAtomically(temp, target);
            SyncFolderOf(target);
        }
    } catch (const FileError&) {
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        throw FileError(FileErrorKind::Write, file, failure);
    }
}

}  // namespace

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    // As the system function does, the default loses its trailing blanks.
    std::string value = defaultValue.substr(0, defaultValue.find_last_not_of(' ') + 1);
    if (std::optional<std::string> content = ReadWhole(file)) {
        const std::vector<std::string> lines = SplitLines(*content);
        const Location at = Find(lines, section, key);
        if (at.key) value = Unquoted(Parse(lines[*at.key]).value);
    }
    return value.substr(0, kProfileTextMax);
}

namespace detail {

void WriteProfileEntry(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) {
    // A file that exists but cannot be read must not be replaced by our one entry.
    std::optional<std::string> existing = ReadWhole(file);
    if (!existing && PathExists(file))
        throw FileError(FileErrorKind::Write, file, "Unable to write to " + file);
    const std::string content = existing.value_or("");
    const std::string newline = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines = SplitLines(content);
    const Location at = Find(lines, section, key);
    if (at.key) {
        lines[*at.key] = Parse(lines[*at.key]).name + "=" + value;
    } else if (at.section) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at.sectionEnd), key + "=" + value);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }
    std::string out;
    for (const std::string& line : lines) out += line + newline;
    ReplaceContent(file, out);
}

}  // namespace detail

}  // namespace platform

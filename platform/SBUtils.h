// Small file-name and string routines shared by the archive writer and the
// applications.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Splits a text at delimiter characters, one token at a time.
class TSBStringParser {
public:
    TSBStringParser(const std::string& text, const std::string& delimiters, bool allowEmpty);

    // Whether another token exists; looks ahead once and remembers the answer.
    bool HasToken();
    // The next token ("" when there is none). A trailing delimiter never yields a
    // final empty token.
    std::string NextToken();

private:
    std::int32_t Pos = 1;  // 1-based index of the next character to read
    std::string Text;
    std::string Delimiters;
    std::string Token;
    bool AllowEmpty;
    bool Peeked = false;
    bool LastResult = false;
};

// 1-based position in s of the first subStr at or after the 1-based index from;
// 0 when there is none. A start before the first character counts as 1.
std::int32_t PosFrom(const std::string& subStr, const std::string& s, std::int32_t from);

// s with "\" appended unless it is empty or already ends in "\".
std::string AddTrailingBackslash(const std::string& s);

// The size of the directory entry path names (folders, hidden and system
// entries included); -1 when there is none. A path with wildcards names none.
std::int64_t FileSizeOf64(const std::string& path);

// FileSizeOf64 as a signed 32-bit number: sizes beyond its range give its
// largest value rather than wrapping, so a too-large file never looks small.
std::int32_t FileSizeOf(const std::string& path);

// The full name of a file in the system's temporary folder: the first three
// characters of prefix and a unique part. With number 0 the name is new and the
// empty file is created; otherwise the name is made from the number's low 16 bits
// and nothing is created. Throws FileError(Create) when no file can be made.
std::string TempFileName(const std::string& prefix, std::uint32_t number);

#ifdef _WIN32
// A folder path ("C:\..." or "\\server\...") with every folder in its long form
// as stored, ending in "\"; the argument unchanged when a folder is not found
// (hidden and system folders are not found), and for other paths.
std::string LongDirName(const std::string& dir);

// A file path with its folders and its name in their long form; the argument
// unchanged when the file is not found (hidden and system files and folders
// are not found). A drive-relative folder ("C:name") is kept as it is.
std::string LongFileName(const std::string& path);

// True on the NT platform (GetVersionEx, platform id 2).
bool IsWindowsNT();
#endif

}  // namespace platform

// The album archive layout: fixed sizes, markers and the number text used for
// sizes, offsets and the wrapper ID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tunesheaf {

// A malformed archive or a text that does not convert; the message is the one shown to the user.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kTagBodySize = 1315;
constexpr std::size_t kCountFieldSize = 12;
constexpr std::size_t kRecordSize = 501;
constexpr std::size_t kFirstRecordOffset = kHeaderSize + kTagBodySize + kCountFieldSize;  // 1337
constexpr std::size_t kFrameHeaderSize = 10;
constexpr std::size_t kFrameBufferSize = 10241;
constexpr std::size_t kChunkSize = 32768;
// Song data moves in blocks of whole chunks, through the kernel's copy where it
// can; progress is still reported chunk by chunk.
constexpr std::size_t kCopyBlockSize = 32 * kChunkSize;
constexpr int kMaxTagSteps = 10000;

// 0x00 followed by "Tunesheaf Album".
extern const std::string kMarker;
// 0x00 followed by "Tunesheaf - ", the start of the TALB, TPE1 and COMM contents.
extern const std::string kTextPrefix;
// Separates the parts of a song record and of the COMM text.
extern const std::string kSeparator;

// value / 10000 in shortest decimal form with "." as the decimal point, whatever the locale.
std::string EncodeNumber(std::int32_t value);
// The inverse of EncodeNumber; throws FormatError for text that is not a number.
std::int32_t DecodeNumber(const std::string& text);

// A decimal or "$"/"0x" hexadecimal integer after trimming; throws FormatError otherwise.
std::int32_t ParseInteger(const std::string& text);

std::uint32_t DecodeSyncSafe(const unsigned char bytes[4]);
void EncodeSyncSafe(std::uint32_t value, unsigned char bytes[4]);

// Removes blanks and control characters (everything up to 0x20) from both ends.
std::string TrimBlanks(const std::string& text);

// A stored song name reduced to a plain file name that cannot lead out of the
// folder it is joined to: no folder parts, drive, "." or ".." and no control characters.
// Names Songcrate writes come back unchanged.
std::string PlainFileName(const std::string& stored);

// The name a song is listed under: its plain file name, cut to the 259 bytes that
// the hosts' name fields hold. Hosts name songs back by it (to delete them), so
// songs are matched by it too.
constexpr std::size_t kMaxListedName = 259;
std::string ListedName(const std::string& stored);

// Why Windows cannot create a file of this name (a device name such as CON or
// LPT1 with any extension, a trailing dot or blank, which it drops, a control or
// reserved character), or empty when it can.
std::string WindowsNameFault(const std::string& name);

// Why a file name cannot be a song's name, or empty when it can: every song must
// extract again on Windows (WindowsNameFault) and read back as it was stored, so
// blanks and control characters at either end are refused too (records are read
// trimmed, and names differing only there would look alike).
std::string SongNameFault(const std::string& name);

// Text for a terminal or a message: control characters (C0 and DEL as \xNN, and
// in UTF-8 text C1 as \u00NN) written out, so that a stored name cannot steer
// the terminal or draw lines of its own.
std::string EscapeControls(const std::string& text, bool utf8);

}  // namespace tunesheaf

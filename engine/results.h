// The result codes of reader and writer operations, and why one failed. The codes
// are the packer plug-in interface's own values, so the exports hand them to the
// host unchanged.
#pragma once

#include <string>

enum : int {
    E_SUCCESS = 0,
    E_END_ARCHIVE = 10,
    E_NO_MEMORY = 11,
    E_BAD_DATA = 12,
    E_BAD_ARCHIVE = 13,
    E_UNKNOWN_FORMAT = 14,
    E_EOPEN = 15,
    E_ECREATE = 16,
    E_ECLOSE = 17,
    E_EREAD = 18,
    E_EWRITE = 19,
    E_SMALL_BUF = 20,
    E_EABORTED = 21,
    E_NO_FILES = 22,
    E_TOO_MANY_FILES = 23,
    E_NOT_SUPPORTED = 24,
};

namespace tunesheaf {

enum class FailureKind {
    None,
    NotAnAlbum,  // the file reads, and is no album archive
    ReadError,   // the file could not be read: nothing is known of what it holds
    Refused,     // input the operation will not take (a folder, a name no song can have)
    Cancelled,   // the progress sink asked to stop
};

// What a reader or writer records when an operation does not succeed: the kind
// decides the caller's code, the text is the one the user is shown.
struct Failure {
    FailureKind kind = FailureKind::None;
    std::string text;
};

}  // namespace tunesheaf

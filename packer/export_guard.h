// Turns whatever an export's body throws into the interface's result code, so
// nothing escapes into the host.
#pragma once

#include <exception>
#include <new>

#include "engine/format.h"
#include "engine/writer.h"
#include "packer/wcxhead.h"
#include "platform/file.h"
#include "platform/msgbox.h"

namespace packer {

inline int CodeForFileError(const platform::FileError& e) {
    switch (e.Kind()) {
        case platform::FileErrorKind::Open: return E_EOPEN;
        case platform::FileErrorKind::Create: return E_ECREATE;
        case platform::FileErrorKind::Read:
        case platform::FileErrorKind::Seek: return E_EREAD;
        case platform::FileErrorKind::Write: return E_EWRITE;
    }
    return E_BAD_DATA;
}

// Runs body; an exception becomes its code (fallback for anything unexpected).
template <typename Body>
int Guarded(int fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (const tunesheaf::WriterError& e) {
        // The host only knows the code; the reason is ours to tell.
        try {
            platform::ShowMessageBox({nullptr, e.what(), "Error", platform::MsgIcon::Warning});
        } catch (...) {
        }
        return e.Code();
    } catch (const platform::FileError& e) {
        return CodeForFileError(e);
    } catch (const tunesheaf::FormatError&) {
        return E_BAD_DATA;
    } catch (const std::bad_alloc&) {
        return E_NO_MEMORY;
    } catch (...) {
        return fallback;
    }
}

// Runs body for an export whose answer is not a code: anything thrown gives fallback.
template <typename T, typename Body>
T GuardedValue(T fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

}  // namespace packer

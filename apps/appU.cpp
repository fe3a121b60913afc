#include "apps/appU.h"

#include <exception>

#include "apps/compressfrm.h"
#include "vcl/control.h"

WCX_EXPORT void WCX_CALL RunCompressorApp() {
    try {
        RunCompressorWindow();
    } catch (const std::exception& error) {
        try {
            vcl::ShowException(error);
        } catch (...) {
        }
    } catch (...) {
    }
}

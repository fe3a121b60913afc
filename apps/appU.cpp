#include "apps/appU.h"

#include <exception>
#include <memory>

#include "apps/extractfrm.h"
#include "platform/SBUtils.h"
#include "platform/msgbox.h"

TExtractForm* ActiveExtractForm = nullptr;

namespace {

// Nothing a window throws may reach the caller, which has no way to handle it.
template <class Body>
void RunGuarded(Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        try {
            platform::ShowMessageBox({nullptr, error.what(), "Error", platform::MsgIcon::Warning});
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace

void WCX_CALL RunExtractorApp(const char* FileName) {
    RunGuarded([FileName] {
        struct Forget {
            ~Forget() { ActiveExtractForm = nullptr; }
        } forget;  // outlives the window, so the reference never dangles
        // Freed as soon as its modal run has ended: nothing of it is pending then.
        auto form = std::make_unique<TExtractForm>(nullptr);
        ActiveExtractForm = form.get();
        if (FileName && *FileName) {
            form->ArchiveEdit->SetFileName(platform::LongFileName(FileName));
            form->LoadArchive(true);
        }
        form->ShowModal();
    });
}

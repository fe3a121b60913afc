#include "apps/appU.h"

#include <exception>
#include <memory>

#include "apps/compressfrm.h"
#include "apps/extractfrm.h"
#include "platform/SBUtils.h"
#include "platform/msgbox.h"
#include "platform/text.h"

TCompressForm* ActiveCompressForm = nullptr;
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

// Clears a module-wide window reference when it goes out of scope; declared before
// the window, it outlives it, so the reference never dangles.
template <class Form>
struct Forget {
    Form*& active;
    ~Forget() { active = nullptr; }
};

}  // namespace

void WCX_CALL RunCompressorApp() {
    RunGuarded([] {
        Forget<TCompressForm> forget{ActiveCompressForm};
        // Freed as soon as its modal run has ended: nothing of it is pending then.
        auto form = std::make_unique<TCompressForm>(nullptr);
        ActiveCompressForm = form.get();
        form->ShowModal();
    });
}

namespace {

// FileName: a file-name string, empty for none.
void RunExtractor(const std::string& FileName) {
    Forget<TExtractForm> forget{ActiveExtractForm};
    // Freed as soon as its modal run has ended: nothing of it is pending then.
    auto form = std::make_unique<TExtractForm>(nullptr);
    ActiveExtractForm = form.get();
    if (!FileName.empty()) {
        form->ArchiveEdit->SetFileName(platform::LongFileName(FileName));
        form->LoadArchive(true);
    }
    form->ShowModal();
}

}  // namespace

void WCX_CALL RunExtractorApp(const char* FileName) {
    RunGuarded([FileName] { RunExtractor(FileName ? platform::FileNameFromHost(FileName) : std::string()); });
}

void WCX_CALL RunExtractorAppW(const wchar_t* FileName) {
    RunGuarded([FileName] {
        RunExtractor(FileName ? platform::FileNameFromUtf16(reinterpret_cast<const char16_t*>(FileName))
                              : std::string());
    });
}

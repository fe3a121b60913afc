// The number texts of the format and the integer texts of count fields and
// profiles: conversions either fail cleanly or give a value that survives a round
// trip, and stored names always reduce to a plain file name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/format.h"
#include "fuzz/scratch.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::int32_t value = tunesheaf::DecodeNumber(text);
        if (tunesheaf::DecodeNumber(tunesheaf::EncodeNumber(value)) != value)
            fuzz::Violated("EncodeNumber does not decode to its value");
    } catch (const tunesheaf::FormatError&) {
    }
    try {
        const std::int32_t value = tunesheaf::ParseInteger(text);
        if (tunesheaf::ParseInteger(std::to_string(value)) != value)
            fuzz::Violated("ParseInteger does not read its decimal text back");
    } catch (const tunesheaf::FormatError&) {
    }
    if (const auto value = platform::ParseProfileInteger(text))
        if (platform::ParseProfileInteger(std::to_string(*value)) != value)
            fuzz::Violated("ParseProfileInteger does not read its decimal text back");

    const std::string trimmed = tunesheaf::TrimBlanks(text);
    if (!trimmed.empty() && (static_cast<unsigned char>(trimmed.front()) <= ' ' ||
                             static_cast<unsigned char>(trimmed.back()) <= ' '))
        fuzz::Violated("TrimBlanks left a blank at an end");
    const std::string name = tunesheaf::PlainFileName(text);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
        fuzz::Violated("PlainFileName gave a name that is not plain");
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fuzz::Violated("PlainFileName kept a control character");
    return 0;
}

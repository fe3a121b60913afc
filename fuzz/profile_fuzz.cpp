// The profile reader on arbitrary files: reads never fail and never return more
// than the cut-off length; a value written into such a file reads back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz/scratch.h"
#include "platform/profile.h"

namespace {

const fuzz::Scratch& Folder() {
    static const fuzz::Scratch scratch;
    return scratch;
}

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

// The first bracketed name, so that the fuzzer can aim at any section. Profiles
// drop the blanks around names, so a name is only ever asked for without them.
std::string FirstSection(const std::string& content) {
    const std::size_t open = content.find('['), close = content.find(']');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return "Songcrate";
    return Trim(content.substr(open + 1, close - open - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder() / "Songcrate.Ini";
    fuzz::WriteFile(file, data, size);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string section = FirstSection(content);

    for (const char* key : {"Wrapper", "WrapperID"}) {
        if (platform::ReadProfileString(file, section, key, "You").size() > platform::kProfileTextMax)
            fuzz::Violated("a profile text longer than the cut-off");
        platform::ReadProfileInt(file, section, key, 9839);
    }

    const std::string value = "Fuzz Wrapper 42";
    try {
        platform::WriteProfileString(file, section, "Wrapper", value);
    } catch (const std::invalid_argument&) {
        return 0;  // a section name the writer refuses to put into a file
    }
    if (platform::ReadProfileString(file, section, "Wrapper", "") != value)
        fuzz::Violated("a written value does not read back");
    return 0;
}

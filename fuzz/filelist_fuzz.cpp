// The host's file list: NUL-terminated entries ended by an empty one. Parsing
// stops at the first empty entry and gives back exactly the entries before it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "packer/packU.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The host always ends its list with two NULs; the input supplies the rest.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    text.push_back('\0');
    const std::vector<std::string> list = packer::ParseFileList(text.data());

    std::string joined;
    for (const std::string& entry : list) {
        if (entry.empty()) fuzz::Violated("an empty entry in the list");
        joined += entry;
        joined += '\0';
    }
    if (joined.size() > text.size() || joined.compare(0, joined.size(), text.data(), joined.size()) != 0)
        fuzz::Violated("the entries are not the list's leading text");
    if (text[joined.size()] != '\0') fuzz::Violated("parsing stopped before the empty entry");
    return 0;
}

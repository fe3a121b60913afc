// A module file's version block (Windows only).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct VersionBlock {
    // The fixed part: major << 16 | minor, and release << 16 | build.
    std::uint32_t file_ms = 0, file_ls = 0, product_ms = 0, product_ls = 0;
    // Strings of the first language and code page the block lists ("040904E4" when
    // it lists none); empty when absent.
    std::string file_version, product_version, legal_copyright;
};

// False when the file has no version block.
bool ReadVersionBlock(const std::string& module_file, VersionBlock& block);

// The file of the module (library or program) that holds this code.
std::string OwnModulePath();

}  // namespace platform

/*
 * Reads a module's version block through platform::ReadVersionBlock and turns it into the strings
 * the plug-in's windows show. GetVersionStrings aims GetVersionStringsOf at the module holding
 * this code. A text version field in the block wins, and the packed numeric version is the
 * fallback.
 */
#include "packer/ver.h"

#include <cstdint>
#include <cstdio>

#include "platform/version.h"

namespace packer {

namespace {

std::string Dotted(std::uint32_t ms, std::uint32_t ls) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    return text;
}

}  // namespace

void GetVersionStringsOf(const std::string& moduleFile, std::string& FileVersion, std::string& ProductVersion,
                         std::string& Copyright) {
    platform::VersionBlock block;
    // All three outputs are cleared so that a caller never keeps stale texts.
    if (!platform::ReadVersionBlock(moduleFile, block)) {
        FileVersion.clear();
        ProductVersion.clear();
        Copyright.clear();
        return;
    }
    FileVersion = !block.file_version.empty() ? block.file_version : Dotted(block.file_ms, block.file_ls);
    ProductVersion =
        !block.product_version.empty() ? block.product_version : Dotted(block.product_ms, block.product_ls);
    Copyright = block.legal_copyright;
}

void GetVersionStrings(std::string& FileVersion, std::string& ProductVersion, std::string& Copyright) {
    GetVersionStringsOf(platform::OwnModulePath(), FileVersion, ProductVersion, Copyright);
}

std::string VersionText(const std::string& FileVersion, const std::string& ProductVersion) {
    // Empty inputs are not checked, so two empty strings give "version  ()".
    return "version " + ProductVersion + " (" + FileVersion + ")";
}

}  // namespace packer

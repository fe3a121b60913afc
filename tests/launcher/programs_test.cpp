// The programs as files: windowed, with the product's icon and version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

// Each program is checked under its file name stem, to which .exe is added for the name fields,
// and under the FileDescription it must carry.
struct Program {
    const char* name;
    const char* description;
};
const Program kPrograms[] = {
    {"songcrateextractor", "Songcrate Extractor Main Executable"},
    {"songcratecompressor", "Songcrate Compressor Main Executable"},
    {"songcratesetup", "Songcrate Setup Main Executable"},
};

// Reads one string from the version block's string table under the fixed language and code page
// key; the text is read up to its terminator and the returned length is unused. A missing field
// reads as "(missing)", so a comparison fails with a printable value.
std::string StringOf(const std::vector<char>& block, const std::string& field) {
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), ("\\StringFileInfo\\040904E4\\" + field).c_str(), &value, &length))
        return "(missing)";
    return std::string(static_cast<const char*>(value));
}

// Follows e_lfanew from the DOS header to the NT headers inside the first 4096 bytes read. So the
// file must exist and its headers must start within that span, since neither the read nor the
// signatures are checked.
int Subsystem(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> head(4096);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head.data() + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem;
}

#pragma pack(push, 2)
// Packed to 2 bytes so each entry is exactly 14 bytes, as in an icon group resource, where the
// last field is the resource id of the image.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// A 6-byte header followed by count entries laid out back to back; entries is declared with one
// element and indexed up to count.
struct IconGroup {
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

TEST(Programs, AreWindowedWithTheProductsIconAndVersionBlock) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const std::string file = fixtures::ProgramBeside(program.name);
        const std::string fileName = std::string(program.name) + ".exe";
        EXPECT_EQ(Subsystem(file), IMAGE_SUBSYSTEM_WINDOWS_GUI);

        DWORD ignored = 0;
        // The size call returns 0 when the file has no version resource, so the empty check stops
        // the test before GetFileVersionInfoA is given a zero-length buffer.
        std::vector<char> block(::GetFileVersionInfoSizeA(file.c_str(), &ignored));
        ASSERT_FALSE(block.empty());
        ASSERT_TRUE(::GetFileVersionInfoA(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root path "\\" gives the VS_FIXEDFILEINFO part of the block.
        ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
        // Only bits the mask marks as valid are looked at, and none of them may be set, so a flag
        // such as the debug one fails the check.
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
        // ProductVersion is written as 1.01 rather than in the numeric form, so each string is
        // compared exactly as the table gives it.
        const std::pair<const char*, std::string> fields[] = {
            {"FileVersion", "1.1.0.0"},
            {"ProductVersion", "1.01"},
            {"ProductName", "Songcrate"},
            {"FileDescription", program.description},
            {"InternalName", fileName},
            {"OriginalFilename", fileName},
            {"Comments", "This is a part of the Songcrate product, which includes a packer too"},
            {"CompanyName", "Norvalis"},
            {"LegalTrademarks", ""},
        };
        for (const auto& [field, value] : fields) EXPECT_EQ(StringOf(block, field), value) << field;
        // LegalCopyright only has to contain the company name; the rest of its wording is left
        // free.
        EXPECT_NE(StringOf(block, "LegalCopyright").find("Norvalis"), std::string::npos);

        // Loaded as a data file, the image's resources can be read without running its code;
        // FreeLibrary at the end of each pass releases it.
        HMODULE image = ::LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        HRSRC found = ::FindResourceA(image, "MAINICON", reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
        ASSERT_NE(found, nullptr);
        // The group's bytes are read in place through the packed structs above.
        const auto* group = static_cast<const IconGroup*>(::LockResource(::LoadResource(image, found)));
        ASSERT_EQ(group->count, 2);
        std::vector<int> sizes;
        // Entries are read in stored order, so the check below also fixes that the 32-pixel image
        // comes before the 16-pixel one.
        for (int i = 0; i < group->count; ++i) {
            sizes.push_back(group->entries[i].width);
            EXPECT_EQ(group->entries[i].height, group->entries[i].width);
            EXPECT_EQ(group->entries[i].bitCount, 4) << "16 colours";
        }
        EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
        ::FreeLibrary(image);
    }
}

TEST(Programs, CarryAManifestWithTheWindowsVersionsAndDpiAwareness) {
    // Each id must appear inside a supportedOS element spelled exactly as in the search string,
    // braces and self-closing tag included.
    const char* const supported[] = {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                                     "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                                     "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"};
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        HMODULE image =
            ::LoadLibraryExA(fixtures::ProgramBeside(program.name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        // The one the system reads when it starts the program.
        HRSRC found = ::FindResourceA(image, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_MANIFEST));
        ASSERT_NE(found, nullptr);
        // The length comes from SizeofResource because the resource data need not end in a
        // terminator.
        const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(image, found))),
                                   ::SizeofResource(image, found));
        for (const char* id : supported)
            EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + id + "}\"/>"), std::string::npos) << id;
        // Only the text >true</dpiAware> is searched for, so attributes or a prefix on the opening
        // tag do not matter.
        EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
        ::FreeLibrary(image);
    }
}

}  // namespace

// The programs as files: windowed, with the product's icon and version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

struct Program {
    const char* name;
    const char* description;
};
const Program kPrograms[] = {
    {"songcrateextractor", "Songcrate Extractor Main Executable"},
    {"songcratecompressor", "Songcrate Compressor Main Executable"},
    {"songcratesetup", "Songcrate Setup Main Executable"},
};

std::string StringOf(const std::vector<char>& block, const std::string& field) {
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), ("\\StringFileInfo\\040904E4\\" + field).c_str(), &value, &length))
        return "(missing)";
    return std::string(static_cast<const char*>(value));
}

int Subsystem(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> head(4096);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head.data() + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem;
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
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
        std::vector<char> block(::GetFileVersionInfoSizeA(file.c_str(), &ignored));
        ASSERT_FALSE(block.empty());
        ASSERT_TRUE(::GetFileVersionInfoA(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
        EXPECT_EQ(fixed->dwProductVersionLS, 0u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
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
        EXPECT_NE(StringOf(block, "LegalCopyright").find("Norvalis"), std::string::npos);

        HMODULE image = ::LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        HRSRC found = ::FindResourceA(image, "MAINICON", reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
        ASSERT_NE(found, nullptr);
        const auto* group = static_cast<const IconGroup*>(::LockResource(::LoadResource(image, found)));
        ASSERT_EQ(group->count, 2);
        std::vector<int> sizes;
        for (int i = 0; i < group->count; ++i) {
            sizes.push_back(group->entries[i].width);
            EXPECT_EQ(group->entries[i].height, group->entries[i].width);
            EXPECT_EQ(group->entries[i].bitCount, 4) << "16 colours";
        }
        EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
        ::FreeLibrary(image);
    }
}

}  // namespace

// The packer's configuration file: where it lies and how the writer reads the
// wrapper identity from it.
#include "engine/config_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/fs.h"
#include "tests/support/fixtures.h"

namespace {

using tunesheaf::ReadWrapperConfig;

std::string NamePart(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Set before main runs, from the test program itself, since no library is
// involved here: the file lies beside the program and is named after it.
TEST(IniFileName, IsTheRunningProgramWithTheExtensionIni) {
    const std::string& ini = tunesheaf::IniFileName;
    EXPECT_EQ(NamePart(ini), "config_tests.Ini");
    const std::string folder = ini.substr(0, ini.size() - NamePart(ini).size());
#ifdef _WIN32
    EXPECT_TRUE(platform::PathExists(folder + "config_tests.exe")) << ini;
    EXPECT_EQ(ini.substr(1, 2), ":\\") << ini;
#else
    EXPECT_TRUE(platform::PathExists(folder + "config_tests")) << ini;
    EXPECT_EQ(ini.front(), '/') << ini;
#endif
}

TEST(IniFileName, ReplacesOnlyTheLastExtensionOfTheFileName) {
    struct Case {
        const char* executable;
        const char* ini;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"C:\\totalcmd\\TOTALCMD.EXE", "C:\\totalcmd\\TOTALCMD.Ini"},
        {"C:\\Program Files\\Quellstone\\extract.v2.exe", "C:\\Program Files\\Quellstone\\extract.v2.Ini"},
        {"C:\\tools.d\\packer", "C:\\tools.d\\packer.Ini"},
        {"C:packer", "C:packer.Ini"},
#else
        {"/usr/bin/doublecmd", "/usr/bin/doublecmd.Ini"},
        {"/opt/tools.d/packer", "/opt/tools.d/packer.Ini"},
        {"/opt/app/extract.v2.bin", "/opt/app/extract.v2.Ini"},
#endif
        {"packer.exe", "packer.Ini"},
        {"", ".Ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(tunesheaf::IniFileNameFor(c.executable), c.ini) << c.executable;
}

class WrapperConfigTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    const std::string ini = dir / "TOTALCMD.Ini";
    std::string name = "unset";
    std::int32_t id = -1;
};

TEST_F(WrapperConfigTest, WithoutTheFileItIsNobody9839AndNoFileIsMade) {
    ReadWrapperConfig(ini, name, id);
    EXPECT_EQ(name, "Nobody");
    EXPECT_EQ(id, 9839);
    EXPECT_FALSE(platform::PathExists(ini));
    // A folder of that name is no configuration file either.
    std::filesystem::create_directory(ini);
    ReadWrapperConfig(ini, name, id);
    EXPECT_EQ(name, "Nobody");
    EXPECT_EQ(id, 9839);
}

TEST_F(WrapperConfigTest, ReadsNameAndIdWhateverTheLetterCase) {
    fixtures::WriteFile(ini, "[songcrate]\r\nwrapper=Mara Quell\r\nWRAPPERID=0x539\r\n");
    ReadWrapperConfig(ini, name, id);
    EXPECT_EQ(name, "Mara Quell");
    EXPECT_EQ(id, 1337);
}

TEST_F(WrapperConfigTest, AnEmptyNameIsKept) {
    fixtures::WriteFile(ini, "[Songcrate]\r\nWrapper=\r\nWrapperID=$10\r\n");
    ReadWrapperConfig(ini, name, id);
    EXPECT_EQ(name, "");
    EXPECT_EQ(id, 16);
}

// Without a usable WrapperID the tick count of the moment of reading stands in,
// so two reads a few milliseconds apart differ.
TEST_F(WrapperConfigTest, AMissingOrBadIdGivesTheTickCountOfTheRead) {
    for (const char* idLine : {"", "WrapperID=\r\n", "WrapperID=letters\r\n", "WrapperID=99999999999\r\n"}) {
        fixtures::WriteFile(ini, std::string("[Songcrate]\r\n") + idLine);
        const std::int32_t before = platform::TickCount();
        ReadWrapperConfig(ini, name, id);
        const std::int32_t after = platform::TickCount();
        EXPECT_EQ(name, "You") << idLine;
        EXPECT_GE(id, before) << idLine;
        EXPECT_LE(id, after) << idLine;
    }
    std::int32_t first = 0, second = 0;
    ReadWrapperConfig(ini, name, first);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ReadWrapperConfig(ini, name, second);
    EXPECT_NE(first, second);
}

TEST_F(WrapperConfigTest, ALongNameIsCutTo2047Characters) {
    const std::string longName(3000, 'N');
    fixtures::WriteFile(ini, "[Songcrate]\nWrapper=" + longName + "\nWrapperID=-7\n");
    ReadWrapperConfig(ini, name, id);
    EXPECT_EQ(name, longName.substr(0, 2047));
    EXPECT_EQ(id, -7);
}

}  // namespace

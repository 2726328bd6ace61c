#include "core/args.h"
#include "core/config_file.h"
#include "core/error.h"
#include "core/file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

std::string BuildFatal(const char* text)
{
    FatalErrorCatcher catcher;
    CONFIGFILE_Clear();
    try {
        configfile_BuildConfigFile(text);
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    return "";
}

// Starts the file system over a program folder with empty archives, so the
// configuration file lives in a temporary user folder.
class ConfigFile : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        TEST_StartFileSystem(m_root);
    }
    void TearDown() override
    {
        CONFIGFILE_Clear();
        FILE_Destruct();
        ARGS_Destruct();
    }
    TempFolder m_root;
};

} // namespace

TEST(ConfigParse, KeysSectionsAndFaults)
{
    EXPECT_EQ(BuildFatal("[A]\r\nk = v\r\n[=x\r\nurl=http://x\r\nbare\r\n"), "");
    EXPECT_STREQ(CONFIGFILE_GetValue("a", "k "), " v");
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "["), "x");
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "url"), "http:"); // "//" starts a comment
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "bare"), "");
    EXPECT_EQ(CONFIGFILE_GetValue("A", "missing"), nullptr);

    EXPECT_EQ(BuildFatal("// Quarn configuration file\r\n// Please don't touch :)\r\n"), "");
    EXPECT_FALSE(CONFIGFILE_IsLoaded());
    EXPECT_EQ(BuildFatal("[Bindings]\r\n[bindings]\r\n"), "configfile_BuildConfigFile: Section \"bindings]\" already exists!");
    EXPECT_EQ(BuildFatal("[Open\r\n"), "configfile_BuildConfigFile: Section \"Open\" missing end ]!");
}

TEST_F(ConfigFile, WritesTheExactFormatAndReadsItBack)
{
    CONFIGFILE_Construct();
    EXPECT_FALSE(CONFIGFILE_IsLoaded());
    CONFIGFILE_SetValue("ConsoleVariables", "vid_fullscreen", "0");
    CONFIGFILE_SetValue("ConsoleVariables", "snd_volume", "0.5");
    CONFIGFILE_SetValue("consolevariables", "VID_FULLSCREEN", "1");
    CONFIGFILE_SetValue("Bindings", "57", "+jump");
    CONFIGFILE_SetValue("WorkshopMods", "", "");
    CONFIGFILE_RemoveKey("WorkshopMods", "");
    ASSERT_TRUE(CONFIGFILE_Write());
    const std::string name = std::string(CONFIGFILE_GetFileName());
    EXPECT_EQ(fs::path(name).parent_path(), m_root.Path() / "appdata/Quarn");
    EXPECT_EQ(fs::path(name).filename().string().rfind("Quarn-", 0), 0u);
    EXPECT_EQ(TEST_ReadFile(name), "// Quarn configuration file\r\n// Please don't touch :)\r\n"
                                   "\r\n[ConsoleVariables]\r\nvid_fullscreen=1\r\nsnd_volume=0.5\r\n"
                                   "\r\n[Bindings]\r\n57=+jump\r\n"
                                   "\r\n[WorkshopMods]\r\n");
    CONFIGFILE_Clear();
    CONFIGFILE_Construct();
    EXPECT_STREQ(CONFIGFILE_GetValue("ConsoleVariables", "snd_volume"), "0.5");
    EXPECT_TRUE(CONFIGFILE_SectionExists("WorkshopMods"));
}

TEST_F(ConfigFile, MarkerDropsTheWorkshopModsOnce)
{
    m_root.Write("appdata/Quarn/unloadmodfile.qcb", "");
    CONFIGFILE_Construct();
    CONFIGFILE_Clear();
    const std::string path = CONFIGFILE_GetFileName();
    m_root.Write(fs::relative(path, m_root.Path()).string(), "[WorkshopMods]\r\nmod.qpk=1\r\n[Other]\r\n");
    m_root.Write("appdata/Quarn/unloadmodfile.qcb", "");
    CONFIGFILE_Construct();
    EXPECT_FALSE(fs::exists(m_root.Path() / "appdata/Quarn/unloadmodfile.qcb"));
    EXPECT_FALSE(CONFIGFILE_SectionExists("WorkshopMods"));
    EXPECT_TRUE(CONFIGFILE_SectionExists("Other"));
}

TEST_F(ConfigFile, SubscribedModsFollowTheMenu)
{
    CONFIGFILE_Construct();
    CONFIGFILE_UpdateSubscribedModsMenu({{"a.qpk", true}, {"b.qpk", false}});
    EXPECT_TRUE(CONFIGFILE_IsWorkshopModListed("A.QPK"));
    EXPECT_STREQ(CONFIGFILE_GetValue("WorkshopMods", "a.qpk"), "1");
    EXPECT_EQ(CONFIGFILE_GetValue("WorkshopMods", "b.qpk"), nullptr);
    CONFIGFILE_UpdateSubscribedModsMenu({{"a.qpk", false}});
    EXPECT_FALSE(CONFIGFILE_IsWorkshopModListed("a.qpk"));
    EXPECT_EQ(CONFIGFILE_GetValue("WorkshopMods", "a.qpk"), nullptr);
}

TEST(ConfigParse, RepeatedKeysAndRemovedSections)
{
    EXPECT_EQ(BuildFatal("[LastLoaded]\r\nFile=a\r\n[Other]\r\nk=v\r\n"), "");
    CONFIGFILE_AddValue("lastloaded", "File", "b");
    CONFIGFILE_AddValue("Resources.x", "File", "r");
    const std::vector<ConfigSection>& sections = CONFIGFILE_GetSections();
    ASSERT_EQ(sections.size(), 3u);
    ASSERT_EQ(sections[0].keys.size(), 2u);
    EXPECT_STREQ(sections[0].keys[1].value, "b");
    EXPECT_STREQ(CONFIGFILE_GetValue("Resources.x", "file"), "r");
    CONFIGFILE_RemoveSection("LASTLOADED");
    CONFIGFILE_RemoveSection("none");
    ASSERT_EQ(CONFIGFILE_GetSections().size(), 2u);
    EXPECT_STREQ(CONFIGFILE_GetSections()[0].name, "Other");
    CONFIGFILE_Clear();
}

/*
 * Tests the configuration model: text parsed into sections and keys, values refused when the
 * written file could not read them back, the exact format written to the user folder, a broken
 * file moved aside, and the workshop-mod marker. Build resets the model, parses text under a
 * FatalErrorCatcher and answers the fault message. Tests that touch disk use the ConfigFile
 * fixture. It points APPDATA at a temporary folder and starts the file system, then takes the
 * model, the file system and the arguments down afterwards.
 */
#include "core/args.h"
#include "core/config_file.h"
#include "core/error.h"
#include "core/file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Builds the model from the text; answers the fault, or "" when it read.
std::string Build(const char* text)
{
    FatalErrorCatcher catcher; // a broken file must never be fatal
    CONFIGFILE_Clear();
    char fault[PARSER_FAULT_SIZE];
    const bool built = configfile_BuildConfigFile(text, fault);
    // A successful build and an empty fault go together; any message means the text was refused.
    EXPECT_EQ(built, fault[0] == 0) << fault;
    if (!built) {
        EXPECT_FALSE(CONFIGFILE_IsLoaded()); // nothing half-read stays
    }
    return fault;
}

// Starts the file system over a program folder with empty archives, so the
// configuration file lives in a temporary user folder.
class ConfigFile : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the file system starts, so the user folder, and with it the configuration
        // file, resolves under the temporary root (see appdata/Quarn below).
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
    EXPECT_EQ(Build("[A]\r\nk = v\r\n[=x\r\nurl=http://x\r\nbare\r\n"), "");
    // A blank before "=" stays in the key and one after it stays in the value, and section names
    // match in any case.
    EXPECT_STREQ(CONFIGFILE_GetValue("a", "k "), " v");
    // Inside a section, "[=x" reads as the key "[" with the value "x"; a line without "=" reads as
    // a key with an empty value.
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "["), "x");
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "url"), "http:"); // "//" starts a comment
    EXPECT_STREQ(CONFIGFILE_GetValue("A", "bare"), "");
    EXPECT_EQ(CONFIGFILE_GetValue("A", "missing"), nullptr);

    EXPECT_EQ(Build("// Quarn configuration file\r\n// Please don't touch :)\r\n"), "");
    // Comments alone build without a fault, yet nothing counts as loaded.
    EXPECT_FALSE(CONFIGFILE_IsLoaded());

    // Texts that do not read: refused with the message that names the file.
    const std::string file = CONFIGFILE_GetFileName();
    EXPECT_EQ(Build("[Bindings]\r\n[bindings]\r\n"), "configfile_BuildConfigFile: Section \"bindings]\" already exists!");
    EXPECT_EQ(Build("[Open\r\n"), "configfile_BuildConfigFile: Section \"Open\" missing end ]!");
    // Parser faults name the configuration file even though the text came from a string.
    EXPECT_EQ(Build("[A]\r\nk=v\r\n/* open"), "parser_SkipSlashStarComment: Unexpected end of file when parsing \"" + file + "\"!");
    EXPECT_EQ(Build("[A]\r\n\"k=v\r\n"), "parser_ProcessQuoteToken: New line found in quote in \"" + file + "\"!");
    EXPECT_EQ(Build("[A]\r\n\"k=v"), "parser_ProcessQuoteToken: Unexpected end of file found in quote in \"" + file + "\"!");
}

// Whatever the model takes, the file reads back as it was; what the file
// could not read back is refused and the old value stays.
TEST(ConfigParse, SetValueTakesOnlyWhatReadsBack)
{
    const struct {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"key", "plain value", true},     {"key", " blanks around ", true}, {"key", "=x=", true},
        {"key", "\"quoted", true},        {"key", "a/b*c", true},           {"", "", true},
        {"[", "bracket", true},           {"k]", "v", true},                {"key", "line\nend", false},
        {"key", "carriage\rreturn", false}, {"key", "http://x", false},     {"key", "shots/*b", false},
        {"\"key", "v", false},             {" key", "v", false},             {"\tkey", "v", false},
        {"[key", "v", false},             {"k=y", "v", false},              {"k//", "v", false},
    };
    for (const auto& c : cases) {
        CONFIGFILE_Clear();
        // The key first gets "old", so a refused value can be seen to leave it; when the key
        // itself is refused, no value exists at all.
        const bool keyTaken = CONFIGFILE_SetValue("Section", c.key, "old");
        EXPECT_EQ(CONFIGFILE_CanHold(c.key, c.value), c.taken) << c.key << "=" << c.value;
        EXPECT_EQ(CONFIGFILE_SetValue("Section", c.key, c.value), c.taken) << c.key << "=" << c.value;
        const char* value = CONFIGFILE_GetValue("Section", c.key);
        if (!c.taken) {
            EXPECT_EQ(value ? value : "(none)", std::string(keyTaken ? "old" : "(none)")) << c.key;
            continue;
        }
        // The model is written out and parsed again; a taken pair must come back unchanged as the
        // section's only key.
        const std::string text = configfile_FormatText();
        EXPECT_EQ(Build(text.c_str()), "") << text;
        ASSERT_NE(CONFIGFILE_GetValue("Section", c.key), nullptr) << text;
        EXPECT_STREQ(CONFIGFILE_GetValue("Section", c.key), c.value) << text;
        EXPECT_EQ(CONFIGFILE_GetSections().front().keys.size(), 1u) << text;
    }
    CONFIGFILE_Clear();
}

TEST_F(ConfigFile, WritesTheExactFormatAndReadsItBack)
{
    CONFIGFILE_Construct();
    EXPECT_FALSE(CONFIGFILE_IsLoaded());
    CONFIGFILE_SetValue("ConsoleVariables", "vid_fullscreen", "0");
    CONFIGFILE_SetValue("ConsoleVariables", "snd_volume", "0.5");
    // Another case of the same names replaces the value in place, so vid_fullscreen keeps its
    // first spelling and position in the written text.
    CONFIGFILE_SetValue("consolevariables", "VID_FULLSCREEN", "1");
    CONFIGFILE_SetValue("Bindings", "57", "+jump");
    // Setting and then removing the empty key leaves an empty section, which is still written as a
    // header.
    CONFIGFILE_SetValue("WorkshopMods", "", "");
    CONFIGFILE_RemoveKey("WorkshopMods", "");
    ASSERT_TRUE(CONFIGFILE_Write());
    const std::string name = std::string(CONFIGFILE_GetFileName());
    EXPECT_EQ(fs::path(name).parent_path(), m_root.Path() / "appdata/Quarn");
    EXPECT_EQ(fs::path(name).filename().string().rfind("Quarn-", 0), 0u);
    // Two comment lines open the file, a blank line goes before every section header, and every
    // line ends with CRLF.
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
    // The marker comes before any configuration file exists; the second Construct, below, finds it
    // together with a file.
    m_root.Write("appdata/Quarn/unloadmodfile.qcb", "");
    CONFIGFILE_Construct();
    CONFIGFILE_Clear();
    const std::string path = CONFIGFILE_GetFileName();
    m_root.Write(fs::relative(path, m_root.Path()).string(), "[WorkshopMods]\r\nmod.qpk=1\r\n[Other]\r\n");
    m_root.Write("appdata/Quarn/unloadmodfile.qcb", "");
    CONFIGFILE_Construct();
    // The marker is deleted as it is used, so the mods are dropped on one start only, and sections
    // other than WorkshopMods stay.
    EXPECT_FALSE(fs::exists(m_root.Path() / "appdata/Quarn/unloadmodfile.qcb"));
    EXPECT_FALSE(CONFIGFILE_SectionExists("WorkshopMods"));
    EXPECT_TRUE(CONFIGFILE_SectionExists("Other"));
}

TEST_F(ConfigFile, AFileThatDoesNotReadIsMovedAsideAndTheDefaultsStay)
{
    CONFIGFILE_Construct();
    const fs::path path = CONFIGFILE_GetFileName();
    const std::string broken = "[ConsoleVariables]\r\nvid_screenshotdirectory=shots/*b\r\n";
    // The second run finds ".bad" taken and moves the file to ".bad.2" instead.
    for (const char* aside : {".bad", ".bad.2"}) {
        CONFIGFILE_Clear();
        m_root.Write(fs::relative(path, m_root.Path()).string(), broken);
        // The parse fault and the move are printed to standard output, not to the console.
        testing::internal::CaptureStdout();
        CONFIGFILE_Construct(); // never fatal
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(CONFIGFILE_IsLoaded());
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(TEST_ReadFile(path.string() + aside), broken); // the user's file is kept
        EXPECT_NE(out.find("parser_SkipSlashStarComment: Unexpected end of file when parsing \"" + path.string() + "\"!\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("moved to " + path.string() + aside + ";"), std::string::npos) << out;
    }
    // The file of this run is written anew, and the next start reads it.
    CONFIGFILE_SetValue("ConsoleVariables", "vid_fov", "70");
    ASSERT_TRUE(CONFIGFILE_Write());
    CONFIGFILE_Clear();
    CONFIGFILE_Construct();
    EXPECT_STREQ(CONFIGFILE_GetValue("ConsoleVariables", "vid_fov"), "70");
}

TEST_F(ConfigFile, SubscribedModsFollowTheMenu)
{
    CONFIGFILE_Construct();
    // True means the listed mods changed. A ticked mod is stored as "1", an unticked one is not
    // stored at all, and lookup works in any case.
    EXPECT_TRUE(CONFIGFILE_UpdateSubscribedModsMenu({{"a.qpk", true}, {"b.qpk", false}}));
    EXPECT_TRUE(CONFIGFILE_IsWorkshopModListed("A.QPK"));
    EXPECT_STREQ(CONFIGFILE_GetValue("WorkshopMods", "a.qpk"), "1");
    EXPECT_EQ(CONFIGFILE_GetValue("WorkshopMods", "b.qpk"), nullptr);
    // The same choice again changes nothing, so no restart is offered.
    EXPECT_FALSE(CONFIGFILE_UpdateSubscribedModsMenu({{"A.QPK", true}, {"b.qpk", false}}));
    // Unticking a listed mod removes its key and counts as a change.
    EXPECT_TRUE(CONFIGFILE_UpdateSubscribedModsMenu({{"a.qpk", false}}));
    EXPECT_FALSE(CONFIGFILE_IsWorkshopModListed("a.qpk"));
    EXPECT_EQ(CONFIGFILE_GetValue("WorkshopMods", "a.qpk"), nullptr);
}

TEST(ConfigParse, RepeatedKeysAndRemovedSections)
{
    EXPECT_EQ(Build("[LastLoaded]\r\nFile=a\r\n[Other]\r\nk=v\r\n"), "");
    // AddValue appends a second "File" key instead of replacing the first, and for an unknown
    // section it adds one at the end.
    CONFIGFILE_AddValue("lastloaded", "File", "b");
    CONFIGFILE_AddValue("Resources.x", "File", "r");
    const std::vector<ConfigSection>& sections = CONFIGFILE_GetSections();
    ASSERT_EQ(sections.size(), 3u);
    ASSERT_EQ(sections[0].keys.size(), 2u);
    EXPECT_STREQ(sections[0].keys[1].value, "b");
    EXPECT_STREQ(CONFIGFILE_GetValue("Resources.x", "file"), "r");
    // Sections are removed by name in any case; an unknown name changes nothing.
    CONFIGFILE_RemoveSection("LASTLOADED");
    CONFIGFILE_RemoveSection("none");
    ASSERT_EQ(CONFIGFILE_GetSections().size(), 2u);
    EXPECT_STREQ(CONFIGFILE_GetSections()[0].name, "Other");
    CONFIGFILE_Clear();
}

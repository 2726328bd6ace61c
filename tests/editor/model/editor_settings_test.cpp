// The editor's settings file: its name, the formats of its keys, the
// installation check, the recent maps and each map's resource archives.
#include "core/args.h"
#include "core/config_file.h"
#include "core/file.h"
#include "editor/model/editor_services.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Four of the archives the installation check looks for; SetUp writes each under game/data as a
// zip whose one file, about.txt, holds the archive's name.
const char* const kArchives[] = {"data_scriptdefs.zip", "data_graphics.zip", "data_meshes.zip",
                                 "data_meshtextures.zip"};

// Counts calls of the askInstallationPath hook; SetUp sets it to 0 before each test.
int g_asked = 0;
// Empty means the hook declines and returns 0; otherwise the hook copies this path into its buffer
// and returns 1. TearDown clears it so that no answer carries over.
std::string g_answerPath;

// A program folder "game/editor" whose installation is "game", and a user
// folder, under a temporary folder.
class EditorSettingsTest : public testing::Test {
protected:
    // The order matters: APPDATA and the files come first, then ARGS_Construct with the program
    // path game/editor/QuarnEd, and only then FILE_ConstructFolders. The hooks are set last, after
    // the services reset.
    void SetUp() override
    {
        // The last argument 1 overwrites any existing APPDATA, so the settings file lands under
        // the temporary folder, where ConfigPath looks for it.
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        for (const char* archive : kArchives)
            m_root.Write(std::string("game/data/") + archive, TEST_MakeZip({{"about.txt", archive}}));
        fs::create_directories(m_root.Path() / "game/editor");
        const std::string program = (m_root.Path() / "game/editor/QuarnEd").string();
        const char* argv[] = {program.c_str()};
        // Whatever the construction prints is captured and discarded.
        testing::internal::CaptureStdout();
        ARGS_Construct(1, argv);
        FILE_ConstructFolders("QuarnEd");
        testing::internal::GetCapturedStdout();
        EDITOR_ResetServices();
        g_asked = 0;
        SettingsHooks hooks{};
        // A lambda without captures, so it reaches its state only through the globals g_asked and
        // g_answerPath.
        hooks.askInstallationPath = [](char (&path)[260]) {
            ++g_asked;
            if (g_answerPath.empty())
                return 0;
            // path is a reference to an array, so sizeof gives 260; snprintf cuts a longer answer
            // short and always ends it with a terminator.
            snprintf(path, sizeof(path), "%s", g_answerPath.c_str());
            return 1;
        };
        SETTINGS_SetHooks(hooks);
    }
    // The hooks go first, so the fixture's lambdas are never called once the fixture is gone; then
    // the loaded keys, the folders and the arguments are released.
    void TearDown() override
    {
        SETTINGS_SetHooks({});
        CONFIGFILE_Clear();
        FILE_Destruct();
        ARGS_Destruct();
        EDITOR_ResetServices();
        g_answerPath.clear();
    }

    // The path is appdata/QuarnEd/QuarnEd-<user>.ini under the root, with <user> from
    // CONFIGFILE_GetUserName. The first test expects SETTINGS_ConstructConfigFile to print exactly
    // this.
    std::string ConfigPath() const
    {
        char user[260];
        CONFIGFILE_GetUserName(user);
        return (m_root.Path() / "appdata/QuarnEd" / (std::string("QuarnEd-") + user + ".ini")).string();
    }

    // Runs SETTINGS_ConstructConfigFile with stdout captured; when out is not null, it receives
    // the printed text.
    bool Construct(std::string* out = nullptr)
    {
        testing::internal::CaptureStdout();
        const bool ok = SETTINGS_ConstructConfigFile();
        const std::string text = testing::internal::GetCapturedStdout();
        if (out)
            *out = text;
        return ok;
    }

    TempFolder m_root;
};

} // namespace

TEST_F(EditorSettingsTest, TheDefaultInstallationIsTheWorkingFoldersParent)
{
    // A fifth archive beside the four from SetUp.
    m_root.Write("game/data/data_maptextures.zip", TEST_MakeZip({{"textures/a.png", "a"}}));
    std::string out;
    ASSERT_TRUE(Construct(&out));
    EXPECT_EQ(out, "Config file name: " + ConfigPath() + "\n");
    EXPECT_EQ(g_asked, 0); // a file without the key means the default, ".."
    // The four archives of kArchives, plus data_maptextures.zip.
    ASSERT_EQ(FILE_GetNumSources(), 5);
}

// With one of the four archives missing, the check fails and leaves no sources behind. Once the
// archive is back, all five are added as main sources, with the texture archive last at index 4.
TEST_F(EditorSettingsTest, TheCheckAddsFourArchivesThenTheTexturesOnce)
{
    m_root.Write("game/data/data_maptextures.zip", TEST_MakeZip({{"textures/a.png", "a"}}));
    fs::remove(m_root.Path() / "game/data/data_meshtextures.zip");
    // Relative to the program folder game/editor, ".." names game, where SetUp put the data
    // folder.
    CONFIGFILE_SetValue("Settings", "InstallationPath", "..");
    EXPECT_FALSE(SETTINGS_CheckInstallationPath());
    EXPECT_EQ(FILE_GetNumSources(), 0); // nothing half-added to be added again
    m_root.Write("game/data/data_meshtextures.zip", TEST_MakeZip({{"about.txt", "x"}}));
    EXPECT_TRUE(SETTINGS_CheckInstallationPath());
    ASSERT_EQ(FILE_GetNumSources(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(FILE_IsMainSource(i));
    EXPECT_EQ(fs::path(FILE_GetSourceName(4)).filename(), "data_maptextures.zip");
    EXPECT_TRUE(FILE_FileExists("a.png", "textures"));
}

// A file whose InstallationPath leads nowhere makes the construction ask once. With no answer it
// fails. After the keys are cleared and reloaded, the given folder passes and is stored.
TEST_F(EditorSettingsTest, AMissingInstallationAsksUntilFoundOrGivenUp)
{
    m_root.Write("appdata/QuarnEd/" + fs::path(ConfigPath()).filename().string(),
                 "[Settings]\r\nInstallationPath=/nowhere\r\n");
    EXPECT_FALSE(Construct());
    EXPECT_EQ(g_asked, 1);
    CONFIGFILE_Clear();
    g_answerPath = (m_root.Path() / "game").string();
    ASSERT_TRUE(Construct());
    EXPECT_EQ(g_asked, 2);
    // The lowercase section and key names find the values, so the lookup ignores case.
    EXPECT_STREQ(SETTINGS_FindValue("settings", "installationpath"), g_answerPath.c_str());
    // No data_maptextures.zip is written here, so only the four archives of kArchives are sources.
    EXPECT_EQ(FILE_GetNumSources(), 4);
}

TEST_F(EditorSettingsTest, ValuesReadAndWriteInTheirFormats)
{
    // PARSER_FAULT_SIZE bounds the buffer that configfile_BuildConfigFile is given for a parse
    // fault.
    CONFIGFILE_Load(ConfigPath().c_str()); // names the file; there is none yet
    char fault[PARSER_FAULT_SIZE];
    configfile_BuildConfigFile("[Settings]\r\nDefaultVertexColor=ff336699\r\nDefaultFaceLight=300\r\n"
                               "DefaultFaceTexture=a_texture_name_longer_than_thirty_one.png\r\n"
                               "[Settings.Controls]\r\nInvertMouse=TRUE\r\nForward=UP ARROW\r\nBackward=nokey\r\n"
                               "MouseSensitivity=1.5\r\n[Settings.Lightmap]\r\nReflectedLighting=1\r\n"
                               "AmbientOcclusion=false\r\n",
                               fault);
    SETTINGS_Construct();
    EXPECT_EQ(SETTINGS_GetDefaultVertexColor(), 0xFF336699u);
    EXPECT_EQ(SETTINGS_GetDefaultFaceLight(), 44); // 300 as a byte
    // The name is kept to its first 31 characters.
    EXPECT_STREQ(SETTINGS_GetDefaultFaceTexture(), "a_texture_name_longer_than_thir");
    EXPECT_TRUE(SETTINGS_GetInvertMouse());
    EXPECT_EQ(SETTINGS_GetForwardKey(), 200);      // "up" in the key-name table
    EXPECT_EQ(SETTINGS_GetBackwardKey(), 0xFFFFu); // no such key
    EXPECT_EQ(SETTINGS_GetLeftKey(), 30);          // absent: the default
    EXPECT_FLOAT_EQ(SETTINGS_GetMouseSensitivity(), 1.5f);
    EXPECT_TRUE(SETTINGS_GetReflectedLighting());
    EXPECT_FALSE(SETTINGS_GetAmbientOcclusion());
    // The key is absent, so the default applies.
    EXPECT_EQ(SETTINGS_GetMaxLightsPerFace(), 8);

    // A value shorter than eight digits reads as white; a colour with a top
    // byte below 0x10 keeps its leading zero when written.
    CONFIGFILE_Clear();
    configfile_BuildConfigFile("[Settings]\r\nDefaultVertexColor=fff\r\n", fault);
    SETTINGS_Load();
    EXPECT_EQ(SETTINGS_GetDefaultVertexColor(), 0xFFFFFFFFu);
    SETTINGS_SetDefaultVertexColor(0x0A0B0C0D);
    SETTINGS_Save();
    EXPECT_STREQ(SETTINGS_FindValue("Settings", "DefaultVertexColor"), "0a0b0c0d");
    // Zeroing the colour and loading it again shows the written "0a0b0c0d" reads back as the same
    // value.
    SETTINGS_SetDefaultVertexColor(0);
    SETTINGS_Load();
    EXPECT_EQ(SETTINGS_GetDefaultVertexColor(), 0x0A0B0C0Du);

    // SETTINGS_Save also wrote keys the text never had, each in its own format. Scales and
    // distances get two decimals, and the occlusion intensity is padded to five characters ("
    // 1.00"). Key names are written in lowercase and booleans as "true".
    EXPECT_STREQ(SETTINGS_FindValue("Settings", "DefaultFaceScale"), "0.25");
    EXPECT_STREQ(SETTINGS_FindValue("Settings.Lightmap", "AmbientOcclusionDistance"), "16.00");
    EXPECT_STREQ(SETTINGS_FindValue("Settings.Lightmap", "AmbientOcclusionIntensity"), " 1.00");
    EXPECT_STREQ(SETTINGS_FindValue("Settings.Controls", "Forward"), "up arrow");
    EXPECT_STREQ(SETTINGS_FindValue("Settings.Controls", "InvertMouse"), "true");
    EXPECT_STREQ(SETTINGS_FindValue("Settings", "MaxLightsPerFace"), "8");
    // MaxLightsPerFace lives only in the [Settings] section.
    EXPECT_EQ(SETTINGS_FindValue("Settings.Lightmap", "MaxLightsPerFace"), nullptr);
    // The file on disk ends its lines with \r\n.
    EXPECT_NE(TEST_ReadFile(ConfigPath()).find("DefaultVertexColor=0a0b0c0d\r\n"), std::string::npos);
}

TEST_F(EditorSettingsTest, TogglesStartOffButWidescreenOnAWideDesktop)
{
    // Static, so that the captureless lambdas below can reach them.
    static std::vector<std::pair<int, bool>> toggled;
    toggled.clear();
    static int width, height;
    SettingsHooks hooks{};
    hooks.toggled = [](int command, bool on) { toggled.emplace_back(command, on); };
    hooks.desktopSize = [](int& w, int& h) {
        w = width;
        h = height;
        return true;
    };
    SETTINGS_SetHooks(hooks);
    struct Case {
        int width, height;
        bool wide;
    };
    // Two wide desktops (16:9 and 16:10) and one 5:4 desktop. Only the wide ones turn widescreen
    // on, and each reports one toggle through the hook.
    for (const Case& c : {Case{1920, 1080, true}, Case{1680, 1050, true}, Case{1280, 1024, false}}) {
        width = c.width;
        height = c.height;
        toggled.clear();
        SETTINGS_Construct();
        EXPECT_EQ(SETTINGS_GetWidescreenRendering(), c.wide) << c.width;
        EXPECT_EQ(toggled.size(), c.wide ? 1u : 0u);
        EXPECT_FALSE(SETTINGS_GetConnectVertices());
        EXPECT_FALSE(SETTINGS_GetDisplayBackFaces());
    }
    // SetToggle both stores the value and reports it through the toggled hook.
    SETTINGS_SetToggle(SETTINGS_COMMAND_TEXTURE_LOCK, true);
    EXPECT_TRUE(SETTINGS_GetTextureLock());
    EXPECT_EQ(toggled.back(), std::make_pair(SETTINGS_COMMAND_TEXTURE_LOCK, true));
}

TEST_F(EditorSettingsTest, RecentMapsKeepFourNewestFirst)
{
    // Reads the recent list in order, from index 0 (the newest).
    auto list = [] {
        std::vector<std::string> files;
        for (int i = 0; i < SETTINGS_GetNumLastLoaded(); ++i)
            files.push_back(SETTINGS_GetLastLoaded(i));
        return files;
    };
    for (const char* map : {"a.map", "b.map", "c.map", "d.map"})
        SETTINGS_AddLastLoaded(map);
    EXPECT_EQ(list(), (std::vector<std::string>{"d.map", "c.map", "b.map", "a.map"}));
    // The match ignores case, so "D.MAP" is taken to be "d.map".
    SETTINGS_AddLastLoaded("D.MAP"); // already first: nothing changes
    EXPECT_EQ(list(), (std::vector<std::string>{"d.map", "c.map", "b.map", "a.map"}));
    SETTINGS_AddLastLoaded("b.map"); // the third moves to the front
    EXPECT_EQ(list(), (std::vector<std::string>{"b.map", "d.map", "c.map", "a.map"}));
    SETTINGS_AddLastLoaded("e.map"); // a fifth pushes the oldest out
    EXPECT_EQ(list(), (std::vector<std::string>{"e.map", "b.map", "d.map", "c.map"}));
}

// An archive outside the installation is added as a source. SETTINGS_SaveMapResources stores it
// under the map's own section, "Resources." followed by the map path, with the key File. Loading
// restores it as a fifth, non-main source.
TEST_F(EditorSettingsTest, EachMapListsItsAdditionalArchives)
{
    const fs::path extra = m_root.Write("mods/extra.zip", TEST_MakeZip({{"textures/x.png", "x"}}));
    CONFIGFILE_SetValue("Settings", "InstallationPath", "..");
    ASSERT_TRUE(SETTINGS_CheckInstallationPath());
    FILE_AddFile(extra.c_str(), false);
    SETTINGS_SaveMapResources("/maps/one.map");
    EXPECT_STREQ(SETTINGS_FindValue("Resources./maps/one.map", "File"), extra.c_str());
    FILE_RemoveSources(false, true);
    // A map without a section of its own loads nothing and returns false.
    EXPECT_FALSE(SETTINGS_LoadMapResources("/maps/other.map"));
    EXPECT_TRUE(SETTINGS_LoadMapResources("/maps/one.map"));
    ASSERT_EQ(FILE_GetNumSources(), 5);
    EXPECT_FALSE(FILE_IsMainSource(4));
    // Saving again replaces the list rather than adding to it.
    SETTINGS_SaveMapResources("/maps/one.map");
    for (const ConfigSection& section : CONFIGFILE_GetSections())
        if (std::string(section.name) == "Resources./maps/one.map") {
            EXPECT_EQ(section.keys.size(), 1u);
        }
}

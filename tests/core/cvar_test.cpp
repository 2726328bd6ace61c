/*
 * Tests the console-variable registry through its public calls and through console lines run by
 * RunLine, which queues a line and ticks the command queue at once. A few test variables,
 * registered as globals beside the game's own, count callback runs in g_callbacks and cover each
 * value type. The tests pin the registry order, how assignment text parses for each type, toggle,
 * name completion, validation of saved strings, and loading and saving through the configuration
 * file. Several tests change shared variables or the configuration file and set them back at the
 * end, since later tests read the same globals.
 */
#include "core/command.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/cvars.h"

#include "tests/support/test_support.h"
#include "tests/core/config_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The value is read as text into a CVAR_VALUE_SIZE buffer, so the checks compare exactly what the
// console would print.
std::string ValueOf(const CCVar& var)
{
    char value[CVAR_VALUE_SIZE];
    var.GetValueString(value);
    return value;
}

void RunLine(const char* line)
{
    COMMAND_QueueCommands(line);
    COMMAND_Tick();
}

// The index of cht_invulnerable marks the start of the game's variables in the registry; if it
// were not registered, this would return the registry's size.
size_t GameVariablesStart()
{
    const auto& registry = CVAR_GetRegistry();
    return size_t(std::find(registry.begin(), registry.end(), &cht_invulnerable) - registry.begin());
}

int g_callbacks;
// test_int and test_bool bump g_callbacks on each callback; test_float is saved and has no
// callback; test_savedstring is saved and counts callbacks.
CIntCVar g_testInt("test_int", 0, 0, [](CCVar*) { ++g_callbacks; });
CBoolCVar g_testBool("test_bool", false, 0, [](CCVar*) { ++g_callbacks; });
CFloatCVar g_testFloat("test_float", 0.0f, CVAR_SAVED);
CStringCVar g_testString("test_string", "x", 0);
CStringCVar g_testSavedString("test_savedstring", "kept", CVAR_SAVED, [](CCVar*) { ++g_callbacks; });

TEST(ConsoleVariables, RegisterInTableOrderWithTheirDefaults)
{
    // The game's variables stand together in table order (the tests' own
    // register around them).
    const auto& registry = CVAR_GetRegistry();
    const size_t first = GameVariablesStart();
    // Index first + 87 must exist, so at least 88 game variables follow the start.
    ASSERT_LE(first + 88, registry.size());
    EXPECT_EQ(registry[first + 10], &con_invertmouse);
    EXPECT_EQ(registry[first + 23], &gm_skill);
    EXPECT_EQ(registry[first + 54], &vid_fullscreen);
    EXPECT_EQ(registry[first + 87], &snd_echo_delay);
    EXPECT_EQ(ValueOf(hud_crosshair), "Cross 1");
    // A float reads with two decimals, so 150 reads "150.00".
    EXPECT_EQ(ValueOf(snd_echo_delay), "150.00");
    EXPECT_EQ(vid_screenwidth.GetValue(), -1);
    EXPECT_EQ(snd_reverbpreset.GetFlags(), uint32_t(CVAR_SAVED));
    EXPECT_EQ(cht_freeze.GetFlags(), uint32_t(CVAR_CHEAT));
    EXPECT_EQ(gm_developer.GetFlags(), 0u);
}

TEST(ConsoleVariables, NameAloneReportsTheValue)
{
    // The name is matched regardless of case, and the report keeps the name as typed.
    RunLine("GM_SKILL");
    EXPECT_EQ(TEST_ConsoleLine(), "GM_SKILL is 1");
}

TEST(ConsoleVariables, AssignmentParsesByType)
{
    const struct {
        CCVar& var;
        const char* text;
        const char* reads;
    } cases[] = {
        {g_testBool, "TRUE", "true"}, {g_testBool, "0", "false"},   {g_testBool, "2", "true"},
        {g_testBool, "yes", "false"}, {g_testInt, "true", "1"},      {g_testInt, "False", "0"},
        {g_testInt, "-42", "-42"},    {g_testInt, "abc", "0"},       {g_testInt, "99999999999", "2147483647"},
        {g_testFloat, "0.125", "0.13"}, {g_testFloat, "x", "0.00"},   {g_testFloat, "-2.375", "-2.38"},
        {g_testFloat, "9.995", "9.99"}, {g_testFloat, "99.999", "100.00"}, {g_testFloat, "150", "150.00"}, {g_testString, "two words", "two words"},
    };
    for (const auto& c : cases) {
        c.var.SetValueString(c.text);
        EXPECT_EQ(ValueOf(c.var), c.reads) << c.var.GetName() << " = " << c.text;
    }
}

TEST(ConsoleVariables, ConsoleAssignmentRunsTheCallbackWithTheFirstValueOnly)
{
    g_callbacks = 0;
    // Only the first argument, 12, is used and the callback runs once; the name alone reports the
    // value without a callback.
    RunLine("test_int 12 13");
    EXPECT_EQ(g_testInt.GetValue(), 12);
    EXPECT_EQ(g_callbacks, 1);
    RunLine("test_int");
    EXPECT_EQ(g_callbacks, 1);
}

TEST(ConsoleVariables, ToggleFlipsBoolAndIntOnly)
{
    g_callbacks = 0;
    // SetValue itself runs no callback, so the count of 3 below comes only from the three toggles.
    g_testInt.SetValue(5);
    RunLine("toggle test_int");
    EXPECT_EQ(g_testInt.GetValue(), 0);
    EXPECT_EQ(TEST_ConsoleLine(), "test_int is now: 0");
    g_testInt.SetValue(-3);
    // 5 toggles to 0 but -3 toggles to 1, so only a positive value becomes 0 and any other becomes
    // 1.
    RunLine("toggle test_int");
    EXPECT_EQ(g_testInt.GetValue(), 1);
    g_testBool.SetValue(false);
    RunLine("toggle TEST_BOOL");
    EXPECT_TRUE(g_testBool.GetValue());
    EXPECT_EQ(g_callbacks, 3);

    // A float, an unknown name and a bare "toggle" each print or do nothing and leave the count at
    // 3.
    RunLine("toggle test_float");
    EXPECT_EQ(TEST_ConsoleLine(), "Toggle can only be used on bool or int cvars.\n");
    RunLine("toggle nothing_here");
    EXPECT_EQ(TEST_ConsoleLine(), "Unknown cvar: \"nothing_here\"!\n");
    RunLine("toggle");
    EXPECT_EQ(g_callbacks, 3);
}

TEST(ConsoleVariables, CheatSwitchesAreListedButNotCompleted)
{
    std::vector<std::string> names;
    // Completion skips names starting with "cht_" and matches "VID_FULL" regardless of case.
    CVAR_GetMatchingNames("cht_", names);
    EXPECT_TRUE(names.empty());
    CVAR_GetMatchingNames("VID_FULL", names);
    EXPECT_EQ(names, std::vector<std::string>{"vid_fullscreen"});

    RunLine("printcvars");
    EXPECT_EQ(TEST_ConsoleLine(), std::string(CVAR_GetRegistry().back()->GetName()) + "\n");
    char line[CONSOLE_LINE_SIZE];
    // printcvars lists the registry in order, so counting back from the newest line at index 0,
    // cht_invulnerable sits at index (size − start − 1).
    ASSERT_TRUE(CONSOLE_GetLogLine(int(CVAR_GetRegistry().size() - GameVariablesStart()) - 1, line));
    EXPECT_STREQ(line, "cht_invulnerable\n");
}

// A saved value that the configuration file could not read back would stop
// every later start: it is refused when it is set.
TEST(ConsoleVariables, ASavedStringRefusesWhatTheFileCouldNotReadBack)
{
    const struct {
        const char* line;
        const char* saved;   // test_savedstring afterwards
        const char* unsaved; // test_string afterwards, given the same value
    } cases[] = {
        {"\"shots/*b\"", "kept", "shots/*b"},
        {"\"http://x\"", "kept", "http://x"},
        {"\"shots/b\"", "shots/b", "shots/b"},
    };
    for (const auto& c : cases) {
        g_testSavedString.SetValueString("kept");
        g_callbacks = 0;
        // The quotes make the whole value one argument, and the same text goes to an unsaved
        // string for comparison.
        RunLine((std::string("test_savedstring ") + c.line).c_str());
        RunLine((std::string("test_string ") + c.line).c_str());
        EXPECT_EQ(ValueOf(g_testSavedString), c.saved) << c.line;
        EXPECT_EQ(ValueOf(g_testString), c.unsaved) << c.line;
        const bool refused = std::string(c.saved) == "kept";
        // A refused value leaves the old one in place and runs no callback.
        EXPECT_EQ(g_callbacks, refused ? 0 : 1) << c.line; // a refused value changes nothing
        if (refused) {
            EXPECT_EQ(TEST_ConsoleLine(), "CStringCVar::SetValueString: test_savedstring was not set: the configuration "
                                          "file could not read that value back!");
        }
    }
    // Both strings return to their defaults so later tests read "kept" and "x".
    g_testSavedString.SetValueString("kept");
    g_testString.SetValueString("x");
}

TEST(ConsoleVariables, ConfigurationKeepsSavedVariablesOnly)
{
    CONFIGFILE_Clear();
    // Lines end in CRLF, and the section holds one saved variable, one unsaved variable and one
    // saved variable with a callback.
    TEST_BuildConfig("[ConsoleVariables]\r\ncon_mousesensitivity=2.5\r\ngm_developer=true\r\n"
                               "gm_skill=3\r\n");
    // The count is reset yet never checked, while loading gm_skill must not run its callback.
    g_callbacks = 0;
    CVAR_Construct();
    EXPECT_FLOAT_EQ(con_mousesensitivity.GetValue(), 2.5f);
    EXPECT_FALSE(gm_developer.GetValue()); // not a saved variable
    EXPECT_EQ(gm_skill.GetValue(), 3);     // loaded without its callback
    EXPECT_EQ(vid_fov.GetValue(), 90);     // no key: the default stays

    // Saving writes every saved variable, defaults included, such as vid_fov at 90, and leaves out
    // unsaved variables and cheats.
    CVAR_SaveToConfig();
    EXPECT_STREQ(CONFIGFILE_GetValue("ConsoleVariables", "gm_skill"), "3");
    EXPECT_STREQ(CONFIGFILE_GetValue("ConsoleVariables", "vid_fov"), "90");
    EXPECT_EQ(CONFIGFILE_GetValue("ConsoleVariables", "gm_developer"), nullptr);
    EXPECT_EQ(CONFIGFILE_GetValue("ConsoleVariables", "cht_fly"), nullptr);
    EXPECT_STREQ(CONFIGFILE_GetValue("ConsoleVariables", "test_float"), ValueOf(g_testFloat).c_str());

    // The values loaded from the file are set back so later tests see the defaults.
    con_mousesensitivity.SetValue(1.0f);
    gm_skill.SetValue(1);
    CONFIGFILE_Clear();
}

// The field of view the video settings offer (60 to 120): a number beyond it
// is held at its end, a word is refused with a message, at the console and
// from the configuration file alike, and what is saved starts the game.
TEST(ConsoleVariables, TheFieldOfViewStaysWithinTheVideoSettingsRange)
{
    const struct {
        const char* typed;
        int32_t reads;
        bool refused;
    } cases[] = {
        {"9999", 120, false}, {"0", 60, false}, {"-40", 60, false}, {"75", 75, false},
        {"abc", 90, true},    {"", 90, true},   {"12x", 90, true},  {"1e9", 90, true},
    };
    for (const auto& c : cases) {
        vid_fov.SetValue(90);
        // The quotes let the empty case still pass one argument.
        RunLine((std::string("vid_fov \"") + c.typed + "\"").c_str());
        EXPECT_EQ(vid_fov.GetValue(), c.reads) << "vid_fov " << c.typed << " at the console";
        if (c.refused) {
            EXPECT_EQ(TEST_ConsoleLine(), std::string("CIntCVar::SetValueString: vid_fov was not set: \"") + c.typed +
                                              "\" is not a number (it takes 60 to 120)!");
        }

        vid_fov.SetValue(90);
        CONFIGFILE_Clear();
        // The same text placed in the file must give the same value, and saving must write that
        // value back.
        TEST_BuildConfig((std::string("[ConsoleVariables]\r\nvid_fov=") + c.typed + "\r\n").c_str());
        CVAR_Construct();
        EXPECT_EQ(vid_fov.GetValue(), c.reads) << "vid_fov=" << c.typed << " in the configuration file";
        CVAR_SaveToConfig();
        EXPECT_EQ(CONFIGFILE_GetValue("ConsoleVariables", "vid_fov"), std::to_string(c.reads))
            << "vid_fov=" << c.typed << " kept in the configuration file";
    }
    // vid_fov goes back to 90 and the file is emptied for the tests after this one.
    vid_fov.SetValue(90);
    CONFIGFILE_Clear();
}

TEST(ConsoleVariables, EmptyConfigurationLoadsNothing)
{
    CONFIGFILE_Clear();
    TEST_BuildConfig("// Quarn configuration file\r\n// Please don't touch :)\r\n");
    vid_fov.SetValue(70);
    // A file of comments only has no key, so the 70 set before stays instead of returning to the
    // default 90.
    CVAR_Construct();
    EXPECT_EQ(vid_fov.GetValue(), 70);
    vid_fov.SetValue(90);
}

} // namespace

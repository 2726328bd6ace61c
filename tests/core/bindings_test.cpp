#include "core/args.h"
#include "core/bindings.h"
#include "core/command.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/file.h"
#include "core/input.h"

#include "tests/support/test_support.h"
#include "tests/core/config_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The weapon commands that bindings ran, with their first argument.
std::vector<std::string> g_bindingsRan;
void RecordBoundCommand(const CommandArgs& args)
{
    g_bindingsRan.push_back(args.size() > 1 ? std::string(args[0]) + " " + args[1] : std::string(args[0]));
}
ConsoleCommand g_weaponNext("weapon_next", RecordBoundCommand);
ConsoleCommand g_weaponChange("weapon_change", RecordBoundCommand);

class Controls : public testing::Test {
protected:
    void SetUp() override
    {
        COMMAND_ClearQueue();
        CONSOLE_Clear();
        CONFIGFILE_Clear();
        INPUT_ClearEvents();
        BINDINGS_Clear();
        BINDINGS_SetHooks(BindingsHooks{});
        CONTROLS_Construct();
        g_bindingsRan.clear();
    }
    void TearDown() override
    {
        CONTROLS_Destruct();
        BINDINGS_Clear();
        CONFIGFILE_Clear();
        COMMAND_ClearQueue();
        INPUT_ClearEvents();
    }

    static bool Down(const char* name) { return CONTROLS_FindControl(name)->down != 0; }
    static void Run(const char* line)
    {
        COMMAND_QueueCommands(line);
        COMMAND_Tick();
    }
    // The game step's order: controls released, then the command queue.
    static void GameStep()
    {
        CONTROLS_Tick();
        COMMAND_Tick();
    }
    static bool Execute(uint32_t type, uint16_t code) { return BINDINGS_ExecuteBinding(InputEvent{type, code, 0, 0}); }
};

TEST_F(Controls, ElevenControlsInTheirOrder)
{
    ASSERT_EQ(CONTROLS_GetNumControls(), 11);
    EXPECT_STREQ(CONTROLS_GetControlName(0), "fire");
    EXPECT_STREQ(CONTROLS_GetControlDisplayName(6), "Jump / Move Up");
    EXPECT_STREQ(CONTROLS_GetControlDescription(10), "USE THE D-PAD TO ACCESS OTHER WEAPONS.");
    EXPECT_EQ(CONTROLS_GetControlName(11), nullptr);
    const ControlButton* activate = CONTROLS_FindControl("ACTIVATE");
    ASSERT_NE(activate, nullptr);
    EXPECT_EQ(activate->bit, 128u);
    EXPECT_EQ(activate->keyCode, 57);
    EXPECT_FALSE(CONTROLS_IsHoldControl("activate"));
    EXPECT_TRUE(CONTROLS_IsHoldControl("+aimlock"));
    EXPECT_EQ(CONTROLS_FindControl("chainfinish")->bit, 1024u);
    EXPECT_TRUE(CONTROLS_IsControlName("-forward"));
    EXPECT_FALSE(CONTROLS_IsControlName("+-forward"));
    EXPECT_FALSE(CONTROLS_IsControlName("walk"));

    controls_AddButton("fire", "Again", "", 0, 4096, 0);
    EXPECT_EQ(TEST_ConsoleLine(), "controls_AddButton: Button \"fire\" already exists!");
    EXPECT_EQ(CONTROLS_GetNumControls(), 12);

    std::vector<std::string> names;
    CONTROLS_GetMatchingNames("C", names);
    EXPECT_EQ(names, (std::vector<std::string>{"chainfinish", "crouch"}));
}

TEST_F(Controls, PlusHoldsUntilMinusAndTheBareNamePressesForOneTick)
{
    Run("+forward");
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_TRUE(Down("forward"));
        GameStep();
    }
    Run("-forward");
    EXPECT_FALSE(Down("forward"));

    Run("activate");
    EXPECT_TRUE(Down("activate"));
    GameStep();
    EXPECT_FALSE(Down("activate"));

    Run("+jump;+fire");
    CONTROLS_ReleaseAll();
    EXPECT_FALSE(Down("jump"));
    EXPECT_FALSE(Down("fire"));

    CONTROLS_TriggerButton("+warp");
    EXPECT_EQ(TEST_ConsoleLine(), "CONTROLS_TriggerButton: Button \"+warp\" not found!");
}

// What the player reads of a bound button tick by tick, its events going
// in through the bindings as the input step hands them on and the tick's
// commands running in its game step: a press let go before the player has
// read it for two ticks is read for two, and so is the pause before the
// next; longer presses are read as long as they last, and no press twice.
TEST_F(Controls, EveryPressIsReadHoweverShort)
{
    BINDINGS_SetBinding(256, "+fire");
    BINDINGS_SetBinding(33, "activate");
    const struct {
        const char* what;
        uint16_t code;
        const char* control;
        std::vector<std::vector<uint32_t>> events; // each tick's event kinds
        std::string read;                          // what the player reads each tick
    } cases[] = {
        {"a click inside a tick", 256, "fire", {{1, 2}, {}, {}, {}}, "0110"},
        {"a click over one tick", 256, "fire", {{1}, {2}, {}, {}}, "0110"},
        {"a click over three ticks", 256, "fire", {{1}, {}, {}, {2}, {}}, "01110"},
        {"two clicks inside a tick", 256, "fire", {{1, 2, 1, 2}, {}, {}, {}, {}, {}, {}, {}}, "01100110"},
        {"a click, and the button held again a tick later", 256, "fire",
         {{1, 2}, {1}, {}, {}, {}, {}, {}, {}, {2}, {}}, "0110011110"},
        {"a tap of a key bound by its bare name", 33, "activate", {{1, 2}, {}, {}}, "010"},
    };
    for (const auto& c : cases) {
        std::string read;
        for (const std::vector<uint32_t>& tick : c.events) {
            for (const uint32_t kind : tick)
                Execute(kind, c.code);
            read += Down(c.control) ? '1' : '0';
            GameStep();
        }
        EXPECT_EQ(read, c.read) << c.what;
        for (int tick = 0; tick < 4; ++tick)
            GameStep();
    }
}

TEST_F(Controls, DefaultsFillAnEmptyConfigurationAndComeBackFromIt)
{
    BINDINGS_Construct();
    EXPECT_STREQ(BINDINGS_GetBinding(17), "+forward");
    EXPECT_STREQ(BINDINGS_GetBinding(29), "+crouch");
    EXPECT_STREQ(BINDINGS_GetBinding(256), "+fire");
    EXPECT_STREQ(BINDINGS_GetBinding(264), "weapon_next");
    EXPECT_STREQ(BINDINGS_GetBinding(3), "weapon_change pistol");
    EXPECT_STREQ(BINDINGS_GetBinding(280), "+crouch");
    EXPECT_STREQ(BINDINGS_GetBinding(269), "weapon_change pistol");
    EXPECT_STREQ(BINDINGS_GetBinding(18), "");
    // Stored into the configuration model at once.
    EXPECT_STREQ(CONFIGFILE_GetValue("Bindings", "w"), "+forward");
    EXPECT_STREQ(CONFIGFILE_GetValue("Bindings", "gamepad_right_shoulder"), "+chainfinish");
    EXPECT_EQ(CONFIGFILE_GetValue("Bindings", "e"), nullptr);

    // A configuration with sections: the defaults stay out.
    CONFIGFILE_Clear();
    BINDINGS_Clear();
    TEST_BuildConfig("[ConsoleVariables]\r\nvid_fov=90\r\n[Bindings]\r\nW=+jump\r\nmouse2=weapon_next\r\n");
    BINDINGS_Construct();
    EXPECT_STREQ(BINDINGS_GetBinding(17), "+jump");
    EXPECT_STREQ(BINDINGS_GetBinding(257), "weapon_next");
    EXPECT_STREQ(BINDINGS_GetBinding(30), "");
}

TEST_F(Controls, SharedKeyNamesShareOneConfigurationKey)
{
    TEST_BuildConfig("[Bindings]\r\n.=weapon_next\r\nnumpad3=+fire\r\n");
    BINDINGS_LoadFromConfig();
    // Both codes named "." get its value; "numpad3" is the keypad's 3 only.
    EXPECT_STREQ(BINDINGS_GetBinding(52), "weapon_next");
    EXPECT_STREQ(BINDINGS_GetBinding(83), "weapon_next");
    EXPECT_STREQ(BINDINGS_GetBinding(81), "+fire");
    EXPECT_STREQ(BINDINGS_GetBinding(74), "");

    // At shutdown a shared name keeps the binding of its first bound code:
    // an unbound keypad key takes nothing away from the main key.
    BINDINGS_SetBinding(83, "");
    BINDINGS_SaveToConfig();
    EXPECT_STREQ(CONFIGFILE_GetValue("Bindings", "."), "weapon_next");
    BINDINGS_SetBinding(52, "");
    BINDINGS_SetBinding(83, "+jump");
    BINDINGS_SaveToConfig();
    EXPECT_STREQ(CONFIGFILE_GetValue("Bindings", "."), "+jump");
    BINDINGS_SetBinding(52, "+crouch");
    BINDINGS_SaveToConfig();
    EXPECT_STREQ(CONFIGFILE_GetValue("Bindings", "."), "+crouch");
    BINDINGS_SetBinding(52, "");
    BINDINGS_SetBinding(83, "");
    BINDINGS_SaveToConfig();
    EXPECT_EQ(CONFIGFILE_GetValue("Bindings", "."), nullptr);
}

// Every key that has a name, bound with "bind", is bound the same after
// the configuration file is written at shutdown and read at the next start.
TEST_F(Controls, EveryNamedKeyKeepsItsBindingAcrossARestart)
{
    TempFolder root;
    setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
    TEST_StartFileSystem(root);
    CONFIGFILE_Construct();
    BINDINGS_Construct();
    std::vector<std::string> names;
    for (uint16_t code = 0; code < INPUTCODE_COUNT; ++code)
        if (const char* name = INPUT_GetKeyName(code); name && INPUT_GetKeyCode(name) == code)
            names.push_back(name);
    ASSERT_GT(names.size(), 100u);
    for (size_t i = 0; i < names.size(); ++i) {
        Run(("bind \"" + names[i] + "\" \"weapon_change k" + std::to_string(i) + "\"").c_str());
        ASSERT_STREQ(BINDINGS_GetBinding(INPUT_GetKeyCode(names[i].c_str())),
                     ("weapon_change k" + std::to_string(i)).c_str())
            << names[i];
    }
    // Shutdown, then the next start.
    BINDINGS_SaveToConfig();
    CONFIGFILE_Shutdown();
    BINDINGS_Clear();
    CONFIGFILE_Construct();
    BINDINGS_Construct();
    for (size_t i = 0; i < names.size(); ++i) {
        CONSOLE_Clear();
        Run(("bind \"" + names[i] + "\"").c_str());
        EXPECT_EQ(TEST_ConsoleLine(), "\"" + names[i] + "\" = \"weapon_change k" + std::to_string(i) + "\"");
    }
    FILE_Destruct();
    ARGS_Destruct();
}

TEST_F(Controls, TheEqualsKeyKeepsItsBindingAcrossTheFile)
{
    // "==+jump" reads back as an empty key with the value "=+jump".
    TEST_BuildConfig("[Bindings]\r\n==+jump\r\n");
    BINDINGS_LoadFromConfig();
    EXPECT_STREQ(BINDINGS_GetBinding(13), "+jump");
    EXPECT_STREQ(BINDINGS_GetBinding(141), "+jump");

    // Saving keeps one line for it, and the written file reads it back.
    BINDINGS_SetBinding(13, "+crouch");
    BINDINGS_SetBinding(141, "+crouch");
    BINDINGS_SaveToConfig();
    const std::string text = configfile_FormatText();
    EXPECT_NE(text.find("\r\n==+crouch\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("+jump"), std::string::npos) << text;
    CONFIGFILE_Clear();
    BINDINGS_Clear();
    TEST_BuildConfig(text.c_str());
    BINDINGS_LoadFromConfig();
    EXPECT_STREQ(BINDINGS_GetBinding(13), "+crouch");
}

TEST_F(Controls, PressesRunTheBindingAndReleasesReleaseItsControls)
{
    BINDINGS_Construct();
    // "w": +forward held across ticks until "w" is released.
    EXPECT_TRUE(Execute(INPUTEVENT_PRESSED, 17));
    GameStep();
    GameStep();
    EXPECT_TRUE(Down("forward"));
    EXPECT_TRUE(Execute(INPUTEVENT_RELEASED, 17));
    GameStep();
    EXPECT_FALSE(Down("forward"));
    EXPECT_STREQ(BINDINGS_GetBinding(17), "+forward");

    // "f": the bare name, one tick; its release does nothing.
    EXPECT_TRUE(Execute(INPUTEVENT_PRESSED, 33));
    EXPECT_FALSE(Execute(INPUTEVENT_RELEASED, 33));
    COMMAND_Tick();
    EXPECT_TRUE(Down("activate"));
    GameStep();
    EXPECT_FALSE(Down("activate"));

    // The wheel: forward is "mousewheelup", back (and 0) "mousewheeldown".
    BINDINGS_SetBinding(265, "weapon_change shotgun");
    EXPECT_TRUE(BINDINGS_ExecuteBinding(InputEvent{INPUTEVENT_WHEEL, 1, 0, 0}));
    EXPECT_TRUE(BINDINGS_ExecuteBinding(InputEvent{INPUTEVENT_WHEEL, 0xFFFF, 0, 0}));
    COMMAND_Tick();
    EXPECT_EQ(g_bindingsRan, (std::vector<std::string>{"weapon_next", "weapon_change shotgun"}));

    // Unbound codes and other kinds are left alone.
    EXPECT_FALSE(Execute(INPUTEVENT_PRESSED, 18));
    EXPECT_FALSE(Execute(INPUTEVENT_HELD, 17));
    EXPECT_FALSE(Execute(INPUTEVENT_CHARACTER, 17));
    EXPECT_EQ(COMMAND_GetNumQueued(), 0u);
}

TEST_F(Controls, ReleasingALineOfSeveralCommandsReleasesEachControlAndRunsNothingAgain)
{
    BINDINGS_SetBinding(57, "+jump; weapon_next;+fire;\"+crouch;\"");
    EXPECT_TRUE(Execute(INPUTEVENT_PRESSED, 57));
    COMMAND_Tick();
    EXPECT_TRUE(Down("jump"));
    EXPECT_TRUE(Down("fire"));
    EXPECT_EQ(g_bindingsRan.size(), 1u);
    // Read by the player for two ticks, then let go.
    GameStep();
    GameStep();
    EXPECT_TRUE(Execute(INPUTEVENT_RELEASED, 57));
    COMMAND_Tick();
    GameStep();
    EXPECT_FALSE(Down("jump"));
    EXPECT_FALSE(Down("fire"));
    EXPECT_EQ(g_bindingsRan.size(), 1u);
}

TEST_F(Controls, BindCommandShowsAndSetsBindingsByName)
{
    BINDINGS_Construct();
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"bind", "Usage: bind <key> [binding]"},
        {"bind W", "\"W\" = \"+forward\""},
        {"bind nokey +jump", "Invalid key: nokey\n"},
        {"bind E", "\"E\" = \"\""},
    };
    for (const auto& c : cases) {
        Run(c.line);
        EXPECT_EQ(TEST_ConsoleLine(), c.message) << c.line;
    }
    Run("bind e \"weapon_change pulsar\" ignored");
    EXPECT_STREQ(BINDINGS_GetBinding(18), "weapon_change pulsar");
    Run("bind mousewheelup +jump");
    EXPECT_STREQ(BINDINGS_GetBinding(264), "+jump");
}

// A line that the configuration file could not read back would stop every
// later start: it is refused when it is bound, and the old binding stays.
TEST_F(Controls, BindingsTheFileCouldNotReadBackAreRefused)
{
    BINDINGS_Construct();
    Run("bind w \"say http://x\"");
    EXPECT_STREQ(BINDINGS_GetBinding(17), "+forward");
    EXPECT_EQ(TEST_ConsoleLine(),
              "BINDINGS_SetBinding: w was not bound: the configuration file could not read that line back!");
    EXPECT_FALSE(BINDINGS_SetBinding(13, "a/*b")); // the "=" key, kept as "==a/*b"
    EXPECT_FALSE(BINDINGS_SetBinding(17, "a\nb"));
    EXPECT_TRUE(BINDINGS_SetBinding(17, "say a/b"));
    EXPECT_TRUE(BINDINGS_SetBinding(13, "+jump"));
    EXPECT_TRUE(BINDINGS_SetBinding(17, "")); // unbinding is always taken
}

TEST_F(Controls, PromptsNameTheKeyOfTheActiveDevice)
{
    BINDINGS_Construct();
    EXPECT_STREQ(BINDINGS_GetPrompt(0)->text, "PRESS ^CAF ^C-TO ACTIVATE");
    EXPECT_STREQ(BINDINGS_GetPrompt(2)->text, "PRESS ^CASPACE ^C-TO JUMP");
    EXPECT_STREQ(BINDINGS_GetPrompt(4)->text, "NO KEY BOUND TO ^CAAIM LOCK");
    EXPECT_EQ(BINDINGS_GetPromptState(4), 1);
    EXPECT_EQ(BINDINGS_GetPrompt(6), nullptr);

    // The pad: its own labels, and a command without a pad binding.
    INPUT_AddEvent(InputEvent{INPUTEVENT_PRESSED, 276, 0, 0}, true);
    BINDINGS_SetBinding(280, "");
    BINDINGS_UpdatePrompts();
    EXPECT_STREQ(BINDINGS_GetPrompt(1)->text, "PRESS ^CAX ^C-TO REVIVE");
    EXPECT_STREQ(BINDINGS_GetPrompt(3)->text, "NO KEY BOUND TO ^CACROUCH");
    EXPECT_STREQ(BINDINGS_GetPrompt(4)->text, "HOLD ^CALEFT SHOULDER ^C-TO AIM LOCK");

    // Colour codes are turned for drawing by the font module.
    BindingsHooks hooks;
    hooks.processColorCodes = [](char* text) {
        for (char* c = text; *c; ++c)
            if (*c == '^')
                *c = '#';
    };
    BINDINGS_SetHooks(hooks);
    BINDINGS_BindKey(280, "+crouch");
    EXPECT_STREQ(BINDINGS_GetPrompt(3)->text, "PRESS #CALEFT TRIGGER #C-TO CROUCH");
    INPUT_AddEvent(InputEvent{INPUTEVENT_PRESSED, 17, 0, 0}, false);
}

TEST_F(Controls, FindAndUnbindMatchWithOrWithoutTheSign)
{
    BINDINGS_SetBinding(30, "+LEFT");
    BINDINGS_SetBinding(203, "left");
    BINDINGS_SetBinding(268, "+left");
    EXPECT_EQ(BINDINGS_FindKeyForCommand("left"), 30);
    EXPECT_EQ(BINDINGS_FindPadKeyForCommand("left"), 268);
    EXPECT_EQ(BINDINGS_FindKeyForCommand("right"), INPUTCODE_NONE);
    BINDINGS_UnbindCommand("left");
    EXPECT_STREQ(BINDINGS_GetBinding(30), "");
    EXPECT_STREQ(BINDINGS_GetBinding(203), "");
    EXPECT_STREQ(BINDINGS_GetBinding(268), "+left");
}

} // namespace

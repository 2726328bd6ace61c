/*
 * Tests the input front end: key names and codes, the event queue, whether the mouse is captured,
 * and the input object that INPUT_Construct makes through the createInput hook. Hooks, the queue
 * and the console are shared state, so the fixture clears them before each test and destroys input
 * afterwards. Which screens want the pointer is reported through hooks that read g_menuOpen,
 * g_bindingMenu and g_titleState, so a test case only sets those globals.
 */
#include "core/console.h"
#include "core/input.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class InputFrontEnd : public testing::Test {
protected:
    void SetUp() override
    {
        INPUT_SetHooks(InputHooks{});
        INPUT_ClearEvents();
        CONSOLE_Clear();
    }
    void TearDown() override
    {
        INPUT_Destruct();
        INPUT_SetHooks(InputHooks{});
        CONSOLE_Clear();
    }
};

TEST_F(InputFrontEnd, KeyNamesFollowTheScanCodesAndMatchWithoutCapitals)
{
    // Names match regardless of case. Mouse buttons run from 256 to 262, the wheel uses 264 and
    // 265, and gamepad codes run from 266 to 281. An unknown name, an empty name or a partial one
    // gives INPUTCODE_NONE.
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {
        {"escape", 1},        {"1", 2},          {"0", 11},
        {"W", 17},            {"LCTRL", 29},     {"`", 41},
        {"\\", 43},           {"space", 57},     {"f10", 68},
        {"f11", 87},          {"NUMPAD3", 81},   {"numpadminus", 74},
        {"=", 13},            {",", 51},         {".", 52},
        {"/", 53},            {"numpadenter", 156}, {"up arrow", 200},
        {"del", 211},         {"mouse1", 256},   {"mouse7", 262},
        {"mousewheelup", 264}, {"mousewheeldown", 265}, {"gamepad_dpad_up", 266},
        {"gamepad_a", 276},   {"gamepad_right_trigger", 281}, {"mouse8", INPUTCODE_NONE},
        {"", INPUTCODE_NONE}, {"numpad", INPUTCODE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(INPUT_GetKeyCode(c.name), c.code) << c.name;

    // Names are not unique: "=" looks up as 13, yet 141 is also named "=". The same holds for 83
    // and 52 (".") and for 181 and 53 ("/").
    EXPECT_STREQ(INPUT_GetKeyName(141), "=");
    EXPECT_STREQ(INPUT_GetKeyName(83), ".");
    EXPECT_STREQ(INPUT_GetKeyName(181), "/");
    EXPECT_STREQ(INPUT_GetKeyName(145), "@");
    // Codes without a name give null. 263 lies between mouse7 and the wheel, 282 is past the last
    // gamepad code, and 0xFFFF is past everything.
    EXPECT_EQ(INPUT_GetKeyName(0), nullptr);
    EXPECT_EQ(INPUT_GetKeyName(70), nullptr);
    EXPECT_EQ(INPUT_GetKeyName(255), nullptr);
    EXPECT_EQ(INPUT_GetKeyName(263), nullptr);
    EXPECT_EQ(INPUT_GetKeyName(282), nullptr);
    EXPECT_EQ(INPUT_GetKeyName(0xFFFF), nullptr);
}

TEST_F(InputFrontEnd, QueueHandsOutEventsOldestFirstAndRemembersTheDevice)
{
    InputEvent event;
    // An empty queue returns false and sets the event's type to none.
    EXPECT_FALSE(INPUT_GetNextEvent(event));
    EXPECT_EQ(event.type, uint32_t(INPUTEVENT_NONE));

    INPUT_AddEvent(InputEvent{INPUTEVENT_PRESSED, 17, 0, 0}, false);
    EXPECT_FALSE(INPUT_IsGamepadActive());
    // The last argument says whether the event came from a gamepad; the latest event decides
    // INPUT_IsGamepadActive.
    INPUT_AddEvent(InputEvent{INPUTEVENT_LEFTSTICK, 0, -9000, 12000}, true);
    EXPECT_TRUE(INPUT_IsGamepadActive());

    ASSERT_TRUE(INPUT_GetNextEvent(event));
    EXPECT_EQ(event.type, uint32_t(INPUTEVENT_PRESSED));
    EXPECT_EQ(event.code, 17);
    ASSERT_TRUE(INPUT_GetNextEvent(event));
    EXPECT_EQ(event.type, uint32_t(INPUTEVENT_LEFTSTICK));
    EXPECT_EQ(event.value1, -9000);
    EXPECT_EQ(event.value2, 12000);
    // Events come out in the order added, with their values unchanged.
    EXPECT_FALSE(INPUT_GetNextEvent(event));
    EXPECT_EQ(event.type, uint32_t(INPUTEVENT_NONE));
}

bool g_menuOpen, g_bindingMenu;
uint32_t g_titleState;

TEST_F(InputFrontEnd, MouseIsCapturedOnlyWhenNoScreenWantsThePointer)
{
    EXPECT_TRUE(INPUT_ShouldCaptureMouse());
    InputHooks hooks;
    hooks.isMenuOpen = [](bool) { return g_menuOpen; };
    hooks.isEnterBindingMenuOpen = [] { return g_bindingMenu; };
    hooks.titleState = [] { return g_titleState; };
    INPUT_SetHooks(hooks);

    // An open menu frees the pointer unless it is the binding menu. Title states 5, 6 and 10 free
    // it even then, while 0 and 4 do not.
    const struct {
        bool menu, bindingMenu;
        uint32_t title;
        bool capture;
    } cases[] = {
        {false, false, 0, true}, {true, false, 0, false}, {true, true, 0, true},  {false, false, 4, true},
        {false, false, 5, false}, {false, false, 6, false}, {false, false, 10, false}, {true, true, 5, false},
    };
    for (const auto& c : cases) {
        g_menuOpen = c.menu;
        g_bindingMenu = c.bindingMenu;
        g_titleState = c.title;
        EXPECT_EQ(INPUT_ShouldCaptureMouse(), c.capture) << c.menu << c.bindingMenu << c.title;
    }
    // Set back so the console checks below run with no screen open.
    g_menuOpen = g_bindingMenu = false;
    g_titleState = 0;

    // The console, opening or open, frees the mouse; closing, it does not.
    CONSOLE_HandleInput(InputEvent{INPUTEVENT_CHARACTER, '`', 0, 0});
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
    EXPECT_FALSE(INPUT_ShouldCaptureMouse());
    CONSOLE_Tick(); // no screen: open at once
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN));
    EXPECT_FALSE(INPUT_ShouldCaptureMouse());
    CONSOLE_HandleInput(InputEvent{INPUTEVENT_CHARACTER, '~', 0, 0});
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSING));
    // Once closing starts, the mouse is captured again.
    EXPECT_TRUE(INPUT_ShouldCaptureMouse());
}

// Counts live instances and updates, so the test can see INPUT_Construct make one object and
// INPUT_Destruct free it; only key 30 reads as down.
struct CountingInput : CInput {
    static int alive, updates;
    CountingInput() { ++alive; }
    ~CountingInput() override { --alive; }
    void Update() override { ++updates; }
    bool IsKeyDown(uint16_t code) override { return code == 30; }
};
// The static counts start at zero and are never reset.
int CountingInput::alive, CountingInput::updates;

TEST_F(InputFrontEnd, ObjectIsMadeByTheFactoryAndEveryCallIsSafeWithout)
{
    // Without an object: nothing happens and keys are up.
    INPUT_Update();
    // Before INPUT_Construct, these calls do nothing and every key reads as up.
    INPUT_UpdateMouseAcquisition();
    EXPECT_FALSE(INPUT_IsKeyDown(30));

    {
        FatalErrorCatcher catcher;
        try {
            // With no createInput hook set, construction is fatal.
            INPUT_Construct();
            FAIL() << "no factory, no input object";
        } catch (const FatalErrorThrown& error) {
            EXPECT_STREQ(error.what(), "INPUT_Construct: Failed to initialize input module");
        }
    }

    InputHooks hooks;
    hooks.createInput = []() -> CInput* { return new CountingInput; };
    INPUT_SetHooks(hooks);
    INPUT_Construct();
    EXPECT_EQ(CountingInput::alive, 1);
    INPUT_Update();
    EXPECT_EQ(CountingInput::updates, 1);
    EXPECT_TRUE(INPUT_IsKeyDown(30));
    EXPECT_FALSE(INPUT_IsKeyDown(31));
    // A queued gamepad event, which destruction must clear along with the object.
    INPUT_AddEvent(InputEvent{INPUTEVENT_PRESSED, 30, 0, 0}, true);
    INPUT_Destruct();
    EXPECT_EQ(CountingInput::alive, 0);
    // After destruction, keys read as up, the gamepad flag is off and the queue is empty.
    EXPECT_FALSE(INPUT_IsKeyDown(30));
    EXPECT_FALSE(INPUT_IsGamepadActive());
    InputEvent event;
    EXPECT_FALSE(INPUT_GetNextEvent(event));
}

} // namespace

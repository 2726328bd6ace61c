/*
 * Drives the platform input object end to end over SDL's offscreen video driver and a virtual
 * joystick that SDL treats as a game controller. Keyboard, mouse, text and window events are
 * pushed into SDL's queue, and the pad's buttons and axes are set directly. The suite creates the
 * window and pad once. Each test installs input hooks and a pause hook that read the globals
 * above, builds the input on a neutral pad and drains one update. Events() runs one update and
 * returns everything it queued as strings, so tests compare whole updates.
 */
#include "core/command.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/input.h"
#include "core/map_state.h"
#include "platform/main_window.h"
#include "platform/win32_input.h"
#include "tests/support/virtual_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the virtual pad's motors were last told.
int g_rumbles;
// Written by the rumble callback with the last speeds it received; 0 once the motors are stopped.
Uint16 g_rumbleLeft, g_rumbleRight;

// The hooks' answers.
bool g_menuOpen, g_paused;
// Returned by the replay playback hook; with 1 the vibration stops, as the rumble test shows.
uint32_t g_replayState;

// Events become "type:code:value1:value2" so whole updates compare as string lists; in the tests
// type 1 is a press, 2 a release and 3 a repeat.
std::string Describe(const InputEvent& event)
{
    return std::to_string(event.type) + ":" + std::to_string(event.code) + ":" + std::to_string(event.value1) + ":" +
           std::to_string(event.value2);
}

// The real input object over SDL's offscreen driver, with a virtual game
// pad that SDL sees as a game controller. Events are pushed into SDL's
// queue as the window system would deliver them.
class Win32Input : public testing::Test {
protected:
    // The offscreen driver is chosen before the window class is registered, and the controller
    // subsystem starts before the virtual pad is attached so SDL can see it as a game controller.
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(WIN32_RegisterWindowClass());
        WIN32_CreateMainWindow(false);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
        // Keeps the last speeds and reports success with 0.
        s_padIndex = TEST_AttachVirtualPad("test pad", [](void*, Uint16 left, Uint16 right) {
            ++g_rumbles;
            g_rumbleLeft = left;
            g_rumbleRight = right;
            return 0;
        });
        ASSERT_GE(s_padIndex, 0);
        // Opened as a joystick only to set its virtual buttons and axes.
        s_pad = SDL_JoystickOpen(s_padIndex);
        ASSERT_NE(s_pad, nullptr);
    }
    // Torn down in the reverse order of SetUpTestSuite.
    static void TearDownTestSuite()
    {
        SDL_JoystickClose(s_pad);
        SDL_JoystickDetachVirtual(s_padIndex);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        WIN32_Shutdown();
    }

    // Hooks are set before INPUT_Construct; each reads a global, so tests switch menu, pause and
    // replay state by assignment.
    void SetUp() override
    {
        g_menuOpen = g_paused = false;
        g_replayState = 0;
        MAPSTATE_Set(MAPSTATE_NONE);
        InputHooks hooks;
        hooks.createInput = WIN32_CreateInput;
        hooks.isMenuOpen = [](bool) { return g_menuOpen; };
        hooks.replayPlaybackState = [] { return g_replayState; };
        // Fixed speeds, so a test can tell that the game's speeds reached the pad as "1000,2000".
        hooks.rumbleSpeeds = [](uint16_t& left, uint16_t& right) {
            left = 1000;
            right = 2000;
        };
        INPUT_SetHooks(hooks);
        GameHooks game;
        game.isPaused = [] { return g_paused; };
        GAME_SetHooks(game);
        // The pad is neutral before the input is built, and the first update's events and any
        // queued commands are dropped, so each test starts with nothing pending.
        ResetPad();
        INPUT_Construct();
        Events();
        COMMAND_ClearQueue();
    }
    void TearDown() override
    {
        INPUT_Destruct();
        INPUT_SetHooks(InputHooks{});
        MAPSTATE_Set(MAPSTATE_NONE);
        GAME_SetHooks(GameHooks{});
        COMMAND_ClearQueue();
        con_enablegamepad.SetValue(true);
    }

    static void ResetPad()
    {
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            SDL_JoystickSetVirtualAxis(s_pad, axis, 0);
        // Triggers rest at -32768, the virtual axis minimum, which the trigger test shows reads as
        // released; the sticks rest at 0.
        SDL_JoystickSetVirtualAxis(s_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(s_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
            SDL_JoystickSetVirtualButton(s_pad, button, 0);
    }

    // One input step's update; the events it queued.
    static std::vector<std::string> Events()
    {
        // Runs exactly one update and drains its whole queue; a held key or deflected stick can
        // still add events on the next call.
        INPUT_Update();
        std::vector<std::string> events;
        InputEvent event;
        while (INPUT_GetNextEvent(event))
            events.push_back(Describe(event));
        return events;
    }
    static void Push(SDL_Event event)
    {
        // Only keyboard events are tied to the main window; mouse and text events are pushed as
        // they are.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            event.key.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static void Key(SDL_Scancode scancode, bool down, SDL_Keycode key = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        Push(event);
    }
    static void Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        strcpy(event.text.text, text);
        Push(event);
    }
    static void Button(Uint8 button, bool down, int x = 10, int y = 20)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    static void Motion(int x, int y, int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
    }
    static void Wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        // FLIPPED reverses the meaning of y.
        event.wheel.direction = direction;
        Push(event);
    }
    static void Focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(event);
    }
    static void PadButton(SDL_GameControllerButton button, bool down)
    {
        // The controller button's enum value is used as the virtual button index.
        SDL_JoystickSetVirtualButton(s_pad, button, down ? 1 : 0);
    }
    static void PadAxis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(s_pad, axis, value); }

    // -1 until SetUpTestSuite attaches the pad.
    static int s_padIndex;
    static SDL_Joystick* s_pad;
};
int Win32Input::s_padIndex = -1;
SDL_Joystick* Win32Input::s_pad;

using EventList = std::vector<std::string>;

TEST_F(Win32Input, KeysArriveWithTheirScanCodesAndRepeatWhileHeld)
{
    Key(SDL_SCANCODE_W, true);
    // W's scan code gives code 17, and a key press is not pad activity.
    EXPECT_EQ(Events(), (EventList{"1:17:0:0"}));
    EXPECT_TRUE(INPUT_IsKeyDown(17));
    EXPECT_FALSE(INPUT_IsGamepadActive());
    // Held for 34 updates: repeats on updates 30, 32 and 34, none before.
    std::vector<int> repeats;
    // Update 1 was the press; the first repeat comes 29 updates later, then every second update.
    for (int update = 2; update <= 34; ++update)
        if (Events() == EventList{"3:17:0:0"})
            repeats.push_back(update);
    EXPECT_EQ(repeats, (std::vector<int>{30, 32, 34}));
    Key(SDL_SCANCODE_W, false);
    // The release stops the repeats: the update after it is empty.
    EXPECT_EQ(Events(), (EventList{"2:17:0:0"}));
    EXPECT_FALSE(INPUT_IsKeyDown(17));
    EXPECT_TRUE(Events().empty());

    // Keys whose codes are not the positions' letters, and a tap that
    // begins and ends between two updates.
    const struct {
        SDL_Scancode scancode;
        uint16_t code;
    } keys[] = {{SDL_SCANCODE_GRAVE, 41},   {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
                {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_KP_MINUS, 74},
                {SDL_SCANCODE_KP_3, 81},    {SDL_SCANCODE_F11, 87},       {SDL_SCANCODE_KP_EQUALS, 141}};
    // A press and release pushed before one update both appear, press first.
    for (const auto& key : keys) {
        Key(key.scancode, true);
        Key(key.scancode, false);
        const std::string code = std::to_string(key.code);
        EXPECT_EQ(Events(), (EventList{"1:" + code + ":0:0", "2:" + code + ":0:0"})) << key.scancode;
    }
    // Pad codes are never keys.
    EXPECT_FALSE(INPUT_IsKeyDown(276));
}

// Presses shorter than an update, as a slow frame gathers them: every
// change is reported in the next update, in order, so that several taps
// are as many presses.
TEST_F(Win32Input, EveryChangeBetweenTwoUpdatesIsReportedInOrder)
{
    // With no menu open the mouse is captured, so the left button is code 256 like a key.
    INPUT_UpdateMouseAcquisition();
    const struct {
        const char* what;
        void (*push)(bool down);
        std::string code;
        bool heldBefore;
        std::vector<bool> changes; // between two updates
        std::string events;        // of the next update: P pressed, R released
    } cases[] = {
        {"three taps of a key", [](bool down) { Key(SDL_SCANCODE_D, down); }, "32", false,
         {true, false, true, false, true, false}, "PRPRPR"},
        {"a tap, then the key held", [](bool down) { Key(SDL_SCANCODE_W, down); }, "17", false, {true, false, true},
         "PRP"},
        {"a held key let go and pressed again", [](bool down) { Key(SDL_SCANCODE_W, down); }, "17", true,
         {false, true}, "RP"},
        {"two clicks", [](bool down) { Button(SDL_BUTTON_LEFT, down); }, "256", false, {true, false, true, false},
         "PRPR"},
        {"a held button let go and clicked", [](bool down) { Button(SDL_BUTTON_LEFT, down); }, "256", true,
         {false, true, false}, "RPR"},
    };
    // A case held before is pressed and drained first; its changes then all come before one
    // update. Unexpected events show in parentheses, and after the check the key or button is
    // released and drained so the next case starts clean.
    for (const auto& c : cases) {
        if (c.heldBefore) {
            c.push(true);
            Events();
        }
        for (const bool down : c.changes)
            c.push(down);
        std::string seen;
        for (const std::string& event : Events())
            seen += event == "1:" + c.code + ":0:0" ? "P" : event == "2:" + c.code + ":0:0" ? "R" : "(" + event + ")";
        EXPECT_EQ(seen, c.events) << c.what;
        EXPECT_TRUE(Events().empty()) << c.what;
        c.push(false);
        Events();
    }

    // Keys and buttons struck in turn act in turn, whatever their codes: a
    // player at a slow frame who types Escape, Down, Down, Enter and clicks
    // gets the menu, two moves, the choice and then the click.
    const SDL_Scancode typed[] = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN};
    for (const SDL_Scancode key : typed) {
        Key(key, true);
        Key(key, false);
    }
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    // Escape 1, Down 208, Return 28 and the left button 256 keep the order struck, each press
    // followed by its release.
    EXPECT_EQ(Events(), (EventList{"1:1:0:0", "2:1:0:0", "1:208:0:0", "2:208:0:0", "1:208:0:0", "2:208:0:0",
                                   "1:28:0:0", "2:28:0:0", "1:256:0:0", "2:256:0:0"}));

    // Without capture the main buttons' clicks likewise, at the cursor.
    g_menuOpen = true;
    INPUT_UpdateMouseAcquisition();
    for (int click = 0; click < 2; ++click) {
        Button(SDL_BUTTON_LEFT, true, 5, 6);
        Button(SDL_BUTTON_LEFT, false, 5, 6);
    }
    // Type 5 is the left press and 7 its release, with the cursor position as the values.
    EXPECT_EQ(Events(), (EventList{"5:0:5:6", "7:0:5:6", "5:0:5:6", "7:0:5:6"}));
}

TEST_F(Win32Input, CharactersComeFirstWithTheEditingKeysOwn)
{
    Key(SDL_SCANCODE_A, true, SDLK_a);
    Text("a");
    Key(SDL_SCANCODE_BACKSPACE, true, SDLK_BACKSPACE);
    Key(SDL_SCANCODE_TAB, true, SDLK_TAB);
    Key(SDL_SCANCODE_RETURN, true, SDLK_RETURN);
    Key(SDL_SCANCODE_ESCAPE, true, SDLK_ESCAPE);
    Text("`~\xC3\xA9\xE2\x82\xAC!"); // e acute is one byte; the euro sign has none
    // Type 10 character events come before all key presses of the update. "a" appears once
    // although both its key and its text were pushed. Backspace, Tab, Return and Escape give
    // characters 8, 9, 13 and 27 from their keys.
    EXPECT_EQ(Events(), (EventList{"10:97:0:0", "10:8:0:0", "10:9:0:0", "10:13:0:0", "10:27:0:0", "10:96:0:0",
                                "10:126:0:0", "10:233:0:0", "10:33:0:0", "1:30:0:0", "1:14:0:0", "1:15:0:0",
                                "1:28:0:0", "1:1:0:0"}));

    // The system's own repeat of an editing key types it again.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    repeat.key.keysym.sym = SDLK_BACKSPACE;
    repeat.key.repeat = 1;
    // A system repeat gives only the character again, with no key event of type 1 or 3.
    Push(repeat);
    EXPECT_EQ(Events(), (EventList{"10:8:0:0"}));

    // Alt+Enter switches the window mode and types nothing.
    Key(SDL_SCANCODE_RETURN, false, SDLK_RETURN);
    Key(SDL_SCANCODE_LALT, true, SDLK_LALT, KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, SDLK_RETURN, KMOD_LALT);
    const EventList events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "10:13:0:0"), 0);
    // The combination queues one command and types no character 13.
    EXPECT_EQ(COMMAND_GetNumQueued(), 1u);
}

TEST_F(Win32Input, CapturedMouseGivesMotionAndButtonCodes)
{
    INPUT_UpdateMouseAcquisition();
    // The two motions are summed into one type 4 event: 3 + 2 = 5 across and -4 + 1 = -3 down.
    Motion(100, 100, 3, -4);
    Motion(104, 90, 2, 1);
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_RIGHT, true);
    Button(SDL_BUTTON_MIDDLE, true);
    Button(SDL_BUTTON_X2, true);
    Button(SDL_BUTTON_X2, false);
    // Two notches up give one type 9 event with code 1.
    Wheel(2);
    // X2 pressed and released in one update both appear, as code 260.
    EXPECT_EQ(Events(), (EventList{"4:0:5:-3", "9:1:0:0", "1:256:0:0", "1:257:0:0", "1:258:0:0", "1:260:0:0",
                                "2:260:0:0"}));
    EXPECT_TRUE(INPUT_IsKeyDown(256));
    EXPECT_TRUE(INPUT_IsKeyDown(258));
    // 259 was never pressed, so it does not read as held.
    EXPECT_FALSE(INPUT_IsKeyDown(259));
    Wheel(-1);
    Wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    Button(SDL_BUTTON_RIGHT, false);
    Button(SDL_BUTTON_MIDDLE, false);
    // -1, and 1 with the flipped direction, give one type 9 event with code 65535, the 16-bit form
    // of -1; the right and middle releases follow.
    EXPECT_EQ(Events(), (EventList{"9:65535:0:0", "2:257:0:0", "2:258:0:0"}));

    // A menu frees the mouse: the cursor's place, only the two main
    // buttons, and the left button held since the capture gives no event
    // until it changes.
    g_menuOpen = true;
    // The values are the latest cursor place of the update: the motion to 30,40 shows as 31,41
    // from the button events after it. Type 6 is the right press, and the middle press gives
    // nothing.
    INPUT_UpdateMouseAcquisition();
    Motion(30, 40, 1, 1);
    Button(SDL_BUTTON_RIGHT, true, 31, 41);
    Button(SDL_BUTTON_MIDDLE, true, 31, 41);
    EXPECT_EQ(Events(), (EventList{"4:0:31:41", "6:0:31:41"}));
    Button(SDL_BUTTON_LEFT, false, 32, 42);
    Button(SDL_BUTTON_RIGHT, false, 32, 42);
    // Left release is 7 and right release 8, and the left button no longer reads as held as 256.
    EXPECT_EQ(Events(), (EventList{"7:0:32:42", "8:0:32:42"}));
    EXPECT_FALSE(INPUT_IsKeyDown(256));

    // Captured again with the middle button still held: nothing.
    g_menuOpen = false;
    INPUT_UpdateMouseAcquisition();
    // Recapture itself reports nothing; the middle button pressed while the mouse was free shows
    // only its release, code 258.
    EXPECT_TRUE(Events().empty());
    Button(SDL_BUTTON_MIDDLE, false);
    EXPECT_EQ(Events(), (EventList{"2:258:0:0"}));
}

TEST_F(Win32Input, PadButtonsSticksAndTriggersWithTheirDeadZones)
{
    PadButton(SDL_CONTROLLER_BUTTON_A, true);
    // The right trigger at full gives 281, and A gives 276.
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // 32767 x 0.25 = 8191.75: 8191 is inside the dead zone, 8192 is not.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 8191);
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -8192); // pushed up
    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, -8193);
    // The left stick's x of 8191 falls in the dead zone and reads 0. Its y of -8192, pushed up, is
    // reported as +8192. The right stick's x of -8193 comes as a type 12 event.
    EXPECT_EQ(Events(), (EventList{"11:0:0:8192", "12:0:-8193:0", "1:276:0:0", "1:281:0:0"}));
    EXPECT_TRUE(INPUT_IsGamepadActive());
    // Pad activity is noted, but pad codes are never held keys.
    EXPECT_FALSE(INPUT_IsKeyDown(276));

    // Deflected sticks report every update.
    PadButton(SDL_CONTROLLER_BUTTON_A, false);
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    PadButton(SDL_CONTROLLER_BUTTON_BACK, true);
    // With the sticks centred no stick events come; d-pad left 268 and Back 271 are pressed, A and
    // the trigger released.
    EXPECT_EQ(Events(), (EventList{"1:268:0:0", "1:271:0:0", "2:276:0:0", "2:281:0:0"}));
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    PadButton(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(Events(), (EventList{"2:268:0:0", "2:271:0:0"}));

    // Held pad buttons repeat like keys.
    PadButton(SDL_CONTROLLER_BUTTON_Y, true);
    // Y, code 279, repeats on the same updates as a held key: 30, 32 and 34 after the press at
    // update 1.
    std::vector<int> repeats;
    for (int update = 1; update <= 34; ++update)
        if (Events() == EventList{"3:279:0:0"})
            repeats.push_back(update);
    EXPECT_EQ(repeats, (std::vector<int>{30, 32, 34}));
    PadButton(SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(Events(), (EventList{"2:279:0:0"}));

    // Switched off: nothing is read.
    con_enablegamepad.SetValue(false);
    PadButton(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_TRUE(Events().empty());
    PadButton(SDL_CONTROLLER_BUTTON_X, false);
}

TEST_F(Win32Input, TriggerPressesFromItsFirstStep)
{
    // The virtual axis value at which SDL's trigger reading reaches 128,
    // the first of the trigger's 256 steps.
    SDL_GameController* controller = SDL_GameControllerOpen(s_padIndex);
    ASSERT_NE(controller, nullptr);
    // Steps up from the minimum, refreshing SDL's joystick state each time, until the controller
    // reading reaches 128; that axis value is the threshold used below.
    Sint16 first = -32768;
    for (;; ++first) {
        PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, first);
        SDL_JoystickUpdate();
        if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= 128)
            break;
    }
    // The controller was opened only to measure; the input's own reading is tested next.
    SDL_GameControllerClose(controller);
    // One step below the threshold gives nothing; the threshold itself presses code 280, and
    // -32768 releases it.
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, Sint16(first - 1));
    EXPECT_TRUE(Events().empty());
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, first);
    EXPECT_EQ(Events(), (EventList{"1:280:0:0"}));
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    EXPECT_EQ(Events(), (EventList{"2:280:0:0"}));
}

TEST_F(Win32Input, LeftStickSteersMenusAsASecondDpad)
{
    g_menuOpen = true;
    // With a menu open the stick also acts as a d-pad: pushed to -20000 it gives its stick event
    // and a press of 266.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    EXPECT_EQ(Events(), (EventList{"11:0:0:20000", "1:266:0:0"}));
    std::vector<int> repeats;
    // Repeats of 266 follow the held-key schedule, on updates 30 and 32.
    for (int update = 2; update <= 32; ++update)
        for (const std::string& event : Events())
            if (event == "3:266:0:0")
                repeats.push_back(update);
    EXPECT_EQ(repeats, (std::vector<int>{30, 32}));
    // 16384 is no longer up.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -16384);
    // At -16384 the stick still reports but 266 is released; back at 0 nothing comes.
    EXPECT_EQ(Events(), (EventList{"11:0:0:16384", "2:266:0:0"}));
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_TRUE(Events().empty());

    // The d-pad held in a menu: one press, repeats, one release.
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(Events(), (EventList{"1:267:0:0"}));
    // Updates 2 to 29 are empty; the first repeat comes on update 30.
    for (int update = 2; update <= 29; ++update)
        EXPECT_TRUE(Events().empty()) << update;
    EXPECT_EQ(Events(), (EventList{"3:267:0:0"}));
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(Events(), (EventList{"2:267:0:0"}));
    EXPECT_TRUE(Events().empty());

    // Out of menus the stick is only a stick.
    g_menuOpen = false;
    // With no menu a stick at 30000 gives only its stick event.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(Events(), (EventList{"11:0:30000:0"}));
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
}

TEST_F(Win32Input, PadVibratesOnlyInRunningPlayFromThePad)
{
    const auto speeds = [] {
        // Moving the right stick marks the pad as used last; one update then sends the motors
        // their speeds, read back as "left,right".
        PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 20000); // the pad was used last
        Events();
        return std::to_string(g_rumbleLeft) + "," + std::to_string(g_rumbleRight);
    };
    EXPECT_EQ(speeds(), "0,0");
    // With map state 4 the hook's 1000 and 2000 reach the pad; with the state set in SetUp the
    // motors got 0.
    MAPSTATE_Set(4);
    EXPECT_EQ(speeds(), "1000,2000");
    const struct {
        bool* flag;
        const char* what;
    } pausers[] = {{&g_paused, "paused"}, {&g_menuOpen, "menu"}};
    // Pause, or an open menu with the pause it brings, stops the motors; clearing both starts them
    // again.
    for (const auto& pauser : pausers) {
        *pauser.flag = true;
        if (pauser.flag == &g_menuOpen)
            g_paused = true; // an open menu pauses the game
        EXPECT_EQ(speeds(), "0,0") << pauser.what;
        *pauser.flag = false;
        g_paused = false;
        EXPECT_EQ(speeds(), "1000,2000") << pauser.what;
    }
    // A nonzero replay state, or con_gamepadvibration off, also stops them.
    g_replayState = 1;
    EXPECT_EQ(speeds(), "0,0");
    g_replayState = 0;
    con_gamepadvibration.SetValue(false);
    EXPECT_EQ(speeds(), "0,0");
    con_gamepadvibration.SetValue(true);
    EXPECT_EQ(speeds(), "1000,2000");

    // The keyboard used last: the motors stop.
    Key(SDL_SCANCODE_E, true);
    Key(SDL_SCANCODE_E, false);
    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Events();
    EXPECT_EQ(g_rumbleLeft, 0);

    // In the background the pad reads as untouched and stays silent.
    PadButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(speeds(), "1000,2000");
    // Losing the focus reports the held B, code 277, as released and stops the motors; regaining
    // it reports the stick and B pressed again.
    Focus(false);
    const EventList background = Events();
    EXPECT_EQ(background, (EventList{"2:277:0:0"}));
    EXPECT_EQ(g_rumbleLeft, 0);
    Focus(true);
    EXPECT_EQ(Events(), (EventList{"12:0:20000:0", "1:277:0:0"}));
    PadButton(SDL_CONTROLLER_BUTTON_B, false);
    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    // Map state back to 0 and the pad released, with a last update to drain them.
    MAPSTATE_Set(0);
    Events();
}

} // namespace

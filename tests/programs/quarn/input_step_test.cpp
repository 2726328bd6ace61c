#include "core/bindings.h"
#include "core/command.h"
#include "core/config_file.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/input.h"
#include "programs/quarn/main.h"
#include "platform/main_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The game's input step and game step, driven by events pushed into SDL's
// queue under the offscreen driver as the window system would deliver them.
class InputStep : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(WIN32_RegisterWindowClass());
        WIN32_CreateMainWindow(false);
    }
    static void TearDownTestSuite() { WIN32_Shutdown(); }

    void SetUp() override
    {
        MAIN_InstallHooks();
        GAME_Construct();
        CONFIGFILE_Clear();
        BINDINGS_Clear();
        BINDINGS_Construct();
        CONTROLS_Construct();
        CONSOLE_Clear();
        CONSOLE_Construct();
        INPUT_Construct();
        COMMAND_ClearQueue();
        vid_displayfps.SetValue(false);
    }
    void TearDown() override
    {
        INPUT_Destruct();
        CONTROLS_Destruct();
        CONSOLE_Clear();
        BINDINGS_Clear();
        CONFIGFILE_Clear();
        COMMAND_ClearQueue();
        vid_displayfps.SetValue(false);
    }

    // One tick: the input step, then the game step.
    static void Tick()
    {
        MAIN_ProcessInput();
        MAIN_Tick();
    }
    static void Key(SDL_Scancode scancode, SDL_Keycode key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // A key pressed and released as typing does: the key, its character,
    // the key's release.
    static void Type(char c)
    {
        const SDL_Scancode scancode = c == ' '   ? SDL_SCANCODE_SPACE
                                      : c == '_' ? SDL_SCANCODE_MINUS
                                      : c == '`' ? SDL_SCANCODE_GRAVE
                                                 : SDL_Scancode(SDL_SCANCODE_A + (c - 'a'));
        Key(scancode, SDLK_UNKNOWN, true);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = c;
        ASSERT_EQ(SDL_PushEvent(&text), 1);
        Key(scancode, SDLK_UNKNOWN, false);
    }
    static bool Down(const char* control) { return CONTROLS_FindControl(control)->down != 0; }
};

TEST_F(InputStep, TypedConsoleLineRunsInTheNextGameStep)
{
    Type('`');
    Tick();
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN)); // no screen to slide over: at once
    for (const char* c = "toggle vid_displayfps"; *c; ++c)
        Type(*c);
    Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    MAIN_ProcessInput();
    // Queued, not run; the keys typed ran no binding ("d" is "+right").
    EXPECT_FALSE(vid_displayfps.GetValue());
    EXPECT_EQ(COMMAND_GetNumQueued(), 1u);
    MAIN_Tick();
    EXPECT_TRUE(vid_displayfps.GetValue());
    EXPECT_FALSE(Down("right"));
    ConsoleView view;
    CONSOLE_GetView(view);
    EXPECT_STREQ(view.input, "");
    MAIN_Render();

    // Closed again, the keys reach their bindings.
    Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
    Type('`');
    Tick();
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSED)); // no screen: at once
    Key(SDL_SCANCODE_D, SDLK_d, true);
    Tick();
    EXPECT_TRUE(Down("right"));
}

// Typed faster than a frame (as a script types under a virtual display): the
// backquote and the characters after it arrive in one input step, and the
// console that the backquote opens keeps all of them.
TEST_F(InputStep, CharactersTypedInTheSameFrameAsTheBackquoteReachTheConsole)
{
    for (const char* c = "`echo hi"; *c; ++c)
        Type(*c);
    Tick();
    ConsoleView view;
    CONSOLE_GetView(view);
    EXPECT_EQ(view.state, uint32_t(CONSOLESTATE_OPEN));
    EXPECT_STREQ(view.input, "echo hi");
}

TEST_F(InputStep, BoundKeyHoldsItsControlUntilReleased)
{
    Key(SDL_SCANCODE_W, SDLK_w, true);
    Tick();
    for (int tick = 0; tick < 40; ++tick) {
        EXPECT_TRUE(Down("forward")) << tick;
        Tick();
    }
    Key(SDL_SCANCODE_W, SDLK_w, false);
    Tick();
    EXPECT_FALSE(Down("forward"));

    // A bare control name presses for one tick; its release runs nothing.
    Key(SDL_SCANCODE_F, SDLK_f, true);
    MAIN_ProcessInput();
    MAIN_Tick();
    EXPECT_TRUE(Down("activate"));
    Tick();
    EXPECT_FALSE(Down("activate"));
    Key(SDL_SCANCODE_F, SDLK_f, false);
    MAIN_ProcessInput();
    EXPECT_EQ(COMMAND_GetNumQueued(), 0u);
}

} // namespace

#include "tests/support/game_start.h"
#include "core/args.h"
#include "core/bindings.h"
#include "core/command.h"
#include "core/config_file.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/input.h"
#include "core/console.h"
#include "programs/quarn/console_draw.h"
#include "programs/quarn/main.h"
#include "core/renderer.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/title.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "platform/main_window.h"
#include "renderer/d3d_renderer.h"
#include "services/services.h"
#include "tests/support/test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// One tick; frames are drawn only for the screenshots (software GL is slow).
void Pass(bool render = false)
{
    MAIN_ProcessInput();
    MAIN_Tick();
    if (render)
        MAIN_Render();
}

void Passes(int count)
{
    for (int i = 0; i < count; i++)
        Pass();
}

// A key pressed and released, as the window system delivers it.
void Press(SDL_Scancode scancode)
{
    for (bool down : {true, false}) {
        ASSERT_TRUE(TEST_PushGameKey(scancode, down));
        Pass();
    }
}

std::string TopMenu()
{
    const CMenu* top = MENU_GetTopMenu();
    return top ? top->GetName() : "";
}

// Takes a screenshot with the console command and keeps it as the named
// picture of the tests; answers its pixels.
std::vector<uint32_t> Screenshot(const fs::path& home, const char* name, uint32_t& width, uint32_t& height)
{
    static int number = 0;
    COMMAND_QueueCommands("vid_screenshot");
    Pass(true);
    Pass(true);
    char file[64];
    snprintf(file, sizeof(file), "Quarn/screenshots/Quarn_screenshot_%04d.png", number++);
    const fs::path shot = home / file;
    std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), width, height);
    if (!pixels.empty())
        fs::copy_file(shot, fs::path(QUARN_BUILD_DIR) / "tests" / name, fs::copy_options::overwrite_existing);
    return pixels;
}

} // namespace

// The whole start-up on the built sample data comes up on the title
// sequence: black, the studio logo, then the title screen (its screenshot
// busy with layers); Enter fades it for 60 ticks into the main menu. After
// the menu's slide-in the screenshot shows the circuits, the nine panels, the
// picture rows, the highlight and the side art. Then keys walk the menus:
// Settings, Sound Settings (Left lowers the effect volume), Control Settings
// (a key bound there reaches the configuration's "Bindings" section), and
// ESC back until the return-to-title question opens. Last, "begincredits"
// rolls the credits and ESC fades them back to the main menu.
TEST(MainMenuOnScreen, ComesUpAfterStartUpAndWalksTheSettings)
{
    TempFolder home;
    const GameStarted started = TEST_StartGame(home.Path());
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    ARGS_QueueCommands();

    ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_BLACK));
    EXPECT_EQ(TopMenu(), "");
    Passes(31);
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_LOGO_IN));
    Passes(31 + 91 + 31);
    ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_TITLE));
    Passes(150);
    uint32_t width, height;
    std::vector<uint32_t> pixels = Screenshot(home.Path(), "title.png", width, height);
    ASSERT_FALSE(pixels.empty());
    auto distinct = [&](uint32_t x0, uint32_t x1) {
        std::vector<uint32_t> seen;
        for (uint32_t y = 0; y < height; y += 7)
            for (uint32_t x = x0; x < x1; x += 7) {
                const uint32_t p = pixels[size_t(y) * width + x] & 0xF0F0F0;
                if (std::find(seen.begin(), seen.end(), p) == seen.end())
                    seen.push_back(p);
            }
        return seen.size();
    };
    EXPECT_GT(distinct(0, width), 20u);
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_START_FADE));
    Passes(58);
    EXPECT_EQ(TopMenu(), "");
    Passes(3);
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_OFF));
    ASSERT_EQ(TopMenu(), "Main menu");
    Passes(70);
    const CMenu* main = MENU_GetTopMenu();
    ASSERT_EQ(main->GetState(), uint32_t(MENUSTATE_OPEN));
    ASSERT_EQ(main->GetHighlightState(), uint32_t(HIGHLIGHT_STEADY));

    pixels = Screenshot(home.Path(), "main_menu.png", width, height);
    ASSERT_FALSE(pixels.empty());
    // The picture is busy: the circuits on the left, panels of many colours
    // on the right.
    EXPECT_GT(distinct(0, width / 3), 8u);
    EXPECT_GT(distinct(width / 2, width), 40u);

    // Settings is the seventh row of the main menu.
    for (int i = 0; i < 6; i++)
        Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Settings menu");
    // Without a game pad its row is skipped: Sound Settings is the next.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Sounds menu");
    Press(SDL_SCANCODE_LEFT);
    EXPECT_FLOAT_EQ(snd_sfxvolume.GetValue(), 0.9f);
    pixels = Screenshot(home.Path(), "sound_settings_menu.png", width, height);
    EXPECT_FALSE(pixels.empty());

    // Back to Settings, up to Control Settings, and a key for the first
    // control.
    Press(SDL_SCANCODE_ESCAPE);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Settings menu");
    Press(SDL_SCANCODE_UP);
    Press(SDL_SCANCODE_RETURN);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Control settings menu");
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    const auto* row = dynamic_cast<const CBindingMenuItem*>(
        MENU_GetTopMenu()->GetItem(MENU_GetTopMenu()->GetSelectedIndex()));
    ASSERT_NE(row, nullptr);
    const std::string command = row->GetCommand();
    Press(SDL_SCANCODE_RETURN);
    Passes(6);
    ASSERT_EQ(TopMenu(), "Enter binding menu");
    Press(SDL_SCANCODE_K);
    ASSERT_EQ(TopMenu(), "Control settings menu");
    const uint16_t key = INPUT_GetKeyCode("K");
    EXPECT_EQ(BINDINGS_FindKeyForCommand(command.c_str()), key);
    const char* name = INPUT_GetKeyName(key);
    EXPECT_STREQ(row->GetKeyName(), name);
    BINDINGS_SaveToConfig();
    const std::string bound = (CONTROLS_IsHoldControl(command.c_str()) ? "+" : "") + command;
    ASSERT_NE(CONFIGFILE_GetValue("Bindings", name), nullptr);
    EXPECT_EQ(CONFIGFILE_GetValue("Bindings", name), bound);

    // ESC walks back to the lone main menu, then asks about the title.
    Press(SDL_SCANCODE_ESCAPE);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Settings menu");
    Press(SDL_SCANCODE_ESCAPE);
    Passes(10);
    ASSERT_EQ(TopMenu(), "Main menu");
    Press(SDL_SCANCODE_ESCAPE);
    Passes(8);
    EXPECT_EQ(TopMenu(), "Return to title menu");
    pixels = Screenshot(home.Path(), "return_to_title_menu.png", width, height);
    EXPECT_FALSE(pixels.empty());

    COMMAND_QueueCommands("begincredits");
    Passes(2);
    ASSERT_TRUE(CREDITS_IsActive());
    EXPECT_EQ(TopMenu(), "");
    Passes(200);
    EXPECT_EQ(CREDITS_GetPageIndex(), 1u);
    Press(SDL_SCANCODE_ESCAPE);
    Passes(30);
    EXPECT_FALSE(CREDITS_IsActive());
    EXPECT_EQ(TopMenu(), "Main menu");

    // The console opened over the main menu, and a frame drawn module by
    // module as the game draws it: each leaves the device's render, sampler
    // and texture-stage states as it found them.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = '`';
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    Passes(40);
    ASSERT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN));
    CD3DRenderer* renderer = dynamic_cast<CD3DRenderer*>(RENDERER_GetRenderer());
    ASSERT_NE(renderer, nullptr);
    renderer->SetStatesCheck(true);
    RENDERER_SetGameFrameBrightness();
    const struct {
        const char* name;
        void (*draw)();
    } modules[] = {{"title", TITLE_Draw}, {"menus", MENU_Draw}, {"console", CONSOLE_Draw}};
    for (const auto& module : modules) {
        module.draw();
        renderer->CheckStates(module.name);
    }
    RENDERER_EndRendering();
    renderer->CheckStates("end of frame");
    EXPECT_EQ(renderer->GetStatesLeft(), "");
    renderer->SetStatesCheck(false);
}

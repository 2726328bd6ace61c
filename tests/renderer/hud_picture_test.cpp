// The HUD on the built sample data: the sample huddef's panel with health,
// armour, ammunition, lives and score, a banner and the kill chain drawn by
// the real renderer at 1024 x 768 and written as tests/hud.png in the build
// folder, its words and numbers those of the player.
#include "tests/support/fake_renderer.h"
#include "tests/support/test_player.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(SampleData, TheHudDrawsItsPanelOverTheFrame)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    TEST_LoadSampleGraphics();
    FONT_Construct();
    HUD_Construct();
    ASSERT_NE(HUD_GetCurrentDefinition(), nullptr);
    ASSERT_NE(TEXTURE_FindTexture(HUD_GetCurrentDefinition()->healthGraphic, TEXTURE_GENERAL), nullptr);

    CPlayer& player = TEST_MakePlayer();
    player.health = 85;
    player.maxHealth = 100;
    player.armor = 40;
    player.maxArmor = 100;
    player.lives = 3;
    player.score = 12450;
    TEST_GiveAmmunition(player, 48, 8, 96);
    player.killChain = 4;
    player.killChainTimer = 40;
    player.killChainDelay = 90;
    MAP_SetMapState(MAPSTATE_RUNNING);
    HUD_ShowMessage("Checkpoint reached.", nullptr, 0, 0);
    for (int i = 0; i < 20; i++)
        HUD_Tick();

    RENDERER_SetGameFrameBrightness();
    const std::vector<RecordedDraw> draws = TEST_Record2DDraws([] { HUD_Draw(); });
    // The words and numbers the picture shows: the player's own, each once.
    std::multiset<std::string> shown;
    for (const RecordedDraw& draw : draws)
        if (draw.text && draw.string.find_first_not_of(' ') != std::string::npos)
            shown.insert(draw.string.substr(draw.string.find_first_not_of(' ')));
    for (const char* value : {"85", "40", "3", "12,450", "8", "48", "4x KILL", "Checkpoint reached."})
        EXPECT_EQ(shown.count(value), 1u) << "the HUD's picture does not show " << value << " once";
    EXPECT_EQ(shown.count("100"), 2u) << "health and armour of 100 each";
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/hud.png";
    std::filesystem::remove(shot);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::string(QUARN_TEST_BUILD_DIR) + "/tests");
    renderer->ScreenShot("hud.png");
    RENDERER_EndRendering();
    std::filesystem::current_path(before);

    uint32_t width, height;
    const std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), width, height);
    ASSERT_EQ(width, RENDERER_GetDisplayWidth());
    // The health picture's red at the bottom left (pixels are 0xAARRGGBB),
    // the score picture's purple at the top right.
    const uint32_t health = pixels[size_t(height - 16 - 24) * width + 16 + 6];
    EXPECT_GT((health >> 16) & 0xFF, (health & 0xFF) + 40) << std::hex << health;
    const uint32_t score = pixels[size_t(16 + 24) * width + width - 16 - 6];
    EXPECT_GT(score & 0xFF, ((score >> 8) & 0xFF) + 40) << std::hex << score;

    MAP_SetMapState(MAPSTATE_NONE);
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    HUD_Destruct();
    FONT_Destruct();
    TEST_UnloadSampleGraphics();
}

} // namespace

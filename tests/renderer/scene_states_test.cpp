// The device's render, sampler and texture-stage states between the drawing
// steps of a game frame on the first sample map: the 3D frame's own steps
// (checked by the renderer as it draws), then the HUD and a screen flash
// drawn over it as the game draws them. Every step leaves the states as it
// found them; the picture of a corona then a half-faded white flash, written
// as tests/E1L1-flash.png in the build folder (tests/E1L1-plain.png without
// the flash), shows the scene through the flash.
#include "core/renderer.h"
#include "game/frontend/font.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screen_flash.h"
#include "game/play/particles.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/renderer/scene_test_support.h"
#include "tests/support/test_support.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class SceneStates : public testing::Test {
protected:
    void SetUp() override
    {
        renderer = TEST_Renderer();
        if (!renderer)
            TEST_SKIP_WITHOUT("OpenGL");
        game = std::make_unique<SampleGame>();
        ASSERT_TRUE(game->LoadMap("E1L1"));
        FONT_Construct();
        HUD_Construct();
        renderer->SetStatesCheck(true);
    }

    void TearDown() override
    {
        if (!renderer)
            return;
        renderer->SetStatesCheck(false);
        SCREENFLASH_Clear();
        HUD_Destruct();
        FONT_Destruct();
        game.reset();
    }

    // A frame as the game draws it, the states checked after each step;
    // drawn again until it has every occlusion answer it asked for, and that
    // one written to the build's tests folder under the name, read back.
    // ctest runs these tests at once: each test writes names of its own.
    std::vector<uint32_t> GameFrame(const char* name, void (*over)() = nullptr)
    {
        const std::filesystem::path folder = std::filesystem::path(QUARN_TEST_BUILD_DIR) / "tests";
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / name);
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // The sample game's frames went into a target of its own: the game
        // draws its frames to the screen, where the screenshot reads them.
        GFX_SetRenderTarget(0, GFX_GetBackBuffer());
        bool answered = false;
        for (int attempt = 0; attempt < 1000 && !answered; attempt++) {
            RENDERER_SetGameFrameBrightness();
            RENDERER_RenderFrame();
            answered = renderer->GetCounters().unanswered == 0;
            HUD_Draw();
            renderer->CheckStates("HUD");
            SCREENFLASH_Draw();
            renderer->CheckStates("screen flash");
            if (over)
                over();
            if (answered)
                renderer->ScreenShot(name);
            RENDERER_EndRendering();
            renderer->CheckStates("end of frame");
        }
        std::filesystem::current_path(before);
        EXPECT_TRUE(answered) << "no frame had every occlusion answer";
        uint32_t width = 0, height = 0;
        return TEST_DecodeImage(TEST_ReadFile(folder / name), width, height);
    }

    CD3DRenderer* renderer = nullptr;
    std::unique_ptr<SampleGame> game;
};

TEST_F(SceneStates, EveryDrawingStepOfAFrameLeavesTheStatesAsItFoundThem)
{
    // Sparks in front of the player, so that particles are drawn too.
    game->Frames(1);
    const RenderView& view = SampleGame::view;
    const FixedVector sparks = {view.cameraPosition[0], view.cameraPosition[1], view.cameraPosition[2] + (60 << 16)};
    PARTICLE_SpawnParticles(OBJECTTYPE_FindType("Spark"), sparks, 0, 0, nullptr, 20, false);
    SCREENFLASH_AddFlash(1, 0xFFFFFF, 4);
    SCREENFLASH_Tick();
    GameFrame("E1L1-states.png");
    GameFrame("E1L1-states.png");
    EXPECT_EQ(renderer->GetStatesLeft(), "");
}

TEST_F(SceneStates, AScreenFlashOverACoronaShowsTheSceneThroughIt)
{
    // The check sets the defaults again after a step that left one changed:
    // this picture is drawn as the game draws it, without.
    renderer->SetStatesCheck(false);
    const std::vector<uint32_t> plain = GameFrame("E1L1-plain.png");
    // A white flash fading out over two ticks, one tick in: half opaque.
    SCREENFLASH_AddFlash(1, 0xFFFFFF, 2);
    SCREENFLASH_Tick();
    const std::vector<uint32_t> flashed = GameFrame("E1L1-flash.png");
    ASSERT_EQ(plain.size(), flashed.size());
    ASSERT_FALSE(plain.empty());
    // Every pixel is halfway between the scene's and white.
    size_t wrong = 0, first = plain.size();
    for (size_t i = 0; i < plain.size(); i++)
        for (int shift = 0; shift < 24; shift += 8) {
            const int scene = int((plain[i] >> shift) & 0xFF), seen = int((flashed[i] >> shift) & 0xFF);
            if (std::abs(seen - (scene + 255) / 2) > 3) {
                wrong++;
                first = std::min(first, i);
            }
        }
    EXPECT_EQ(wrong, 0u) << "first at pixel " << first << ": " << std::hex << flashed[first % plain.size()]
                         << " over " << plain[first % plain.size()];
}

// The main menu's backdrop clips its panels through the stencil: drawn
// over a 3D frame, a quad masked to the left half of the screen leaves the
// right half as the frame showed it.
TEST_F(SceneStates, AMaskedQuadOverTheFrameStaysInsideItsMask)
{
    renderer->SetStatesCheck(false);
    const std::vector<uint32_t> plain = GameFrame("E1L1-unmasked.png");
    const std::vector<uint32_t> masked = GameFrame("E1L1-masked.png", [] {
        const float width = float(RENDERER_GetDisplayWidth()), height = float(RENDERER_GetDisplayHeight());
        const float half = width / 2.0f;
        const ScreenVertex mask[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0},
                                      {half - 0.5f, -0.5f, 0, 1, 0, 0, 0},
                                      {-0.5f, height - 0.5f, 0, 1, 0, 0, 0},
                                      {half - 0.5f, height - 0.5f, 0, 1, 0, 0, 0}};
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_SIZE, double(width), double(height), RENDER_COLOR, 0.0, 1.0, 0.0,
                          RENDER_MASK, mask, RENDER_MASKCOUNT, 4, RENDER_END);
    });
    const uint32_t width = RENDERER_GetDisplayWidth();
    ASSERT_EQ(plain.size(), masked.size());
    ASSERT_GT(width, 0u);
    size_t greenLeft = 0, changedRight = 0;
    for (size_t i = 0; i < masked.size(); i++) {
        if (i % width < width / 2)
            greenLeft += (masked[i] & 0xFFFFFFu) == 0x00FF00u;
        else
            changedRight += masked[i] != plain[i];
    }
    EXPECT_EQ(greenLeft, masked.size() / 2);
    EXPECT_EQ(changedRight, 0u) << "the masked quad spilled over the right half of the frame";
}

} // namespace

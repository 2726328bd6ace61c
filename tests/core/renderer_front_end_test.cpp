// The renderer front end: neutral answers without a renderer, the video
// variables' callbacks, the screenshot and brightness commands, the screen
// image helpers and the profiler bars, against a renderer that records.
#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/profiler.h"
#include "core/renderer.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class RendererFrontEnd : public testing::Test {
protected:
    // Destroying the renderer and clearing the hooks after each test keeps one test's fake
    // renderer or hooks from reaching the next, as the front end keeps them between calls.
    void TearDown() override
    {
        RENDERER_Destruct();
        RENDERER_SetHooks(RendererHooks{});
    }
    // Assigns a variable as the console does: value, then callback.
    static void Assign(CCVar& var, const char* value)
    {
        // Setting the value before calling back lets the callback read the new value and overwrite
        // it, which is how the clamps show in the checks.
        var.SetValueString(value);
        if (var.GetChangeCallback())
            var.GetChangeCallback()(&var);
    }
};

TEST_F(RendererFrontEnd, WithoutARendererEveryCallAnswersItsNeutralValue)
{
    // Makes sure no renderer is installed before each neutral answer is checked.
    RENDERER_Destruct();
    EXPECT_EQ(RENDERER_GetDisplayWidth(), 0u);
    EXPECT_EQ(RENDERER_GetDisplayHeight(), 0u);
    EXPECT_EQ(RENDERER_GetMaxAnisotropy(), -1);
    EXPECT_EQ(RENDERER_GetMaxMultisampleType(), -1);
    EXPECT_EQ(RENDERER_GetScreenRect(), nullptr);
    EXPECT_EQ(RENDERER_GetCurrentDisplayMode(), nullptr);
    EXPECT_EQ(RENDERER_GetNumDisplayModes(), 0u);
    EXPECT_EQ(RENDERER_GetDisplayMode(3).width, 0u);
    EXPECT_EQ(RENDERER_GetKerningAmount(nullptr, 'a', 'b'), 0);
    EXPECT_FALSE(RENDERER_LoadTexture(nullptr, nullptr, 0));
    EXPECT_EQ(RENDERER_RenderCallbackToTexture(nullptr).texture, nullptr);
    // Draw calls with no renderer return quietly.
    RENDERER_DrawQuad(nullptr, 0, 0, RENDER_END);
    RENDERER_DrawText("x", 0, 0, RENDER_END);
    // The screens still resize after a reset request.
    static int resized;
    resized = 0;
    RendererHooks hooks;
    hooks.resizeScreens = [] { resized++; };
    RENDERER_SetHooks(hooks);
    // With no device to reset, the request still calls resizeScreens once.
    RENDERER_ResetDevice();
    EXPECT_EQ(resized, 1);
}

TEST_F(RendererFrontEnd, AnisotropyFitsTheDeviceAndEndsAtZero)
{
    struct Case {
        int32_t value, maximum, expected;
    };
    // 2^(value - 1) may not exceed the maximum; 0 (point filtering) always
    // fits, also without a device (maximum -1), where lowering once never
    // ended.
    const Case cases[] = {{5, 8, 4}, {5, 16, 5}, {1, 1, 1}, {2, 1, 1}, {-3, 16, 0}, {5, -1, 0}, {0, -1, 0},
                          {40, 16, 5}, {5, 0, 0}};
    // Traced: (5, 8) finds 2^4 = 16 too large and 2^3 = 8 fitting, so 4; (2, 1) finds 2 too large,
    // so 1; (40, 16) comes down to 5, as 2^4 = 16; (5, 0) finds that nothing above 0 fits.
    for (const Case& c : cases)
        EXPECT_EQ(RENDERER_FitAnisotropy(c.value, c.maximum), c.expected) << c.value << " " << c.maximum;

    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    renderer->maxAnisotropy = 8;
    // Against a maximum of 8 the callback lowers 5 to 4 and changes the renderer's filtering once.
    Assign(vid_anisotropicfiltering, "5");
    EXPECT_EQ(vid_anisotropicfiltering.GetValue(), 4);
    EXPECT_EQ(renderer->filteringChanges, 1);
    RENDERER_Destruct();
    // Without a renderer the callback still ends.
    Assign(vid_anisotropicfiltering, "5");
    EXPECT_EQ(vid_anisotropicfiltering.GetValue(), 0);
    // Sets 5 again so later tests don't find the variable at 0.
    vid_anisotropicfiltering.SetValue(5);
}

TEST_F(RendererFrontEnd, VideoVariablesClampAndReset)
{
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    // Installing the fake initializes it once.
    EXPECT_EQ(renderer->initializes, 1);
    Assign(vid_brightness, "5");
    // Brightness is clamped to the range 0 to 4.
    EXPECT_FLOAT_EQ(vid_brightness.GetValue(), 4.0f);
    Assign(vid_brightness, "-1");
    EXPECT_FLOAT_EQ(vid_brightness.GetValue(), 0.0f);
    Assign(vid_multisamplequality, "7");
    // Multisample quality is clamped to 4, and the change resets the device once.
    EXPECT_EQ(vid_multisamplequality.GetValue(), 4);
    EXPECT_EQ(renderer->resets, 1);
    Assign(vid_fov, "100");
    Assign(vid_vsync, "false");
    Assign(vid_fullscreen, "false");
    // fov, vsync and fullscreen each reset the device once more: 1 + 3 = 4.
    EXPECT_EQ(renderer->resets, 4);
    Assign(vid_mipmapping, "false");
    // Mipmapping changes the filtering, not the device.
    EXPECT_EQ(renderer->filteringChanges, 1);

    // "vid_bumpbrightness": +0.1, past 4.0 back to 1.0.
    Assign(vid_brightness, "1.0");
    COMMAND_QueueCommands("vid_bumpbrightness");
    COMMAND_Tick();
    EXPECT_FLOAT_EQ(vid_brightness.GetValue(), 1.1f);
    Assign(vid_brightness, "4.0");
    COMMAND_QueueCommands("vid_bumpbrightness");
    COMMAND_Tick();
    // 4.0 + 0.1 passes 4.0, so brightness wraps to 1.0.
    EXPECT_FLOAT_EQ(vid_brightness.GetValue(), 1.0f);

    // Puts the variables back for later tests; the fixture then destroys the renderer.
    vid_multisamplequality.SetValue(0);
    vid_fov.SetValue(90);
    vid_vsync.SetValue(true);
    vid_fullscreen.SetValue(true);
    vid_mipmapping.SetValue(true);
}

TEST_F(RendererFrontEnd, ScreenshotNamesSkipTakenNumbersAndUseKnownTypes)
{
    MountedGame game({});
    // The shot command changes the working directory, so the old one is kept and restored at the
    // end.
    const std::filesystem::path before = std::filesystem::current_path();
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    const char* user = FILE_GetUserDirectory();
    const std::filesystem::path folder = std::filesystem::path(user) / "screenshots";
    std::filesystem::create_directories(folder);
    // Numbers 0000 to 0002 are taken, so starting from 0 the command must search forward.
    for (const char* taken : {"Quarn_screenshot_0000.png", "Quarn_screenshot_0001.png", "Quarn_screenshot_0002.png"})
        std::ofstream(folder / taken) << "x";
    vid_screenshotnum.SetValue(0);
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    ASSERT_EQ(renderer->screenShots.size(), 1u);
    // The first free number is 3, and the variable moves on to 4 for the next shot.
    EXPECT_EQ(renderer->screenShots[0], "Quarn_screenshot_0003.png");
    EXPECT_EQ(vid_screenshotnum.GetValue(), 4);
    // The shot is taken from inside the folder, under a bare file name.
    EXPECT_EQ(std::filesystem::current_path(), folder);

    // An unlisted type writes ".png" names; the listed ones ignore case.
    vid_screenshottype.SetValueString(".gif");
    char extension[8];
    EXPECT_STREQ(RENDERER_GetScreenshotExtension(extension), ".png");
    vid_screenshottype.SetValueString(".JPG");
    // A listed type keeps its own case in the extension.
    EXPECT_STREQ(RENDERER_GetScreenshotExtension(extension), ".JPG");
    vid_screenshottype.SetValueString(".png");

    // Another folder is made when missing.
    vid_screenshotdirectory.SetValueString("shots");
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    // Numbering goes on from 4 in the new folder.
    EXPECT_EQ(renderer->screenShots.back(), "Quarn_screenshot_0004.png");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(user) / "shots");
    vid_screenshotdirectory.SetValueString("");
    // Restores the working directory that the shots moved.
    std::filesystem::current_path(before);
}

// A watcher is handed each 2D draw as the installed renderer gets it,
// options and all, until it is taken away.
TEST_F(RendererFrontEnd, ADrawWatcherSeesEvery2DDrawTheRendererMakes)
{
    // The installed fake records what it draws; the second fake only watches.
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    CFakeRenderer watcher;
    const TextureRecord picture{};
    RENDERER_SetDrawWatcher(&watcher);
    // Options follow the position, each with its values, up to RENDER_END; RENDER_SIZE carries
    // width, then height.
    RENDERER_DrawQuad(&picture, 10, 20, RENDER_SIZE, 30.0, 40.0, RENDER_ALPHA, 0.5, RENDER_END);
    RENDERER_DrawText("HEALTH", 5, 6, RENDER_SCALE, 2.0, RENDER_KERNINGMODE, 1, RENDER_END);
    RENDERER_SetDrawWatcher(nullptr);
    RENDERER_DrawText("unseen", 0, 0, RENDER_END);
    // The renderer drew all three, and the watcher missed the draw made after it was removed.
    ASSERT_EQ(renderer->draws.size(), 3u);
    ASSERT_EQ(watcher.draws.size(), 2u);
    for (size_t i = 0; i < watcher.draws.size(); ++i) {
        // Each watched draw must match the drawn one in text, texture, position and every option.
        const RecordedDraw &seen = watcher.draws[i], &drawn = renderer->draws[i];
        EXPECT_EQ(seen.text, drawn.text);
        EXPECT_EQ(seen.string, drawn.string);
        EXPECT_EQ(seen.texture, drawn.texture);
        EXPECT_EQ(seen.x, drawn.x);
        EXPECT_EQ(seen.y, drawn.y);
        ASSERT_EQ(seen.options.size(), drawn.options.size());
        for (size_t o = 0; o < seen.options.size(); ++o) {
            EXPECT_EQ(seen.options[o].kind, drawn.options[o].kind);
            EXPECT_EQ(seen.options[o].values[0], drawn.options[o].values[0]);
            EXPECT_EQ(seen.options[o].word, drawn.options[o].word);
        }
    }
    EXPECT_EQ(watcher.draws[0].Find(RENDER_SIZE)->values[1], 40.0);
    EXPECT_EQ(watcher.draws[1].string, "HEALTH");
    // RENDER_KERNINGMODE carries its setting in word, not in values.
    EXPECT_EQ(watcher.draws[1].Find(RENDER_KERNINGMODE)->word, 1);
}

// The number comes from vid_screenshotnum, as four digits, and the variable
// moves on past the number taken (modulo 10000), where the configuration
// file keeps it for the next run.
TEST_F(RendererFrontEnd, ScreenshotsAreNumberedFromTheSavedNumber)
{
    MountedGame game({});
    const std::filesystem::path before = std::filesystem::current_path();
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    const std::filesystem::path folder = std::filesystem::path(FILE_GetUserDirectory()) / "screenshots";
    std::filesystem::create_directories(folder);
    // 0043 and 0000 exist from the start; each case below also leaves its own shot behind.
    for (const char* taken : {"Quarn_screenshot_0043.png", "Quarn_screenshot_0000.png"})
        std::ofstream(folder / taken) << "x";
    const struct {
        int32_t number;
        const char* name; // the shot's name
        int32_t next;     // the variable afterwards
    } cases[] = {
        {42, "Quarn_screenshot_0042.png", 43},
        {43, "Quarn_screenshot_0044.png", 45}, // 0043 exists
        {9999, "Quarn_screenshot_9999.png", 0},
        {10042, "Quarn_screenshot_0042.png", 43},
        {-1, "Quarn_screenshot_9999.png", 0},
        {9998, "Quarn_screenshot_9998.png", 9999},
    };
    // Traced: 43 finds 0043 taken and uses 0044, leaving 45; 9999 leaves 0 by wrapping; 10042 is
    // taken as 42; -1 as 9999.
    for (const auto& c : cases) {
        // Removing the expected name first frees it even when an earlier case made it, as the
        // first case makes the 0042 that the fourth expects.
        std::filesystem::remove(folder / c.name);
        vid_screenshotnum.SetValue(c.number);
        COMMAND_QueueCommands("vid_screenshot");
        COMMAND_Tick();
        ASSERT_FALSE(renderer->screenShots.empty());
        EXPECT_EQ(renderer->screenShots.back(), c.name) << "vid_screenshotnum " << c.number;
        EXPECT_EQ(vid_screenshotnum.GetValue(), c.next) << "vid_screenshotnum " << c.number;
        renderer->screenShots.clear();
        // The fake renderer writes nothing: the shot's file is made here.
        std::ofstream(folder / c.name) << "x";
    }
    // 9999 taken, 0000 taken: the search wraps round to 0001.
    vid_screenshotnum.SetValue(9999);
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    ASSERT_EQ(renderer->screenShots.size(), 1u);
    EXPECT_EQ(renderer->screenShots[0], "Quarn_screenshot_0001.png");
    // After 0001 is used, the variable is 2.
    EXPECT_EQ(vid_screenshotnum.GetValue(), 2);

    // Every name taken: said, nothing taken, the number left as it was.
    for (int number = 0; number < 10000; ++number) {
        char name[64];
        snprintf(name, sizeof(name), "Quarn_screenshot_%04d.png", number);
        // Empty files are enough to take a name.
        std::ofstream(folder / name);
    }
    renderer->screenShots.clear();
    vid_screenshotnum.SetValue(17);
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    EXPECT_TRUE(renderer->screenShots.empty());
    EXPECT_EQ(TEST_ConsoleLine(), "Couldn't find an available screen shot name.");
    EXPECT_EQ(vid_screenshotnum.GetValue(), 17);
    vid_screenshotnum.SetValue(0);
    std::filesystem::current_path(before);
}

TEST_F(RendererFrontEnd, AScreenshotFolderThatCannotBeMadeIsSaidAndTheDefaultOneTakesTheShot)
{
    MountedGame game({});
    const std::filesystem::path before = std::filesystem::current_path();
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    const std::filesystem::path user = FILE_GetUserDirectory();
    // A file where the folder's parent would be; the process elsewhere.
    std::ofstream(user / "blocked") << "x";
    const std::filesystem::path elsewhere = user / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The process starts elsewhere so that its move into the default folder shows.
    std::filesystem::current_path(elsewhere);
    // "blocked" is a file, so "blocked/shots" can't be made.
    vid_screenshotdirectory.SetValueString("blocked/shots");
    vid_screenshotnum.SetValue(0);
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    EXPECT_EQ(TEST_ConsoleLine(), "Failed to open screen shot folder: blocked/shots!");
    ASSERT_EQ(renderer->screenShots.size(), 1u);
    // After the message, the shot is taken in the default folder under the user directory.
    EXPECT_EQ(std::filesystem::current_path(), user / "screenshots");

    // Nor the default: nothing is written, anywhere.
    std::filesystem::current_path(elsewhere);
    std::filesystem::remove_all(user / "screenshots");
    // A file named "screenshots" now blocks the default folder too.
    std::ofstream(user / "screenshots") << "x";
    COMMAND_QueueCommands("vid_screenshot");
    COMMAND_Tick();
    EXPECT_EQ(TEST_ConsoleLine(), "Failed to open screen shot folder: screenshots!");
    // Still one shot: the second command took none.
    EXPECT_EQ(renderer->screenShots.size(), 1u);
    COMMAND_QueueCommands("vid_writelightmap");
    COMMAND_Tick();
    // Writing the lightmap needs the same folder and fails the same way.
    EXPECT_EQ(TEST_ConsoleLine(), "Failed to open screen shot folder: screenshots!");
    vid_screenshotdirectory.SetValueString("");
    std::filesystem::current_path(before);
}

TEST_F(RendererFrontEnd, FittedAndZoomedScreenImages)
{
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    renderer->SetMode(1280, 720);
    TextureRecord image{};
    image.imageWidth = 800;
    image.imageHeight = 600;
    struct Case {
        bool wider, narrower;
        float x, y, width, height;
    };
    // 16:9 screen, 4:3 image (the image is narrower): the second flag fills
    // the width and cuts top and bottom; without it bars at the sides.
    const Case cases[] = {{false, true, 0, -120, 1280, 960}, {false, false, 160, 0, 960, 720}};
    // Traced: with the second flag, 1280 / 800 = 1.6, so the height is 600 × 1.6 = 960 and y =
    // (720 - 960) / 2 = -120. Without it, 720 / 600 = 1.2, so the width is 960 and x = (1280 -
    // 960) / 2 = 160.
    for (const Case& c : cases) {
        renderer->draws.clear();
        RENDERER_DrawFittedScreenImage(&image, c.wider, c.narrower);
        ASSERT_EQ(renderer->draws.size(), 1u);
        const RecordedDraw& draw = renderer->draws[0];
        EXPECT_FLOAT_EQ(draw.x, c.x);
        EXPECT_FLOAT_EQ(draw.y, c.y);
        EXPECT_NEAR(draw.Find(RENDER_SIZE)->values[0], c.width, 1e-3);
        EXPECT_NEAR(draw.Find(RENDER_SIZE)->values[1], c.height, 1e-3);
    }

    renderer->draws.clear();
    // Four layered draws: the first is opaque with blending off, the second is at alpha 0.5 with
    // blending on, and the fourth is at 0.25 with no blend option.
    RENDERER_DrawZoomedScreenImage(&image, 1.0f);
    ASSERT_EQ(renderer->draws.size(), 4u);
    EXPECT_EQ(renderer->draws[0].Find(RENDER_ALPHABLEND)->word, 0);
    EXPECT_EQ(renderer->draws[0].Find(RENDER_ALPHA), nullptr);
    EXPECT_EQ(renderer->draws[1].Find(RENDER_ALPHABLEND)->word, 1);
    EXPECT_DOUBLE_EQ(renderer->draws[1].Find(RENDER_ALPHA)->values[0], 0.5);
    EXPECT_DOUBLE_EQ(renderer->draws[3].Find(RENDER_ALPHA)->values[0], 0.25);
    EXPECT_EQ(renderer->draws[3].Find(RENDER_ALPHABLEND), nullptr);
    // At zoom 1.0 the last layer grows by s = 0.225 of the screen and stays centred: x = -1280 ×
    // 0.225 / 2 = -144 and width 1280 × 1.225 = 1568.
    const float s = float(0.225 * 1.0);
    EXPECT_FLOAT_EQ(renderer->draws[3].x, -1280.0f * s / 2.0f);
    EXPECT_NEAR(renderer->draws[3].Find(RENDER_SIZE)->values[0], 1280.0 * (1.0 + s), 1e-3);
}

TEST_F(RendererFrontEnd, BlendFromIdentityKeepsTheRotationAxesUnit)
{
    // Rows 0 to 2 hold rotation axes of lengths 2, 3 and 4; row 3 holds the translation.
    GfxMatrix m{{{0, 0, 2, 0}, {0, 3, 0, 0}, {-4, 0, 0, 0}, {10, 20, 30, 1}}};
    RENDERER_BlendMatrixFromIdentity(&m, 0.5f);
    // The translation moves halfway from the identity's zero: 10 × 0.5 = 5.
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    // Row 0 is made unit first, then columns 1 and 2 (which share its
    // elements) in turn.
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
    const float column2 = m.m[0][2] * m.m[0][2] + m.m[1][2] * m.m[1][2] + m.m[2][2] * m.m[2][2];
    EXPECT_NEAR(column2, 1.0f, 1e-5f);
    GfxMatrix same{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // An identity stays an identity at any blend.
    RENDERER_BlendMatrixFromIdentity(&same, 0.3f);
    EXPECT_FLOAT_EQ(same.m[1][1], 1.0f);
}

// The hook lambda captures nothing, so each case hands its blend over through this global.
ViewMatrixBlend g_viewBlend;

// Compares element by element within 1e-4, which leaves room for the rounding of inverses and
// rotations.
bool NearlyEqual(const GfxMatrix& a, const GfxMatrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-4f)
                return false;
    return true;
}

TEST_F(RendererFrontEnd, TheViewFollowsABoneWhileTheCameraFollowsTheObject)
{
    RendererHooks hooks;
    hooks.getViewMatrixBlend = [](const CMapObject*, ViewMatrixBlend& blend) { blend = g_viewBlend; };
    RENDERER_SetHooks(hooks);
    // Only handed on to the hook.
    const CMapObject* object = reinterpret_cast<const CMapObject*>(&g_viewBlend);
    // Saved so that the last line can put it back.
    const int32_t movement = pl_cameramovement.GetValue();
    // The bone: scaled by 2, turned a quarter about y, moved to (1, 2, 3).
    GfxMatrix scaling, turn, move, turned, bone, rigid, inverse, halfway, halfInverse, identity;
    GFX_MatrixScaling(&scaling, 2, 2, 2);
    GFX_MatrixRotationY(&turn, 3.14159265f / 2);
    GFX_MatrixTranslation(&move, 1, 2, 3);
    GFX_MatrixMultiply(&turned, &scaling, &turn);
    // bone = scaling × turn × move.
    GFX_MatrixMultiply(&bone, &turned, &move);
    // What is followed: the turn and the place, without the scale.
    GFX_MatrixMultiply(&rigid, &turn, &move);
    // A followed view is the inverse of rigid, the bone without its scale.
    GFX_MatrixInverse(&inverse, nullptr, &rigid);
    halfway = rigid;
    // halfway is rigid blended halfway from the identity, which mode 2 follows.
    RENDERER_BlendMatrixFromIdentity(&halfway, 0.5f);
    GFX_MatrixInverse(&halfInverse, nullptr, &halfway);
    GFX_MatrixIdentity(&identity);
    const struct {
        int32_t movement;
        bool followed, hold, withBone;
        const GfxMatrix* expected;
    } cases[] = {
        {0, true, false, true, &inverse},  {0, false, false, true, &identity}, {0, true, false, false, &identity},
        {1, true, false, true, &identity}, {1, true, true, true, &inverse},    {2, true, false, true, &halfInverse},
        {2, true, true, true, &inverse},
    };
    GfxMatrix out;
    // Mode 0 follows fully, but only when followed and given a bone. Mode 1 stays at the identity
    // unless hold is set. Mode 2 follows halfway, and hold makes it follow fully.
    for (const auto& c : cases) {
        pl_cameramovement.SetValue(c.movement);
        g_viewBlend = ViewMatrixBlend{};
        g_viewBlend.followed = c.followed;
        g_viewBlend.hold = c.hold;
        RENDERER_InterpolateMatrix(&out, c.withBone ? &bone : nullptr, object);
        EXPECT_TRUE(NearlyEqual(out, *c.expected)) << c.movement << c.followed << c.hold << c.withBone;
    }
    // A blend from a saved matrix eases over its ticks from it to the view.
    pl_cameramovement.SetValue(0);
    g_viewBlend = ViewMatrixBlend{};
    g_viewBlend.followed = true;
    GFX_MatrixRotationX(&g_viewBlend.start, 0.5f);
    // The blend runs over 15 ticks; elapsed starts at 0.
    g_viewBlend.duration = 15;
    RENDERER_InterpolateMatrix(&out, &bone, object);
    // At elapsed 0 the view is still the saved start.
    EXPECT_TRUE(NearlyEqual(out, g_viewBlend.start)) << "at its start";
    g_viewBlend.elapsed = 15;
    RENDERER_InterpolateMatrix(&out, &bone, object);
    EXPECT_TRUE(NearlyEqual(out, inverse)) << "at its end";
    g_viewBlend.elapsed = 30;
    RENDERER_InterpolateMatrix(&out, &bone, object);
    EXPECT_TRUE(NearlyEqual(out, inverse)) << "held past it";
    // Partway through, the view equals neither end.
    g_viewBlend.elapsed = 7;
    RENDERER_InterpolateMatrix(&out, &bone, object);
    EXPECT_FALSE(NearlyEqual(out, inverse));
    EXPECT_FALSE(NearlyEqual(out, g_viewBlend.start));
    // Without the gameplay's hook nothing is followed.
    RENDERER_SetHooks(RendererHooks{});
    RENDERER_InterpolateMatrix(&out, &bone, object);
    EXPECT_TRUE(NearlyEqual(out, identity));
    // Restores the camera movement saved above.
    pl_cameramovement.SetValue(movement);
}

TEST_F(RendererFrontEnd, ProfilerBarsShowTheBudgetThenRed)
{
    CFakeRenderer* renderer = TEST_InstallFakeRenderer();
    renderer->SetMode(640, 480);
    PROFILER_Destruct();
    // Each section gets a colour and a budget in blocks: 2 for the game row, 0 for the input row.
    PROFILER_AddSection(0xFF90FF20, 2);
    PROFILER_AddSection(0xFFFF2090, 0);
    PROFILER_GetSection(0)->accumulated = 5;
    PROFILER_GetSection(1)->accumulated = 1000; // past the screen's edge
    PROFILER_Draw();
    // 5 blocks for an accumulated 5; the input row stops at 20 blocks.
    ASSERT_EQ(renderer->draws.size(), 5u + 20u);
    const RecordedDraw& first = renderer->draws[0];
    EXPECT_FLOAT_EQ(first.x, 8.0f);
    EXPECT_FLOAT_EQ(first.y, 4.0f);
    // Blocks are 28 wide, starting at (8, 4).
    EXPECT_DOUBLE_EQ(first.Find(RENDER_SIZE)->values[0], 28.0);
    // The 0x90 of 0xFF90FF20 lands in the red channel, values[0].
    EXPECT_DOUBLE_EQ(first.Find(RENDER_COLOR)->values[0], 0x90 / 255.0);
    // Blocks 3 to 5 of the game row, and every block of the input row, are red.
    for (int i : {2, 3, 4, 5, 24}) {
        const RecordedOption* color = renderer->draws[size_t(i)].Find(RENDER_COLOR);
        EXPECT_DOUBLE_EQ(color->values[0], 1.0);
        EXPECT_DOUBLE_EQ(color->values[1], 0.0);
    }
    // The second row sits 4 lower.
    EXPECT_FLOAT_EQ(renderer->draws[5].y, 8.0f);
    // Blocks step 32 apart, so the 20th starts at 8 + 32 × 19 = 616.
    EXPECT_FLOAT_EQ(renderer->draws[24].x, 8.0f + 32.0f * 19.0f);
    // Drawing clears the accumulated time.
    EXPECT_EQ(PROFILER_GetSection(0)->accumulated, 0u);
    PROFILER_Destruct();
}

} // namespace

// The renderer's device side: display modes and view geometry, textures
// from image files, the sample effect and effects through the package file
// system, the reset path, and screenshots of the frame drawn.
#include "core/console.h"
#include "core/cvars.h"
#include "core/shader.h"
#include "gfx/effect.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_game.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Fixture shared by the device tests. SetUp copies the mode list and screen size; TearDown puts
// back the mode list, the size cvars, windowed mode and the hooks, so later tests start from the
// same state.
class RendererDevice : public testing::Test {
protected:
    void SetUp() override
    {
        renderer = TEST_Renderer();
        // TEST_Renderer returns null when OpenGL is unavailable. TearDown checks the same null
        // before it touches the renderer.
        if (!renderer)
            TEST_SKIP_WITHOUT("OpenGL");
        // This is a copy held by value, so it survives the ClearDisplayModes calls that tests
        // make.
        modes = renderer->GetDisplayModes();
        width = vid_screenwidth.GetValue(), height = vid_screenheight.GetValue();
    }
    void TearDown() override
    {
        if (!renderer)
            return;
        // Each saved entry is added back by its width and screen height, which are the sizes it
        // was added with. For example, the letterboxed 1024 x 576 entry keeps screen height 768.
        renderer->ClearDisplayModes();
        for (const DisplayMode& mode : modes)
            renderer->AddDisplayMode(mode.width, mode.screenHeight);
        vid_screenwidth.SetValue(width), vid_screenheight.SetValue(height);
        vid_fullscreen.SetValue(false);
        // Reselecting makes the renderer's current mode match the restored cvars.
        renderer->SelectDisplayMode();
        // An empty RendererHooks drops callbacks a test installed, such as the reset test's
        // counters.
        RENDERER_SetHooks(RendererHooks{});
    }
    // Age 0 is the newest log line. The aspect test reads the aspect line at 0 and the earlier
    // resolution line at 1. The buffer starts empty, so a missing line reads as "".
    static std::string LogLine(int age)
    {
        char line[CONSOLE_LINE_SIZE] = "";
        CONSOLE_GetLogLine(age, line);
        return line;
    }
    CD3DRenderer* renderer = nullptr;
    std::vector<DisplayMode> modes;
    int32_t width = 0, height = 0;
};

// AddDisplayMode(1024, 768) yields two entries: a letterboxed 1024 x 576 widescreen picture inside
// 768 screen rows, and the plain 4:3 mode. The 1280 x 720 and 1680 x 1050 sizes are widescreen
// themselves. 1280 x 1024 gets no variant. Five added sizes still give five entries: one is gained
// and one is dropped.
TEST_F(RendererDevice, DisplayModesOfferLetterboxedVariantsOf43)
{
    renderer->ClearDisplayModes();
    for (auto [w, h] : {std::pair{1024u, 768u}, {1280u, 720u}, {1680u, 1050u}, {1280u, 1024u}, {0u, 0u}})
        renderer->AddDisplayMode(w, h);
    const std::vector<DisplayMode>& list = renderer->GetDisplayModes();
    ASSERT_EQ(list.size(), 5u); // 0 x 0 is left out
    // Fields are width, height, widescreen, screenHeight, compared in that order below. 1024 wide
    // at 16:9 gives 1024 * 9 / 16 = 576 rows.
    const DisplayMode expected[5] = {
        {1024, 576, 1, 768}, {1024, 768, 0, 768}, {1280, 720, 1, 720}, {1680, 1050, 1, 1050}, {1280, 1024, 0, 1024}};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(list[i].width, expected[i].width) << i;
        EXPECT_EQ(list[i].height, expected[i].height) << i;
        EXPECT_EQ(list[i].widescreen, expected[i].widescreen) << i;
        EXPECT_EQ(list[i].screenHeight, expected[i].screenHeight) << i;
    }
}

TEST_F(RendererDevice, ModeSelectionNamesTheAspectAndLetterboxesInFullScreen)
{
    renderer->ClearDisplayModes();
    for (auto [w, h] : {std::pair{1024u, 768u}, {1280u, 1024u}, {1366u, 768u}})
        renderer->AddDisplayMode(w, h);
    struct Case {
        int32_t width, height;
        const char* aspect;
    };
    // The 1366 x 768 mode is in the list but matches no named ratio. It still selects normally,
    // with its own aspect ratio.
    const Case cases[] = {{1280, 1024, "5:4 aspect ratio.\n"},
                          {1024, 768, "4:3 aspect ratio.\n"},
                          {1024, 576, "16:9 aspect ratio.\n"},
                          {1366, 768, "Unknown aspect ratio. But it's not a problem!\n"}};
    for (const Case& c : cases) {
        vid_screenwidth.SetValue(c.width), vid_screenheight.SetValue(c.height);
        // SelectDisplayMode prints the resolution line and then the aspect line, which is why the
        // aspect is newest.
        renderer->SelectDisplayMode();
        EXPECT_EQ(LogLine(0), c.aspect);
        EXPECT_EQ(LogLine(1), "New resolution: " + std::to_string(c.width) + "x" + std::to_string(c.height) + ".\n");
        EXPECT_EQ(RENDERER_GetDisplayWidth(), uint32_t(c.width));
        EXPECT_FLOAT_EQ(renderer->GetAspectRatio(), float(c.width) / float(c.height));
    }
    // A mode not in the list: mode 0, 4:3, silently.
    CONSOLE_Printf(0, "marker");
    // The marker staying newest shows that nothing was printed. The fallback is entry 0 of the
    // list, with the aspect ratio set to 4:3.
    vid_screenwidth.SetValue(800), vid_screenheight.SetValue(600);
    renderer->SelectDisplayMode();
    EXPECT_EQ(LogLine(0), "marker");
    EXPECT_EQ(RENDERER_GetCurrentDisplayMode(), &renderer->GetDisplayModes()[0]);
    EXPECT_FLOAT_EQ(renderer->GetAspectRatio(), 4.0f / 3.0f);

    // The letterboxed 1024 x 576 picture of 768 rows: bars of 96 in full
    // screen, none in a window.
    vid_screenwidth.SetValue(1024), vid_screenheight.SetValue(576);
    // A 576-row picture on a 768-row screen leaves (768 - 576) / 2 = 96 rows above and below.
    vid_fullscreen.SetValue(true);
    renderer->SelectDisplayMode();
    // bars[0] is the top bar ending at row 96. bars[1] runs from row 672 to 768. The picture area
    // is the rows between them.
    const GfxRect* bars = renderer->GetLetterboxBars();
    EXPECT_EQ(bars[0].bottom, 96);
    EXPECT_EQ(bars[1].top, 768 - 96);
    EXPECT_EQ(bars[1].bottom, 768);
    EXPECT_EQ(renderer->GetPictureArea().top, 96);
    EXPECT_EQ(renderer->GetPictureArea().bottom, 672);
    // The screen rect keeps the picture's own 576 rows; only its place on the screen moves.
    EXPECT_EQ(RENDERER_GetScreenRect()->bottom, 576);
    vid_fullscreen.SetValue(false);
    renderer->SelectDisplayMode();
    // In a window the bars collapse to zero height and the picture starts at row 0.
    EXPECT_EQ(renderer->GetLetterboxBars()[0].bottom, 0);
    EXPECT_EQ(renderer->GetPictureArea().top, 0);
}

TEST_F(RendererDevice, ProjectionViewAndWorldMatrices)
{
    GfxMatrix projection;
    struct Case {
        int32_t fov;
        double degrees;
    };
    for (const Case& c : {Case{90, 73.74}, Case{110, 90.1}}) {
        vid_fov.SetValue(c.fov);
        renderer->SetProjectionMatrix(&projection, false);
        // For a perspective matrix, m[1][1] is the cotangent of half the vertical angle, so 2 *
        // atan(1 / m[1][1]) recovers the vertical field of view in degrees.
        const double vertical = 2.0 * std::atan(1.0 / projection.m[1][1]) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(vertical, c.degrees, 0.05) << c.fov;
    }
    vid_fov.SetValue(90);
    // With true, the matrix scales x by 2/640 and y by 2/480, so a 640 x 480 area spans the clip
    // range from -1 to 1.
    renderer->SetProjectionMatrix(&projection, true);
    EXPECT_FLOAT_EQ(projection.m[0][0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(projection.m[1][1], 2.0f / 480.0f);

    // Yaw 90 looks along +x; the position moves into the fourth row.
    GfxMatrix view;
    const float position[3] = {1, 2, 3}, angles[3] = {90, 0, 0};
    renderer->SetViewMatrix(&view, position, angles);
    // A point 10 units along +x from (1, 2, 3) lands on the view's z axis at depth 10, with no
    // sideways or vertical offset.
    GfxVector3 ahead{11, 2, 3}, seen;
    GFX_Vec3TransformCoord(&seen, &ahead, &view);
    EXPECT_NEAR(seen.x, 0.0f, 1e-4f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-4f);
    EXPECT_NEAR(seen.z, 10.0f, 1e-4f);

    GfxMatrix world;
    const float turn[3] = {90, 0, 0}, scale[3] = {2, 2, 2}, at[3] = {5, 0, 0};
    // (0, 0, 1) is scaled to (0, 0, 2), yawed 90 degrees onto +x as (2, 0, 0), then moved by 5
    // along x, which gives x 7 and z 0.
    renderer->SetWorldMatrix(&world, turn, scale, at);
    GfxVector3 point{0, 0, 1}, moved;
    GFX_Vec3TransformCoord(&moved, &point, &world);
    EXPECT_NEAR(moved.x, 7.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);

    // The smallest of the three fits: half width 1 of a box 4 wide.
    const int32_t boxMin[3] = {0, 0, 0}, boxMax[3] = {4 << 16, 2 << 16, 1 << 16};
    EXPECT_FLOAT_EQ(RENDERER_FitMeshScale(boxMin, boxMax, 1.0f, 10.0f, 10.0f), 0.5f);
    // The limit of 1 is first in one call and last in the other, and both calls give 0.5.
    EXPECT_FLOAT_EQ(RENDERER_FitMeshScale(boxMin, boxMax, 10.0f, 10.0f, 1.0f), 0.5f);
}

TEST_F(RendererDevice, TexturesKeepTheirImageSizeAndTellTranslucency)
{
    // With the catcher in scope, a fatal error from the loader arrives as FatalErrorThrown instead
    // of ending the program.
    FatalErrorCatcher catcher;
    std::vector<uint32_t> opaque(300 * 200, 0xFF204060u);
    TextureRecord record{};
    const std::string png = TEST_ImageFile(GFX_IFF_PNG, 300, 200, opaque);
    ASSERT_TRUE(RENDERER_LoadTexture(&record, png.data(), uint32_t(png.size())));
    EXPECT_EQ(record.imageWidth, 300u);
    EXPECT_EQ(record.imageHeight, 200u);
    // The texture rounds up to powers of two (300 becomes 512, 200 becomes 256). The image size
    // keeps the file's own numbers, so callers can scale texture coordinates.
    EXPECT_EQ(record.textureWidth, 512u);
    EXPECT_EQ(record.textureHeight, 256u);
    EXPECT_EQ(record.hasAlpha, 0u);
    GFX_Release(record.texture);

    // Lowering one pixel's alpha from FF to FE is enough to mark the whole texture as translucent.
    opaque[1234] = 0xFE204060u;
    const std::string translucent = TEST_ImageFile(GFX_IFF_PNG, 300, 200, opaque);
    record = TextureRecord{};
    ASSERT_TRUE(RENDERER_LoadTexture(&record, translucent.data(), uint32_t(translucent.size())));
    EXPECT_EQ(record.hasAlpha, 1u);
    GFX_Release(record.texture);

    // A 24-bit image never has alpha.
    const std::string bmp = TEST_ImageFile(GFX_IFF_BMP, 4, 4, std::vector<uint32_t>(16, 0x80FFFFFFu));
    record = TextureRecord{};
    ASSERT_TRUE(RENDERER_LoadTexture(&record, bmp.data(), uint32_t(bmp.size())));
    EXPECT_EQ(record.hasAlpha, 0u);
    GFX_Release(record.texture);

    TextureRecord junk{};
    // The record's name appears in the fatal message, so it is set before loading.
    strcpy(junk.name, "junk.png");
    try {
        RENDERER_LoadTexture(&junk, "not an image", 12);
        // ADD_FAILURE is reached only if the load returns instead of throwing.
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CD3DRenderer::LoadTexture: Failed to load texture, junk.png! Invalid data.");
    }
}

// A JPEG from elsewhere whose Huffman table counts add up to more symbols
// than a table holds: refused like any unreadable file, nothing written
// past a table.
TEST_F(RendererDevice, ATextureWhoseHuffmanTablesOverrunIsRefused)
{
    const std::filesystem::path path = TEST_SharedDataFolder() / "images/huffman-table-overrun.jpg";
    // The file comes from a shared data folder that may be absent, so the test skips rather than
    // fails.
    if (!std::filesystem::is_regular_file(path))
        TEST_SKIP_WITHOUT("the shared test data");
    const std::string file = TEST_ReadFile(path);
    FatalErrorCatcher catcher;
    TextureRecord record{};
    strcpy(record.name, "huffman-table-overrun.jpg");
    try {
        RENDERER_LoadTexture(&record, file.data(), uint32_t(file.size()));
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(),
                     "CD3DRenderer::LoadTexture: Failed to load texture, huffman-table-overrun.jpg! Invalid data.");
    }
    // The record started with a null texture. It is still null, so the refused load assigned
    // nothing.
    EXPECT_EQ(record.texture, nullptr);
}

// A shader record of the effect file, compiled by the renderer.
ShaderRecord LoadEffect(const char* name, const char* file)
{
    ShaderRecord shader{};
    strcpy(shader.name, name);
    strcpy(shader.effectFile, file);
    // RENDERER_LoadShader reads the effect file named in the record and stores the compiled effect
    // in shader.effect. A compile failure is fatal. The caller releases shader.effect.
    RENDERER_LoadShader(&shader);
    return shader;
}

// Every technique the sample effect is expected to define, each checked by name after compiling.
const char* const TECHNIQUES[] = {
    "Thing_CelShaded", "Thing_Main_Skinned", "Thing_NoShading", "Thing_Infrared", "Thing_NoShading_Skinned",
    "Weapon_Outline", "Weapon_Outline_Skinned", "Weapon_EdgeDetection", "Weapon_CelShaded",
    "Weapon_CelShaded_Skinned", "Thing_BloomMap", "Thing_BloomMap_Skinned", "Face_BloomMap", "Blur_Horizontal",
    "Blur_Vertical", "Thing_ShadowMap", "Thing_ShadowMap_Skinned", "Face_LightMap", "Face_LightMap_NoLight",
    "Face_WaterTexturing", "Face_ScrollTexturing", "Face_BlurTexturing", "Face_RegularTexturing",
    "Face_GradientFog_PosX", "Face_GradientFog_NegX", "Face_GradientFog_PosY", "Face_GradientFog_NegY",
    "Face_GradientFog_PosZ", "Face_GradientFog_NegZ", "Face_Fog", "PointLight_NoShadow", "SpotLight_NoShadow",
    "ShadowBlurb", "Face_ShadowMap", "Main_Face_Alpha", "Main_Face_Alpha_Scroll", "Main_Face_Alpha_Water",
    "VolumetricFog", "FullScreen_FXAA", "FullScreen_Damage", "FullScreen_BlastGuard", "Bloom_Combine", "FullScreen",
    "GameOver"};

TEST_F(RendererDevice, TheSampleEffectCompilesWithEveryTechnique)
{
    // MountedGame serves these three source-tree files at package paths under shaders/, so main.fx
    // can include its two headers.
    MountedGame game({}, {{"shaders/main.fx", TEST_SourceFile("data/graphics/shaders/main.fx")},
                       {"shaders/common.fxh", TEST_SourceFile("data/graphics/shaders/common.fxh")},
                       {"shaders/editor.fxh", TEST_SourceFile("data/graphics/shaders/editor.fxh")}});
    FatalErrorCatcher catcher;
    ShaderRecord shader = LoadEffect("Main", "main.fx");
    ASSERT_NE(shader.effect, nullptr);
    // After the record named Main is loaded, the renderer's main effect is this one.
    EXPECT_EQ(renderer->GetMainEffect(), shader.effect);
    for (const char* technique : TECHNIQUES)
        EXPECT_TRUE(GFX_EffectSetTechnique(shader.effect, technique)) << technique;
    float viewport[4];
    // Entry 0 is the display width and entry 3 is half the display height; the middle two entries
    // are not checked.
    ASSERT_TRUE(GFX_EffectGetFloatArray(shader.effect, "g_v4dViewportSize", viewport, 4));
    EXPECT_FLOAT_EQ(viewport[0], float(RENDERER_GetDisplayWidth()));
    EXPECT_FLOAT_EQ(viewport[3], float(RENDERER_GetDisplayHeight()) * 0.5f);

    // An empty path: no effect, and the current one stays.
    ShaderRecord none{};
    RENDERER_LoadShader(&none);
    EXPECT_EQ(none.effect, nullptr);
    // The empty record leaves the main effect unchanged, so it still points at the Main effect
    // released next.
    EXPECT_EQ(renderer->GetMainEffect(), shader.effect);
    GFX_Release(shader.effect);
}

TEST_F(RendererDevice, ScreenQuadTechniquesTakeTheirFloats)
{
    // The fragment shader writes the three float uniforms as red, green and blue. floats.fxh
    // declares them in a glsl block.
    const char* const effect = R"(
#include "floats.fxh"
fragmentshader Floats { out vec4 color; void main() { color = vec4(g_fFloat1, g_fFloat2, g_fFloat3, 1.0); } }
technique Floats { pass { FragmentShader = Floats; AlphaBlendEnable = false; } }
)";
    MountedGame game({}, {{"floats.fx", effect},
                       {"floats.fxh", "glsl { uniform float g_fFloat1; uniform float g_fFloat2; uniform float g_fFloat3; }"},
                       {"system.fx", "#include <floats.fxh>\n"}});
    FatalErrorCatcher catcher;
    ShaderRecord shader = LoadEffect("Floats", "floats.fx");
    ASSERT_NE(shader.effect, nullptr);
    {
        RenderTarget target(8, 8);
        // This draws a 4 x 4 quad at the origin of the 8 x 8 target with technique Floats, FLOAT1
        // = 1.0 and FLOAT3 = 0.5. FLOAT2 is not passed.
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_SIZE, 4.0, 4.0, RENDER_TECHNIQUE, "Floats", RENDER_FLOAT1, 1.0,
                          RENDER_FLOAT3, 0.5, RENDER_END);
        // Index 9 is row 1, column 1, inside the quad. The expected pixel has alpha FF, red FF,
        // green 00, and blue 0.5 * 255 = 127.5, which rounds to about 128.
        const uint32_t pixel = target.Pixels()[9];
        EXPECT_EQ(pixel & 0xFFFFFF00u, 0xFFFF0000u) << std::hex << pixel;
        EXPECT_NEAR(int(pixel & 0xFF), 128, 1);
    }
    // A system include fails the compile, which is fatal with the log.
    try {
        // system.fx uses the angle-bracket include form, which fails the compile.
        LoadEffect("System", "system.fx");
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        // rfind from position 0 matches only at the start, so this checks that the message begins
        // with the prefix. The compiler's log follows the prefix.
        EXPECT_EQ(std::string(error.what()).rfind("CD3DRenderer::LoadShader: Shader System failed to compile with "
                                                  "the following error(s): \n\n",
                                                  0),
                  0u)
            << error.what();
    }
    GFX_Release(shader.effect);
}

TEST_F(RendererDevice, AResetRebuildsTheTargetsForTheModeAndTellsTheScreens)
{
    // The hook lambdas capture nothing, so they can only reach variables with static storage. The
    // counters are zeroed for each run.
    static int screensReset, screensResized;
    screensReset = screensResized = 0;
    RendererHooks hooks;
    hooks.frontEndDeviceReset = [] { screensReset++; };
    hooks.resizeScreens = [] { screensResized++; };
    RENDERER_SetHooks(hooks);
    // The letterboxed variant of the window's mode.
    vid_screenwidth.SetValue(int32_t(modes[0].width)), vid_screenheight.SetValue(int32_t(modes[0].height));
    // The reset rebuilds the composite texture at the selected mode's size and calls each hook
    // once.
    RENDERER_ResetDevice();
    GfxSurfaceDesc desc{};
    GFX_GetLevelDesc(renderer->GetCompositeTexture().texture, 0, &desc);
    EXPECT_EQ(desc.width, modes[0].width);
    EXPECT_EQ(desc.height, modes[0].height);
    EXPECT_EQ(screensReset, 1);
    EXPECT_EQ(screensResized, 1);
    vid_screenwidth.SetValue(width), vid_screenheight.SetValue(height);
    // Resetting at the original size leaves the composite at the size later tests expect.
    RENDERER_ResetDevice();
    GFX_GetLevelDesc(renderer->GetCompositeTexture().texture, 0, &desc);
    EXPECT_EQ(desc.height, uint32_t(height));
}

// Only the device can tell which sample counts it supports: the choice is
// made once it exists, so the scene, bloom and depth targets are
// multisampled from the first frame, not only after a reset.
TEST_F(RendererDevice, MultisamplingAppliesFromTheFirstFrame)
{
    GfxMultiSample best = GFX_MULTISAMPLE_NONE;
    // Both the colour and the depth formats must support a count. The loop keeps the last count
    // that passes, so 4 wins over 2.
    for (GfxMultiSample samples : {GFX_MULTISAMPLE_2, GFX_MULTISAMPLE_4})
        if (GFX_CheckMultiSampleType(GFX_FMT_A8R8G8B8, samples) && GFX_CheckMultiSampleType(GFX_FMT_D24S8, samples))
            best = samples;
    if (best == GFX_MULTISAMPLE_NONE)
        TEST_SKIP_WITHOUT("multisampling");
    FatalErrorCatcher catcher;
    vid_multisamplequality.SetValue(2); // 4 samples, or the most below
    // Initialize, not a reset, so the choice is checked on a freshly made device.
    renderer->Initialize();
    EXPECT_EQ(renderer->GetMultiSample(), best);
    GfxSurfaceDesc scene{}, depth{};
    ASSERT_TRUE(GFX_GetSurfaceDesc(renderer->GetSceneRenderTarget(), &scene));
    ASSERT_TRUE(GFX_GetSurfaceDesc(renderer->GetDepthStencil(), &depth));
    EXPECT_EQ(scene.multiSample, best);
    EXPECT_EQ(depth.multiSample, best);
    GfxSurfaceDesc composite{};
    GFX_GetLevelDesc(renderer->GetCompositeTexture().texture, 0, &composite);
    EXPECT_EQ(composite.multiSample, GFX_MULTISAMPLE_NONE) << "render-target textures are never multisampled";
    vid_multisamplequality.SetValue(0);
    // A reset with quality 0 drops back to no multisampling for later tests.
    RENDERER_ResetDevice();
    EXPECT_EQ(renderer->GetMultiSample(), GFX_MULTISAMPLE_NONE);
}

// The size of a written picture (a screenshot, the lightmap) is counted
// wide enough: 65536 x 65536 would wrap a 32-bit product to 0 and the
// writer would read past a small buffer.
TEST(ImageSizes, PicturesTooLargeForTheWritersAreRefused)
{
    size_t bytes = 0;
    // 1024 * 768 * 4 = 3,145,728 bytes fits.
    EXPECT_TRUE(GFX_ImageByteCount(1024, 768, 4, &bytes));
    EXPECT_EQ(bytes, size_t(1024) * 768 * 4);
    // 65536 * 65536 * 4 = 2^34 bytes is refused.
    EXPECT_FALSE(GFX_ImageByteCount(65536, 65536, 4, &bytes));
    // 46341^2 = 2,147,488,281, just above 2^31 - 1 = 2,147,483,647, so this size is refused even
    // at one byte per pixel.
    EXPECT_FALSE(GFX_ImageByteCount(46341, 46341, 1, &bytes));
    // 16384 * 16384 * 4 = 2^30 bytes is accepted.
    EXPECT_TRUE(GFX_ImageByteCount(16384, 16384, 4, &bytes));
}

TEST_F(RendererDevice, ScreenshotsAreTheFrameDrawnInTheChosenType)
{
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // Screenshots are written relative to the current folder. The test works in a temporary folder
    // and puts the previous path back at the end.
    std::filesystem::current_path(folder.Path());
    RENDERER_SetGameFrameBrightness();
    // A 20 x 20 blue quad at (10, 10) covers pixel (15, 15). Everything else shows the composite's
    // clear colour.
    RENDERER_DrawQuad(nullptr, 10, 10, RENDER_SIZE, 20.0, 20.0, RENDER_COLOR, 0.0, 0.0, 1.0, RENDER_END);
    // The type as the setting names it, in any case; an unknown one is
    // written as png, with a message.
    const struct {
        const char* type;
        const char* name;
        GfxImageFileFormat written;
    } shots[] = {{".PNG", "shot.PNG", GFX_IFF_PNG},
                 {".JPG", "shot.JPG", GFX_IFF_JPG},
                 {".Bmp", "shot.Bmp", GFX_IFF_BMP},
                 {".tga", "shot.tga", GFX_IFF_TGA},
                 {".gif", "shot.png", GFX_IFF_PNG}};
    for (const auto& shot : shots) {
        vid_screenshottype.SetValueString(shot.type);
        CONSOLE_Printf(0, "marker");
        // No write message appears at ScreenShot time; the marker stays newest for every type
        // except .gif.
        renderer->ScreenShot(shot.name);
        EXPECT_EQ(LogLine(0), strcmp(shot.type, ".gif") == 0 ? "Unknown screen shot type, .gif! Saving as .png."
                                                             : "marker")
            << shot.type;
    }
    // After EndRendering the newest line reports shot.png, the last name requested.
    RENDERER_EndRendering();
    vid_screenshottype.SetValueString(".png");
    EXPECT_EQ(LogLine(0), "Wrote screen shot " + (folder.Path() / "shot.png").string() + ".");

    for (const auto& shot : shots) {
        const std::string file = TEST_ReadFile(folder.Path() / shot.name);
        GfxImageInfo info{};
        // The type is read from the file's content, so the .gif request is checked as a PNG.
        ASSERT_EQ(GFX_GetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), GFX_OK) << shot.name;
        EXPECT_EQ(info.fileType, shot.written) << shot.name;
        uint32_t shotWidth, shotHeight;
        const std::vector<uint32_t> pixels = TEST_DecodeImage(file, shotWidth, shotHeight);
        EXPECT_EQ(shotWidth, RENDERER_GetDisplayWidth());
        EXPECT_EQ(shotHeight, RENDERER_GetDisplayHeight());
        ASSERT_FALSE(pixels.empty());
        // JPEG's loss aside, the quad's blue and, round it, the composite's
        // clear colour the frame starts from.
        const int tolerance = shot.written == GFX_IFF_JPG ? 8 : 0;
        // pixels[x * shotWidth + x] is the diagonal point (x, x): (15, 15) lies inside the quad
        // and (100, 100) lies outside it. The channel loop compares the low three bytes and skips
        // alpha.
        for (const auto& [x, colour] : {std::pair<size_t, uint32_t>{15, 0x0000FFu}, {100, 0x140000u}})
            for (int channel = 0; channel < 24; channel += 8)
                EXPECT_NEAR(int((pixels[x * shotWidth + x] >> channel) & 0xFF), int((colour >> channel) & 0xFF),
                            tolerance)
                    << shot.name << " at " << x;
    }
    std::filesystem::current_path(before);
}

} // namespace

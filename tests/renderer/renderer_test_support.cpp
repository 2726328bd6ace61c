/*
 * Builds the single renderer the tests share, on SDL's offscreen video driver, through a subclass
 * that can hand shadow-map caster draws to a function a test sets. RenderTarget, TestTexture and
 * ExactSampling set device or cvar state in their constructors and undo it in their destructors.
 * TEST_ImageFile turns pixels into image-file bytes by saving a TestTexture. The sample-data load
 * and register helpers construct subsystems in order, and their unload counterparts destruct them
 * in reverse.
 */
#include "tests/renderer/renderer_test_support.h"

#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/shader.h"
#include "core/texture.h"
#include "game/play/game_classes.h"
#include "compiler/ai_script_commands.h"
#include "compiler/script_sets.h"
#include "game/script/face_action_object.h"
#include "game/script/script_dispatch.h"
#include "game/world/object_type.h"
#include "gfx/image_io.h"
#include "gfx/surface_pixels.h"
#include "platform/main_window.h"
#include "tests/support/test_end.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// This is null by default, so the base renderer draws casters. A set function replaces every later
// caster draw in the program until null is set again.
static ShadowCasterDraw test_shadowCasterDraw;

void TEST_SetShadowCasterDraw(ShadowCasterDraw draw)
{
    test_shadowCasterDraw = draw;
}

namespace {

// The renderer, with a shadow-map caster of the test's own when it sets one.
class CTestRenderer : public CD3DRenderer {
public:
    void SetShadowMapTechnique(CMapObject* object, const GfxMatrix* view, const GfxMatrix* projection) override
    {
        // The choice is made on each call, so a test can switch draws between frames.
        if (test_shadowCasterDraw)
            test_shadowCasterDraw(object, view, projection);
        else
            CD3DRenderer::SetShadowMapTechnique(object, view, projection);
    }
};

} // namespace

CD3DRenderer* TEST_Renderer()
{
    // The lambda runs only on the first call. Later calls return the same pointer, including null,
    // so a failed setup is not retried.
    static CD3DRenderer* renderer = [] {
        // An overwrite flag of 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        vid_fullscreen.SetValue(false);
        vid_vsync.SetValue(false);
        if (!WIN32_RegisterWindowClass())
            return static_cast<CD3DRenderer*>(nullptr);
        WIN32_CreateMainWindow(false);
        // A fatal error during install arrives as FatalErrorThrown and is turned into a null
        // renderer below.
        FatalErrorCatcher catcher;
        CD3DRenderer* made = new CTestRenderer();
        try {
            RENDERER_Install(made);
        } catch (const FatalErrorThrown&) {
            return static_cast<CD3DRenderer*>(nullptr);
        }
        // As the game ends: the device, the window, then the display.
        TEST_ReleaseDisplayAtEnd([] {
            // By the time this runs, the static has been set, so TEST_Renderer returns the
            // installed renderer without building again.
            TEST_Renderer()->Shutdown();
            WIN32_Shutdown();
        });
        return made;
    }();
    return renderer;
}

RenderTarget::RenderTarget(uint32_t w, uint32_t h) : width(w), height(h)
{
    // The target becomes current and is cleared to opaque black, depth 1 and stencil 0. The
    // previous target is not saved, so the destructor returns to the back buffer.
    texture = GFX_CreateTexture(w, h, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    surface = GFX_GetSurfaceLevel(texture, 0);
    depth = GFX_CreateDepthStencilSurface(w, h, GFX_FMT_D24S8, GFX_MULTISAMPLE_NONE, true);
    GFX_SetRenderTarget(0, surface);
    GFX_SetDepthStencilSurface(depth);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
}

RenderTarget::~RenderTarget()
{
    // The back buffer and depth are unbound before the release, so the device holds none of the
    // surfaces freed below.
    GFX_SetRenderTarget(0, GFX_GetBackBuffer());
    GFX_SetDepthStencilSurface(nullptr);
    GFX_Release(depth);
    GFX_Release(surface);
    GFX_Release(texture);
}

std::vector<uint32_t> RenderTarget::Pixels() const
{
    std::vector<uint32_t> pixels;
    // If reading back fails, the vector is filled to full size with a fixed word. Indexing stays
    // in range, and pixel checks then fail.
    if (!GFX_ReadSurfacePixels(surface, pixels))
        pixels.assign(size_t(width) * height, 0xDEADBEEF);
    return pixels;
}

TestTexture::TestTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    record.texture = GFX_CreateTexture(width, height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED);
    GfxLockedRect locked;
    GFX_LockRect(record.texture, 0, &locked, nullptr, 0);
    for (uint32_t y = 0; y < height; y++)
        memcpy(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch), &pixels[size_t(y) * width], width * 4);
    GFX_UnlockRect(record.texture, 0);
    record.imageWidth = record.textureWidth = width;
    record.imageHeight = record.textureHeight = height;
    strcpy(record.name, "test.png");
}

TestTexture::~TestTexture()
{
    // Stage 0 is unbound before the texture is released.
    GFX_SetTexture(0, nullptr);
    GFX_Release(record.texture);
}

// This holds the value saved by the most recent ExactSampling constructor.
static int32_t renderer_savedAnisotropy;

ExactSampling::ExactSampling()
{
    renderer_savedAnisotropy = vid_anisotropicfiltering.GetValue();
    vid_anisotropicfiltering.SetValue(0);
    vid_mipmapping.SetValue(false);
    TEST_Renderer()->SetTextureFiltering();
}

ExactSampling::~ExactSampling()
{
    vid_anisotropicfiltering.SetValue(renderer_savedAnisotropy);
    // Mipmapping is set back to on, not to a saved value.
    vid_mipmapping.SetValue(true);
    TEST_Renderer()->SetTextureFiltering();
}

std::string TEST_ImageFile(GfxImageFileFormat type, uint32_t width, uint32_t height,
                           const std::vector<uint32_t>& pixels)
{
    TestTexture texture(width, height, pixels);
    TempFolder folder;
    const std::string path = (folder.Path() / "image").string();
    // The file lives in a temporary folder, and its bytes are read before the folder goes out of
    // scope. A failed save returns an empty string.
    if (!GFX_SaveTextureToFile(path.c_str(), type, texture.record.texture))
        return "";
    return TEST_ReadFile(path);
}

std::string TEST_SourceFile(const char* path)
{
    std::ifstream in(std::string(QUARN_TEST_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TEST_LoadSampleGraphics()
{
    static const std::string program = std::string(QUARN_BUILD_DIR) + "/Quarn";
    const char* argv[] = {program.c_str()};
    // Captured stdout hides the progress lines. GetCapturedStdout ends the capture and the text is
    // discarded. Arguments come first, then the file system, the textures and the shaders;
    // unloading runs in reverse.
    testing::internal::CaptureStdout();
    ARGS_Construct(1, argv);
    FILE_Construct();
    TEXTURE_PrecacheTextures();
    SHADER_Construct();
    testing::internal::GetCapturedStdout();
}

void TEST_UnloadSampleGraphics()
{
    SHADER_Destruct();
    TEXTURE_FreeAllTextures();
    FILE_Destruct();
    ARGS_Destruct();
}

void TEST_RegisterSampleObjectTypes()
{
    testing::internal::CaptureStdout();
    AISCRIPTCOMMAND_Construct();
    AISCRIPTCOMMAND_InstallHandlers();
    AISCRIPT_Construct();
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    testing::internal::GetCapturedStdout();
}

void TEST_UnregisterSampleObjectTypes()
{
    // Only the three subsystems with a destruct step are undone, in reverse order of construction.
    OBJECTTYPE_Destruct();
    AISCRIPT_Destruct();
    AISCRIPTCOMMAND_Destruct();
}

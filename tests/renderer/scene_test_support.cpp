/*
 * Builds a game for 3D frame tests. The constructor brings up the engine modules in a fixed order,
 * links texture lookups to the extra-texture and decal code, and installs a renderer view hook
 * that lifts the camera to eye height and keeps a copy of the view. LoadMap ticks the loading
 * screen, map and flash until the map runs. Frame and Frames draw into a target of the display
 * size that is created on the first frame. Project maps a point to screen pixels through the view
 * kept by the last hook call, so it is meaningful only after a frame. The destructor clears the
 * hooks and tears the modules down roughly in reverse.
 */
#include "tests/renderer/scene_test_support.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/shader.h"
#include "core/skybox.h"
#include "core/surface.h"
#include "core/text.h"
#include "core/texture.h"
#include "core/timer.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/loading.h"
#include "game/play/content_tables.h"
#include "game/play/decal.h"
#include "game/play/game_classes.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/player_start.h"
#include "game/play/render_view.h"
#include "gfx/image_io.h"
#include "compiler/script_sets.h"
#include "game/script/script_dispatch.h"
#include "game/script/face_action_object.h"
#include "tests/renderer/renderer_test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/switch.h"
#include "tests/support/script_runtimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

// The getView lambda captures nothing and writes here, so Project reads the camera of the last
// frame drawn from this static copy.
RenderView SampleGame::view;

// Defined here, not in the header, so the header only forward-declares Target and does not need
// the RenderTarget type.
struct SampleGame::Target {
    RenderTarget target;
    Target(uint32_t width, uint32_t height) : target(width, height) {}
};

SampleGame::SampleGame()
{
    // Called first and its result is not checked here; Frame later reads its counters through the
    // same call.
    TEST_Renderer();
    // The argument list holds one entry, the program path under the build directory.
    const std::string program = std::string(QUARN_BUILD_DIR) + "/Quarn";
    const char* argv[] = {program.c_str()};
    ARGS_Construct(1, argv);
    FILE_Construct();
    TIMER_Construct();
    ANGLE_Construct();
    TEST_ConstructScriptRuntimes();
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    SURFACE_Construct();
    SKYBOX_Construct();
    SWITCH_Construct();
    EXTRATEXTURE_Construct();
    // Both texture hooks are set before TEXTURE_PrecacheTextures runs; the destructor sets them
    // back to null.
    TEXTURE_SetExtraTextureLookup(EXTRATEXTURE_GetExtras);
    TEXTURE_SetDecalTextureReceiver(DECAL_SetDecalTexture);
    TEXTURE_PrecacheTextures();
    SHADER_Construct();
    MAP_Construct();
    RendererHooks renderer;
    renderer.getView = [](RenderView& out) {
        RENDERVIEW_Fill(out);
        // Positions are 16.16 fixed point: the sum is taken in 64 bits and then narrowed, so a
        // player at y 0 gets a camera y of 56 × 65536 = 3670016.
        out.cameraPosition[1] = int32_t(int64_t(out.playerPosition[1]) + EYE_HEIGHT * 65536);
        out.playerViewHeight = EYE_HEIGHT * 65536;
        // Each view filled for a frame is copied for Project.
        view = out;
    };
    RENDERER_SetHooks(renderer);
}

SampleGame::~SampleGame()
{
    delete m_target;
    // The hooks are reset before any module is destroyed, so no later frame calls RENDERVIEW_Fill
    // on a dismantled map.
    RENDERER_SetHooks(RendererHooks{});
    MAP_Destruct();
    SHADER_Destruct();
    SWITCH_Destruct();
    SKYBOX_Destruct();
    SURFACE_Destruct();
    // Objects are deleted before their types are destroyed, because each object points at its
    // type.
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    TEST_DestructScriptRuntimes();
    TEXTURE_FreeAllTextures();
    TEXTURE_SetExtraTextureLookup(nullptr);
    TEXTURE_SetDecalTextureReceiver(nullptr);
    DECAL_SetDecalTexture(nullptr);
    EXTRATEXTURE_Destruct();
    TIMER_Destruct();
    FILE_Destruct();
    ARGS_Destruct();
}

bool SampleGame::LoadMap(const char* name)
{
    if (!MAP_ChangeMap(name))
        return false;
    // The loop is capped at 20000 ticks. While the map is LOADED it is marked as rendered, because
    // this loop draws no frame itself.
    for (int tick = 0; tick < 20000 && MAP_GetMapState() != MAPSTATE_RUNNING; tick++) {
        if (MAP_GetMapState() == MAPSTATE_LOADED)
            MAP_SetFrameRendered();
        // The main loop's steps: the loading screen's fade, the map, and the
        // screen flash the load starts with.
        LOADING_Tick();
        MAP_Tick();
        SCREENFLASH_Tick();
        // MAPSTATE_NONE during the load means the map is gone, so the loop returns at once instead
        // of using up the remaining ticks.
        if (MAP_GetMapState() == MAPSTATE_NONE)
            return false;
    }
    // This is false when every tick passes without the map reaching RUNNING.
    return MAP_GetMapState() == MAPSTATE_RUNNING;
}

bool SampleGame::Frame()
{
    // The target is sized from the display on the first call only; a later change of display size
    // does not resize it.
    if (!m_target)
        m_target = new Target(RENDERER_GetDisplayWidth(), RENDERER_GetDisplayHeight());
    GFX_SetRenderTarget(0, m_target->target.surface);
    RENDERER_RenderFrame();
    // A frame counts as complete only when the renderer's count of unanswered occlusion queries is
    // zero.
    return TEST_Renderer()->GetCounters().unanswered == 0;
}

std::vector<uint32_t> SampleGame::Frames(int count)
{
    // With a count of zero or less, answered stays false, so the extra loop still draws at least
    // one frame and m_target exists before Pixels is read.
    bool answered = false;
    for (int i = 0; i < count; i++)
        answered = Frame();
    for (int extra = 0; !answered && extra < 1000; extra++)
        answered = Frame();
    EXPECT_TRUE(answered) << "no frame had every occlusion answer";
    return m_target->target.Pixels();
}

bool SampleGame::Save(const char* path)
{
    // This returns false before the first Frame, when there is no target yet.
    return m_target && GFX_SaveTextureToFile(path, GFX_IFF_PNG, m_target->target.texture);
}

void SampleGame::Project(float x, float y, float z, float& sx, float& sy) const
{
    // The camera looks along +z (the sample maps' player starts face
    // north), with the game's projection.
    const float width = float(RENDERER_GetDisplayWidth()), height = float(RENDERER_GetDisplayHeight());
    // f is the focal scale for a half-height tangent of 0.75, and the horizontal term is also
    // divided by the aspect ratio.
    const float f = 1.0f / 0.75f, aspect = width / height;
    // Fixed-point camera coordinates are converted to map units by dividing by 65536.
    const float ex = float(view.cameraPosition[0]) / 65536.0f, ey = float(view.cameraPosition[1]) / 65536.0f;
    // Depth must be positive; a point level with or behind the camera's z gives an infinite or
    // mirrored result.
    const float depth = z - float(view.cameraPosition[2]) / 65536.0f;
    sx = (1.0f + (x - ex) * f / aspect / depth) * 0.5f * width;
    // Screen y grows downward, hence the minus. At 640×480, a point 1 unit right of and above the
    // eye at depth 10 lands at sx = 1.1 × 320 = 352 and sy = (1 − 0.1333) × 240 = 208.
    sy = (1.0f - (y - ey) * f / depth) * 0.5f * height;
}

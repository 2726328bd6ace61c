// Dynamic light and shadow passes on a map of quads: what a point and a
// spot light add and where, the attenuation each fade type sends, faces
// that take no dynamic light, the player's blob shadow by gravity, and a
// directional shadow from a caster drawn into the shadow map.
#include "core/cvars.h"
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/profile.h"
#include "renderer/d3d_lights.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using FrameLights = SceneFixture;


// The faces a technique drew.
std::vector<uint32_t> DrawnBy(const std::vector<FaceDrawRecord>& log, const char* technique)
{
    std::vector<uint32_t> faces;
    for (const FaceDrawRecord& record : log)
        if (std::string(record.technique) == technique)
            faces.push_back(record.face);
    return faces;
}

// A dynamic light of the map, placed in the render octree's root.
template <class Light> struct PlacedLight {
    Light light;
    PlacedLight(const char* type, float x, float y, float z, float radius, std::vector<uint32_t> faces)
    {
        light.type = OBJECTTYPE_FindType(type);
        light.position = FixedVector{int32_t(x * UNIT), int32_t(y * UNIT), int32_t(z * UNIT)};
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        light.intensity = 1.0f;
        light.lightRadius = radius;
        light.fadeType = 1;
        light.faces = std::move(faces);
        light.CalcBoundingBox();
        OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &light);
    }
    ~PlacedLight() { OCTREE_RemoveObject(&light); }
};

TEST_F(FrameLights, AttenuationCarriesTheIntensityByFadeType)
{
    Build({{-100, -100, 100, 100, 100, 0xFFFFFFFF, 0, 0, 0, true}}, 0x40);
    struct Case {
        uint32_t fade;
        GfxVector4 sent;
    } cases[] = {{0, {0.75f, 0, 0, 1}}, {1, {0, 0.75f, 0, 1}}, {2, {0, 0, 0.75f, 1}}, {7, {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        PlacedLight<CDynamicLight> placed("DynamicLight", 0, 0, 90, 50, {0});
        placed.light.intensity = 0.75f;
        placed.light.fadeType = c.fade;
        Render();
        float sent[4] = {-1, -1, -1, -1};
        ASSERT_TRUE(GFX_EffectGetFloatArray(renderer->GetMainEffect(), "g_v4dLightAttenuation", sent, 4));
        EXPECT_EQ(sent[0], c.sent.x) << c.fade;
        EXPECT_EQ(sent[1], c.sent.y) << c.fade;
        EXPECT_EQ(sent[2], c.sent.z) << c.fade;
        EXPECT_EQ(sent[3], c.sent.w) << c.fade;
    }
    const GfxVector4 off = RENDERER_LightAttenuation(1, 0.0f);
    EXPECT_EQ(off.y, 0.0f);
}

TEST_F(FrameLights, APointLightLightsWithinItsRadiusOnlyAndNotExcludedFaces)
{
    // A lit wall, and beside it one that takes no dynamic light.
    Build({{-100, -60, 20, 60, 100, 0xFFFFFFFF, 0, 0, 0, true},
           {25, -60, 100, 60, 100, 0xFFFFFFFF, FACE_NO_DYNAMIC_LIGHT, 0, 0, true}},
          0x40);
    const std::vector<uint32_t> dark = Render();
    PlacedLight<CDynamicLight> placed("DynamicLight", 0, 0, 80, 40, {0, 1});
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    const std::vector<uint32_t> lit = Render();
    EXPECT_EQ(DrawnBy(log, "PointLight_NoShadow"), std::vector<uint32_t>{0});
    // 20 units from the light: lit; 45 units: as without it.
    EXPECT_GT(Brightness(PixelAt(lit, 0, 0, 100)), Brightness(PixelAt(dark, 0, 0, 100)) + 60);
    EXPECT_TRUE(SCENE_Near(PixelAt(lit, -40, 0, 100), PixelAt(dark, -40, 0, 100), 2));
    // The excluded face, 34 units from the light, stays as it was.
    EXPECT_TRUE(SCENE_Near(PixelAt(lit, 28, 0, 100), PixelAt(dark, 28, 0, 100), 2));
}

TEST_F(FrameLights, ALightPassLeavesOutTheFacesWhollyBeyondItsRadius)
{
    // Two lit walls on the light's list: the near one within 20 units of
    // it, the far one's nearest point 45 units away, past its radius of 40.
    Build({{-100, -60, 10, 60, 100, 0xFFFFFFFF, 0, 0, 0, true}, {40, -60, 100, 60, 100, 0xFFFFFFFF, 0, 0, 0, true}},
          0x40);
    const std::vector<uint32_t> dark = Render();
    PlacedLight<CDynamicLight> placed("DynamicLight", 0, 0, 80, 40, {0, 1});
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    const std::vector<uint32_t> lit = Render();
    renderer_SetFaceDrawLog(nullptr);
    EXPECT_EQ(DrawnBy(log, "PointLight_NoShadow"), std::vector<uint32_t>{0});
    EXPECT_GT(Brightness(PixelAt(lit, 0, 0, 100)), Brightness(PixelAt(dark, 0, 0, 100)) + 60);
    EXPECT_EQ(PixelAt(lit, 45, 0, 100), PixelAt(dark, 45, 0, 100));
}

TEST_F(FrameLights, ALightShadesOnlyThePixelsItsSphereCanReach)
{
    // A wall filling the view and a small light before one corner of it:
    // the light's pass shades the corner's pixels, not the wall's.
    Build({{-300, -300, 300, 300, 100, 0xFFFFFFFF, 0, 0, 0, true}}, 0x40);
    const std::vector<uint32_t> dark = Render();
    PlacedLight<CDynamicLight> placed("DynamicLight", 50, 40, 95, 15, {0});
    GFX_ProfileEnable(true);
    const std::vector<uint32_t> lit = Render();
    const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
    GFX_ProfileEnable(false);
    EXPECT_GT(Brightness(PixelAt(lit, 50, 40, 100)), Brightness(PixelAt(dark, 50, 40, 100)) + 60);
    EXPECT_EQ(PixelAt(lit, 30, 40, 100), PixelAt(dark, 30, 40, 100));
    auto light = std::find_if(sections.begin(), sections.end(), [](const GfxProfileSection& section) {
        return std::string(section.name) == "faces: dynamic lights";
    });
    ASSERT_NE(light, sections.end());
    if (light->pixels < 0)
        TEST_SKIP_WITHOUT("an OpenGL whose occlusion queries count fragments");
    EXPECT_GT(light->pixels, 0);
    EXPECT_LT(light->pixels, int64_t(width) * height / 10);
}

TEST_F(FrameLights, ASpotLightsInsideItsInnerConeAndNothingOutsideItsOuter)
{
    Build({{-100, -100, 100, 100, 100, 0xFFFFFFFF, 0, 0, 0, true}}, 0x40);
    const std::vector<uint32_t> dark = Render();
    struct Case {
        float inner, outer;
        float x;       // on the wall, 50 units ahead of the spot
        bool lit;
    } cases[] = {{10, 20, 5, true},   // 5.7 degrees off its axis
                 {10, 20, 25, false}, // 26.6
                 {20, 10, 5, true},   // inner not below outer: a hard edge at the outer cone
                 {20, 10, 15, false}};
    for (const Case& c : cases) {
        PlacedLight<CDynamicSpotLight> placed("DynamicSpotLight", 0, 0, 50, 200, {0});
        placed.light.inner = c.inner;
        placed.light.outer = c.outer;
        const std::vector<uint32_t> lit = Render();
        const int gain = Brightness(PixelAt(lit, c.x, 0, 100)) - Brightness(PixelAt(dark, c.x, 0, 100));
        if (c.lit)
            EXPECT_GT(gain, 150) << c.inner << " " << c.outer << " " << c.x;
        else
            EXPECT_LE(gain, 3) << c.inner << " " << c.outer << " " << c.x;
    }
    // The cone terms are the negated cosines of the cone angles.
    EXPECT_NEAR(RENDERER_SpotConeTerm(0x12345678u, 0xF0000000u, 30.0f), -std::cos(30.0 * M_PI / 180.0), 1e-3);
}

TEST_F(FrameLights, TheBlobShadowFallsOnTheFacesBelowThePlayerByGravity)
{
    vid_frustumtest.SetValue(false);
    // A floor and a ceiling of one tag group round the player, and a static
    // floor; the camera looks down.
    const uint32_t down = 0xC0000000u, up = 0x40000000u;
    SceneQuad floor{-100, -100, 100, 100, 50, 0xFFFFFFFF};
    floor.pitch = down;
    SceneQuad taggedFloor = floor, taggedCeiling = floor;
    taggedFloor.tag = taggedCeiling.tag = 3;
    taggedFloor.z = 60;
    taggedCeiling.pitch = up;
    Build({floor, taggedFloor, taggedCeiling}, 0xC0);
    view.playerRadius = 40 * UNIT;
    view.cameraAngles[1] = down;
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    struct Case {
        int32_t gravity;
        std::vector<uint32_t> shadowed;
    } cases[] = {{1, {0, 1}}, {2, {2}}};
    for (const Case& c : cases) {
        view.gravityState = c.gravity;
        log.clear();
        const std::vector<uint32_t> pixels = Render();
        std::vector<uint32_t> shadowed = DrawnBy(log, "ShadowBlurb");
        std::sort(shadowed.begin(), shadowed.end());
        EXPECT_EQ(shadowed, c.shadowed) << c.gravity;
        if (c.gravity == 1) {
            // Darker under the player (32 units of radius) than beyond.
            const uint32_t centre = Pixel(pixels, width / 2, height / 2);
            const uint32_t beyond = Pixel(pixels, width / 2 + width * 3 / 8, height / 2);
            EXPECT_LT(Brightness(centre) + 100, Brightness(beyond)) << std::hex << centre << " " << beyond;
        }
    }
    vid_frustumtest.SetValue(true);
}

// The shadow-map caster of the test: a quad across the light's view, 40
// units ahead of it, 75 wide and 10 high, drawn as the mesh drawing would.
void DrawCasterQuad(CMapObject*, const GfxMatrix* view, const GfxMatrix* projection)
{
    GfxEffect* effect = TEST_Renderer()->GetMainEffect();
    GfxMatrix viewProjection;
    GFX_MatrixMultiply(&viewProjection, view, projection);
    GFX_EffectSetMatrix(effect, "matWorldViewProjection", &viewProjection);
    const float z = 60;
    const MapRenderVertex quad[4] = {{-35, 5, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 0, 0},
                                     {40, 5, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0, 0, 0},
                                     {40, -5, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1, 0, 0},
                                     {-35, -5, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 0, 0}};
    ASSERT_TRUE(GFX_EffectSetTechnique(effect, "Thing_ShadowMap"));
    uint32_t passes = 0;
    GFX_EffectBegin(effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (uint32_t pass = 0; pass < passes; pass++) {
        GFX_EffectBeginPass(effect, pass);
        GFX_SetFVF(0x252);
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, quad, sizeof(MapRenderVertex));
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
        GFX_EffectEndPass(effect);
    }
    GFX_EffectEnd(effect);
}

TEST_F(FrameLights, ACastersShadowFallsOnItsReceiversAwayFromTheLight)
{
    // Receivers at depth 100: a static wall, a tagged one without flags and
    // a tagged one that players cross; the light 20 units ahead of the
    // camera, the caster at 60, so its shadow is twice its size.
    Build({{-70, -40, -30, 40, 100, 0xFFFFFFFF},
           {-10, -40, 30, 40, 100, 0xFFFFFFFF, 0, 0, 5},
           {40, -40, 80, 40, 100, 0xFFFFFFFF, FACE_PLAYERS_CROSS, 0, 6},
           {-100, -100, 100, 100, -150, 0xFF000000}}, // behind: the octree's box holds the caster
          0xC0);
    const std::vector<uint32_t> plain = Render();
    TEST_SetShadowCasterDraw(DrawCasterQuad);
    CMeshMapObject caster;
    caster.type = OBJECTTYPE_FindType("MeshMapObject");
    caster.position = FixedVector{0, 0, 60 * UNIT};
    caster.radius = 10 * UNIT;
    caster.height = 10 * UNIT;
    caster.CalcBoundingBox();
    caster.shadowIntensity = 0.5f;
    caster.shadowBox = Box{-80 * UNIT, -40 * UNIT, 20 * UNIT, 80 * UNIT, 40 * UNIT, 100 * UNIT};
    const float lightAt[3] = {0, 0, 20}, ahead[3] = {0, 0, 0};
    renderer->SetViewMatrix(&caster.shadowView, lightAt, ahead);
    caster.shadowLight[2] = 20;
    caster.shadowDirection[2] = -1; // toward the light
    caster.shadowFaces = {0};
    caster.shadowTagGroups = {0, 1};
    OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &caster);
    const std::vector<uint32_t> shadowed = Render();
    OCTREE_RemoveObject(&caster);
    TEST_SetShadowCasterDraw(nullptr);

    struct Probe {
        float x, y;
        bool dark;
    } probes[] = {{-50, 0, true}, {10, 0, true}, {60, 0, false}, {-50, 25, false}, {10, -25, false}};
    for (const Probe& p : probes) {
        const int before = Brightness(PixelAt(plain, p.x, p.y, 100));
        const int after = Brightness(PixelAt(shadowed, p.x, p.y, 100));
        if (p.dark)
            EXPECT_LT(after, before * 2 / 3) << p.x << " " << p.y;
        else
            EXPECT_NEAR(after, before, 6) << p.x << " " << p.y;
    }
}

} // namespace

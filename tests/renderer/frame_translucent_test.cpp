// The translucent items of a frame on a map of quads: panes blended back to
// front whatever their order, additive faces, laser beams, the cube views
// of the fog volumes' distances, and a fog volume that is thicker through
// its middle than near its rim, also seen from inside.
#include "core/cvars.h"
#include "game/play/laser_object.h"
#include "game/play/particles.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/texture.h"
#include "renderer/d3d_lights.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <cmath>
#include <cstring>

namespace {

using FrameTranslucent = SceneFixture;

TEST_F(FrameTranslucent, PanesBlendFarThenNearWhateverTheirOrder)
{
    // Blue wall far behind, red pane at depth 100 and green pane at depth 50, both the same size
    // and centred on the view axis, so the sampled point sees all three.
    const SceneQuad wall{-200, -200, 200, 200, 200, 0xFF0000FF};
    SceneQuad red{-40, -40, 40, 40, 100, 0xFFFF0000}, green{-40, -40, 40, 40, 50, 0xFF00FF00};
    red.alpha = green.alpha = 128;
    // Worked numbers for the expected colour: blue 0xFF under red at alpha 128 leaves red 0x80 and
    // blue 0x7F, then green at alpha 128 halves those to 0x40 and 0x3F and adds green 0x80, giving
    // 0xFF40803F.
    struct Case {
        const char* what;
        std::vector<SceneQuad> quads;
        uint32_t expected;
    } cases[] = {
        // Blue, then half red over it, then half green over that.
        {"far first in the list", {wall, red, green}, 0xFF40803F},
        {"near first in the list", {wall, green, red}, 0xFF40803F},
    };
    // A copy of the green pane keeps its depth 50 and alpha 128; only the blend changes. Adding
    // 0x80 of green onto 0x80 red and 0x7F blue gives 0xFF80807F.
    SceneQuad additive = green;
    additive.flags = FACE_ADDITIVE;
    // The green pane added at its alpha onto half red over blue.
    Case added{"near pane additive", {wall, red, additive}, 0xFF80807F};
    // Each case rebuilds the map from its own list, so the panes' order in the list is the only
    // difference between the first two.
    for (const Case& c : {cases[0], cases[1], added}) {
        Build(c.quads, 0xFF);
        const uint32_t pixel = PixelAt(Render(), 0, 0, 50);
        // The tolerance of 4 per channel absorbs rounding of the halved values.
        EXPECT_TRUE(SCENE_Near(pixel, c.expected, 4)) << c.what << " " << std::hex << pixel;
    }
}

TEST_F(FrameTranslucent, ALaserIsABeamAlongItsYawFacingTheEye)
{
    Build({{-200, -200, 200, 200, 150, 0xFF0000FF}}, 0xFF);
    CLaserObject laser;
    laser.type = OBJECTTYPE_FindType("LaserObject");
    // The origin is scaled by UNIT while the length is not; the expectations below place the beam
    // from x = -50 to x = 50 at depth 100.
    laser.origin = FixedVector{-50 * UNIT, 0, 100 * UNIT};
    laser.angles[0] = 0x40000000u; // along +x
    laser.length = 100;
    laser.thickness = 4 * UNIT;
    laser.colour = 0xFFFF0000u;
    const std::vector<uint32_t> pixels = Render();
    // Points 0 and 40 lie on the beam, 60 lies past its end, and 6 above the axis lies outside its
    // thickness of 4, so those two show the blue wall.
    EXPECT_EQ(PixelAt(pixels, 0, 0, 100), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 40, 0, 100), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 0, 6, 100), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, 60, 0, 100), 0xFF0000FFu);
    // The global switch is set back afterwards so its value does not carry into later tests.
    vid_renderlasers.SetValue(false);
    EXPECT_EQ(PixelAt(Render(), 0, 0, 100), 0xFF0000FFu);
    vid_renderlasers.SetValue(true);
}

TEST_F(FrameTranslucent, ParticlesAreQuadsFacingTheEyeBlendedOrAdded)
{
    Build({{-200, -200, 200, 200, 150, 0xFF0000FF}}, 0xFF);
    struct Case {
        const char* what;
        uint32_t colour, flags;
        uint32_t centre; // the pixel at the particle
    } cases[] = {
        {"blended opaque red", 0xFFFF0000u, 0, 0xFFFF0000u},
        {"half red blended", 0x80FF0000u, 0, 0xFF80007Fu},
        {"green added to the blue wall", 0xFF00FF00u, PARTICLE_FLAG_ADDITIVE, 0xFF00FFFFu},
        {"a weapon's particle waits for the weapon", 0xFFFF0000u, PARTICLE_FLAG_WEAPON, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        // A fresh particle per case; it is destroyed at the end of its iteration, before the next
        // case renders.
        CParticleObject particle;
        particle.type = OBJECTTYPE_FindType("ParticleObject");
        particle.state.position[2] = 100 * UNIT;
        particle.state.size = 20.0f;
        particle.state.colour = c.colour;
        particle.state.flags = c.flags;
        const std::vector<uint32_t> pixels = Render();
        EXPECT_TRUE(SCENE_Near(PixelAt(pixels, 0, 0, 100), c.centre, 3)) << c.what << " " << std::hex
                                                                         << PixelAt(pixels, 0, 0, 100);
        // Fifteen units to the side the wall still shows, so the particle's quad ends before that
        // point.
        EXPECT_EQ(PixelAt(pixels, 15, 0, 100), 0xFF0000FFu) << c.what;
    }
    CParticleObject particle;
    particle.type = OBJECTTYPE_FindType("ParticleObject");
    particle.state.position[2] = 100 * UNIT;
    particle.state.size = 20.0f;
    particle.state.colour = 0xFFFF0000u;
    vid_renderparticles.SetValue(false);
    EXPECT_EQ(PixelAt(Render(), 0, 0, 100), 0xFF0000FFu);
    vid_renderparticles.SetValue(true);
}

// The quadrant colours of the box round the origin: red tells the wall,
// green and blue the signs of the wall's two other axes.
uint32_t WallColour(int axis, int sign, int sideA, int sideB)
{
    // Each of the six walls gets its own red level: (axis x 2 + 0 for the positive side or 1 for
    // the negative side + 1) x 40. For example, axis 1 on its negative side gives (2 + 1 + 1) x 40
    // = 160, so 0xA0.
    const uint32_t wall = uint32_t(axis * 2 + (sign > 0 ? 0 : 1) + 1) * 40;
    return 0xFF000000u | wall << 16 | (sideA > 0 ? 0xFF00u : 0) | (sideB > 0 ? 0xFFu : 0);
}

// Laid out as position then diffuse colour, matching GFX_FVF_XYZ | GFX_FVF_DIFFUSE with a stride
// of sizeof(ColouredVertex).
struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};

// Every wall of the box at distance 100, in quadrants.
std::vector<ColouredVertex> BoxWalls()
{
    std::vector<ColouredVertex> vertices;
    // Three axes, two signs and four quadrants give 24 quads of 4 vertices. Each quad runs from
    // the wall's centre to one corner of its quadrant.
    for (int axis = 0; axis < 3; axis++)
        for (int sign : {1, -1})
            for (int a : {1, -1})
                for (int b : {1, -1}) {
                    // The other two axes are taken cyclically, in the same order the sampling loop
                    // below uses for its offsets.
                    const int axisA = (axis + 1) % 3, axisB = (axis + 2) % 3;
                    const float corners[4][2] = {{0, 0}, {100.0f * a, 0}, {100.0f * a, 100.0f * b}, {0, 100.0f * b}};
                    for (const auto& corner : corners) {
                        float p[3];
                        p[axis] = 100.0f * sign;
                        p[axisA] = corner[0];
                        p[axisB] = corner[1];
                        vertices.push_back({p[0], p[1], p[2], WallColour(axis, sign, a, b)});
                    }
                }
    return vertices;
}

// The cube texture is sampled along a constant direction, with no depth test and no blending, so
// every covered pixel receives that single texel unchanged.
const char* const SAMPLE_EFFECT = R"(
samplerCube cube = 0;
glsl { uniform vec4 direction; }
fragmentshader FS_Sample { out vec4 color; void main() { color = texture(cube, direction.xyz); } }
technique Sample { pass { FragmentShader = FS_Sample; ZEnable = false; AlphaBlendEnable = false; } }
)";

TEST_F(FrameTranslucent, EachFogCubeViewLooksAlongItsFacesAxisTheRightWayUp)
{
    GfxTexture* cube = GFX_CreateCubeTexture(64, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    ASSERT_NE(cube, nullptr);
    const std::vector<ColouredVertex> walls = BoxWalls();
    GfxMatrix projection, identity;
    // A 90 degree field of view at aspect 1 makes each view cover exactly one cube face.
    GFX_MatrixPerspectiveFovLH(&projection, float(M_PI) / 2.0f, 1.0f, 0.01f, 65536.0f);
    GFX_MatrixIdentity(&identity);
    const float origin[3] = {0, 0, 0};
    // With no depth buffer and no culling, every quad in front of the view lands regardless of its
    // winding.
    GFX_SetDepthStencilSurface(nullptr);
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    GFX_SetTexture(0, nullptr);
    // The vertex colour alone is written, with no texture.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    for (int i = 0; i < 6; i++) {
        // The face and the angles come from the renderer's own table, so the check below tests
        // that table.
        const FogCubeView& side = RENDERER_FogCubeView(i);
        GfxSurface* surface = GFX_GetCubeMapSurface(cube, side.face, 0);
        GFX_SetRenderTarget(0, surface);
        // Texels that no wall reaches stay black and would fail the comparison.
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        GfxMatrix view;
        renderer->SetViewMatrix(&view, origin, side.angles);
        GFX_SetTransform(GFX_TS_WORLD, &identity);
        GFX_SetTransform(GFX_TS_VIEW, &view);
        GFX_SetTransform(GFX_TS_PROJECTION, &projection);
        GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
        // Every four vertices form one fan of two triangles.
        for (size_t quad = 0; quad < walls.size(); quad += 4)
            GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, &walls[quad], sizeof(ColouredVertex));
        GFX_Release(surface);
    }
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);

    // Sampled along each axis, a little off it toward both sides of both of
    // the wall's other axes: the quadrant's colour.
    GfxEffect* effect = nullptr;
    char errors[1024] = "";
    ASSERT_EQ(GFX_CreateEffect(SAMPLE_EFFECT, uint32_t(strlen(SAMPLE_EFFECT)), nullptr, &effect, errors, sizeof(errors)),
              GFX_OK)
        << errors;
    ASSERT_TRUE(GFX_EffectSetTechnique(effect, "Sample"));
    RenderTarget target(4, 4);
    GFX_SetTexture(0, cube);
    // A pretransformed quad from -0.5 to 3.5 covers the 4x4 target exactly. Pixel index 5 (row 1,
    // column 1) is an interior pixel showing the sampled texel.
    const ScreenVertex quad[4] = {{3.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {-0.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {3.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
    for (int axis = 0; axis < 3; axis++)
        for (int sign : {1, -1})
            for (int a : {1, -1})
                for (int b : {1, -1}) {
                    // For example, axis 2, sign -1, a = 1, b = -1 gives the direction (0.4, -0.3,
                    // -1). That hits the -z wall's quadrant with red 240, green on and blue off:
                    // 0xFFF0FF00. A view that is turned or flipped would return another quadrant.
                    float direction[4] = {0, 0, 0, 0};
                    direction[axis] = float(sign);
                    direction[(axis + 1) % 3] = 0.4f * float(a);
                    direction[(axis + 2) % 3] = 0.3f * float(b);
                    GFX_EffectSetFloatArray(effect, "direction", direction, 4);
                    uint32_t passes = 0;
                    GFX_EffectBegin(effect, &passes, 0);
                    GFX_EffectBeginPass(effect, 0);
                    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
                    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
                    GFX_EffectEndPass(effect);
                    GFX_EffectEnd(effect);
                    EXPECT_EQ(target.Pixels()[5], WallColour(axis, sign, a, b))
                        << "axis " << axis << " sign " << sign << " off " << a << " " << b;
                }
    GFX_SetTexture(0, nullptr);
    GFX_Release(effect);
    GFX_Release(cube);
}

// A fog volume: a box of 100 units round the origin turned by 45 degrees,
// its faces looking out, before a dark wall.
std::vector<SceneQuad> FogBox()
{
    std::vector<SceneQuad> quads = {{-300, -300, 300, 300, 300, 0xFF202020}};
    // 0x40000000 is a quarter turn, so 0x20000000 is an eighth. The four side faces stand at odd
    // eighths of yaw, and the last two are pitched up and down a quarter turn.
    const uint32_t eighth = 0x20000000u;
    const uint32_t turns[6][2] = {{eighth, 0},          {eighth * 3, 0},          {eighth * 5, 0},
                                  {eighth * 7, 0},      {eighth, 0x40000000u},    {eighth, 0xC0000000u}};
    for (const auto& turn : turns) {
        // The 9th field is the tag that the fog calls in the test use.
        SceneQuad face{-50, -50, 50, 50, 50, 0xFFFFFFFF, 0, 0, 9};
        face.yaw = turn[0];
        face.pitch = turn[1];
        face.alpha = 128;
        face.away = true;
        quads.push_back(face);
    }
    return quads;
}

TEST_F(FrameTranslucent, AFogVolumeIsDenserThroughItsMiddleThanNearItsRim)
{
    Build(FogBox(), 0xFF);
    renderer->SetVolumetricFogColor(9, 255, 255, 255, 255);
    // A range of 141 is about 100 x sqrt 2, the box's full depth through its middle when it is
    // turned by 45 degrees.
    renderer->SetVolumetricFogRange(9, 0, 141);
    // The eye stands 200 units back, outside the box.
    view.cameraPosition[2] = -200 * UNIT;
    const std::vector<uint32_t> outside = Render();
    const int background = Brightness(PixelAt(outside, 0, 200, 300));
    const int middle = Brightness(PixelAt(outside, 0, 0, 0));
    // The side corners reach 50 x sqrt 2, about 70.7. At x = 64 the path through the box is about
    // 2 x (70.7 - 64) = 13.4 units of fog, against 141 through the middle.
    const int rim = Brightness(PixelAt(outside, 64, 0, 0));
    EXPECT_GT(middle, 720) << middle;
    EXPECT_GT(rim, background + 10) << rim;
    EXPECT_LT(rim, middle - 300) << rim << " " << middle;

    // From inside, the faces behind the eye's box are drawn from their back
    // sides over everything: 71 of the 141 units of fog ahead.
    view.cameraPosition[2] = 0;
    const int inside = Brightness(Pixel(Render(), width / 2, height / 2));
    EXPECT_GT(inside, 300) << inside;
    EXPECT_LT(inside, 600) << inside;
    // Drawing the back sides changes culling and the depth compare; both must be restored for the
    // rest of the frame.
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_CULLMODE), uint32_t(GFX_CULL_CCW));
    EXPECT_EQ(GFX_GetRenderState(GFX_RS_ZFUNC), uint32_t(GFX_CMP_LESSEQUAL));

    // Without the switch the box is only see-through faces.
    renderer->DisableVolumetricFog(9);
    // With the fog off, only the half-alpha white faces brighten the middle.
    view.cameraPosition[2] = -200 * UNIT;
    EXPECT_LT(Brightness(PixelAt(Render(), 0, 0, 0)), middle - 100);
}

} // namespace

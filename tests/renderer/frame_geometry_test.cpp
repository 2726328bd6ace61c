// The 3D frame's arithmetic without drawing: lightmap coordinates, the
// view frustum, decal strips and the damage tint.
#include "gfx/matrix.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RendererLightmapCoordinates, MapThePlaneIntoTheRectangleWithABorderTexel)
{
    // A 10 x 6 texel rectangle at left 0, bottom 0, top 6 of a 64 x 64
    // atlas, on a floor from (0, 0, 0) to (10, 0, 6).
    const float low[3] = {0, 0, 0}, high[3] = {10, 0, 6};
    const float up[3] = {0, 1, 0};
    const uint32_t rect[4] = {0, 6, 10, 0};
    struct Case {
        float x, z, u, v;
    } cases[] = {
        {0, 6, 1.0f / 64, 59.0f / 64}, // s 0, t 0
        {10, 0, 9.0f / 64, 63.0f / 64}, // s 1, t 1: z runs backwards along v
        {5, 3, 5.0f / 64, 61.0f / 64},
    };
    for (const Case& c : cases) {
        const float point[3] = {c.x, 0, c.z};
        float u, v;
        RENDERER_LightmapCoordinates(low, high, up, rect, 64, 64, point, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(v, c.v) << c.x << "," << c.z;
    }
}

TEST(RendererLightmapCoordinates, TiesChooseYThenZ)
{
    const float low[3] = {0, 0, 0}, high[3] = {8, 8, 8};
    const uint32_t rect[4] = {0, 10, 10, 0};
    const float point[3] = {8, 0, 4}; // x at its end, y at 0, z halfway
    struct Case {
        float normal[3];
        float u, v;
    } cases[] = {
        // |nx| = |ny| > |nz|: the Y plane (s from x, t from z reversed).
        {{0.7f, 0.7f, 0.1f}, 9.0f / 64, (64 + 1 - 10 + 8 * 0.5f) / 64},
        // |nx| = |nz| > |ny|: the Z plane (s from x, t from y reversed).
        {{0.7f, 0.1f, 0.7f}, 9.0f / 64, (64 + 1 - 10 + 8 * 1.0f) / 64},
        // x dominant: the X plane (s from z).
        {{1, 0, 0}, 5.0f / 64, (64 + 1 - 10 + 8 * 1.0f) / 64},
    };
    for (const Case& c : cases) {
        float u, v;
        RENDERER_LightmapCoordinates(low, high, c.normal, rect, 64, 64, point, u, v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

TEST(RendererLightmapCoordinates, ZeroExtentsAndAZeroAtlasGiveNumbers)
{
    // A floor of no depth, and an atlas of no size, never divide by zero.
    const float low[3] = {0, 0, 5}, high[3] = {10, 0, 5};
    const float up[3] = {0, 1, 0};
    const uint32_t rect[4] = {0, 6, 10, 0};
    const float point[3] = {10, 0, 5};
    float u, v;
    RENDERER_LightmapCoordinates(low, high, up, rect, 64, 64, point, u, v);
    EXPECT_FLOAT_EQ(u, 9.0f / 64);
    EXPECT_FLOAT_EQ(v, 59.0f / 64);
    RENDERER_LightmapCoordinates(low, high, up, rect, 0, 0, point, u, v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

// A camera at (x, y, z) looking along +z with the game's projection.
static void FrustumAt(float x, float y, float z, FrustumPlane planes[5])
{
    GfxMatrix view, projection, both;
    GFX_MatrixTranslation(&view, -x, -y, -z);
    GFX_MatrixPerspectiveFovLH(&projection, 2.0f * std::atan(0.75f), 4.0f / 3.0f, 1.0f, 65536.0f);
    GFX_MatrixMultiply(&both, &view, &projection);
    RENDERER_BuildFrustum(both, planes);
}

static Box UnitBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    auto fixed = [](float value) { return int32_t(std::lround(double(value) * 65536.0)); };
    return Box{fixed(x0), fixed(y0), fixed(z0), fixed(x1), fixed(y1), fixed(z1)};
}

TEST(RendererFrustum, BoxesAgainstTheViewVolume)
{
    struct Case {
        const char* what;
        float origin;
        Box box;
        bool inside;
    } cases[] = {
        {"ahead", 0, UnitBox(-1, -1, 10, 1, 1, 12), true},
        {"straddling the left plane", 0, UnitBox(-30, -1, 10, -5, 1, 12), true},
        {"left of the view", 0, UnitBox(-40, -1, 10, -20, 1, 12), false},
        {"behind the camera", 0, UnitBox(-1, -1, -12, 1, 1, -10), false},
        {"wholly behind the near plane", 0, UnitBox(-0.2f, -0.2f, 0.1f, 0.2f, 0.2f, 0.5f), false},
        {"far away (no far plane)", 0, UnitBox(-10, -10, 30000, 10, 10, 30010), true},
        // Far from the origin the planes' offsets pass 32 bits.
        {"ahead, far from the origin", 30000, UnitBox(29999, 29999, 30010, 30001, 30001, 30012), true},
        {"behind, far from the origin", 30000, UnitBox(29999, 29999, 29980, 30001, 30001, 29990), false},
        {"left, far from the origin", -30000, UnitBox(-30040, -30001, -29990, -30020, -29999, -29988), false},
    };
    for (const Case& c : cases) {
        FrustumPlane planes[5];
        FrustumAt(c.origin, c.origin, c.origin, planes);
        EXPECT_EQ(RENDERER_BoxInFrustum(planes, c.box), c.inside) << c.what;
    }
}

TEST(RendererFrustum, ABoxTouchingAPlaneFromOutsideIsOutside)
{
    // Four planes that pass everything and one, x >= 0, that counts.
    FrustumPlane planes[5] = {{0, 0, 0, 65536}, {0, 0, 0, 65536}, {0, 0, 0, 65536}, {0, 0, 0, 65536}, {65536, 0, 0, 0}};
    EXPECT_FALSE(RENDERER_BoxInFrustum(planes, Box{-65536, 0, 0, 0, 65536, 65536}));
    EXPECT_TRUE(RENDERER_BoxInFrustum(planes, Box{-65536, 0, 0, 1, 65536, 65536}));
}

static DecalPiece Piece(uint32_t count, float first)
{
    DecalPiece piece;
    for (uint32_t i = 0; i < count; i++)
        piece.vertices.push_back(MapRenderVertex{first + float(i), 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0});
    return piece;
}

TEST(RendererDecals, PiecesJoinIntoOneStrip)
{
    const DecalPiece four = Piece(4, 0), five = Piece(5, 10), empty = Piece(0, 0), two = Piece(2, 20);
    struct Case {
        std::vector<const DecalPiece*> pieces;
        std::vector<float> xs;
    } cases[] = {
        {{&four}, {0, 1, 2, 3}},
        // 4 + 2 + 5: the first piece, its last vertex again, the next's first.
        {{&four, &five}, {0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 14}},
        // Pieces without a triangle are left out, whatever their place.
        {{&empty, &four, &two, &five}, {0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 14}},
        {{&empty, &two}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<MapRenderVertex> strip = RENDERER_JoinDecalPieces(c.pieces);
        std::vector<float> xs;
        for (const MapRenderVertex& vertex : strip)
            xs.push_back(vertex.x);
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(RendererFinalPass, DamageTint)
{
    RenderView view;
    view.hasPlayer = true;
    struct Case {
        int32_t health, flash;
        uint32_t guard;
        float blend;
    } cases[] = {
        {100, 0, 0, 0.0f}, {100, 60, 0, 0.5f}, {100, 240, 0, 0.8f}, {100, 0, 3, 0.3f}, {100, 0, 20, 0.667f},
        // Low health pulses with the ticks: at tick 0 the sine is 0, so
        // the flash's own value stands.
        {20, 12, 0, 0.1f},
    };
    for (const Case& c : cases) {
        view.health = c.health;
        view.damageFlash = c.flash;
        view.blastGuard = c.guard;
        EXPECT_NEAR(RENDERER_DamageBlend(view, 0), c.blend, 1e-5f) << c.health << " " << c.flash << " " << c.guard;
    }
    // A quarter turn later (22.5 ticks of 90) the pulse is at its height.
    view.health = 20, view.damageFlash = 0, view.blastGuard = 0;
    EXPECT_GT(RENDERER_DamageBlend(view, 22), 0.49f);
}

TEST(RendererFaceTechniques, GradientDirectionsOutsideTheSixHaveNoTechnique)
{
    EXPECT_STREQ(RENDERER_GradientFogTechnique(1), "Face_GradientFog_PosX");
    EXPECT_STREQ(RENDERER_GradientFogTechnique(32), "Face_GradientFog_NegZ");
    for (int32_t direction : {0, 3, 64, -1})
        EXPECT_EQ(RENDERER_GradientFogTechnique(direction), nullptr) << direction;
}

} // namespace

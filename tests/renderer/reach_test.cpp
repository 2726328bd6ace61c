// Where drawing can reach. The sky portals and the shadow pass skip every
// face, pixel and texel outside these bounds, so a bound that misses a point
// would cut the sky or a shadow: each test throws many points at them and
// checks that none falls outside.
#include "gfx/mesh.h"
#include "gfx/skin_info.h"
#include "renderer/d3d_reach.h"
#include "game/world/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

namespace {

GfxMatrix LightViewProjection()
{
    // A light above the origin looking down, with the shadow pass's lens.
    const GfxVector3 eye{0, 300, 0}, at{0, 0, 0}, up{0, 0, 1};
    GfxMatrix view, projection, both;
    GFX_MatrixLookAtLH(&view, &eye, &at, &up);
    // A square 90-degree lens: view x is world x and view y is world z. A floor point sits 300
    // deep, so its clip x is world x / 300.
    GFX_MatrixPerspectiveFovLH(&projection, float(M_PI) / 2.0f, 1.0f, 0.01f, 65536.0f);
    return *GFX_MatrixMultiply(&both, &view, &projection);
}

// The result stays in clip space, undivided, so callers can test z and w before dividing.
GfxVector4 Project(const GfxVector3& point, const GfxMatrix& matrix)
{
    GfxVector4 clip;
    GFX_Vec3Transform(&clip, &point, &matrix);
    return clip;
}

GfxVector3 Transform(const GfxVector3& point, const GfxMatrix& matrix)
{
    GfxVector3 out;
    // TransformCoord divides by w, which stays 1 for the affine bone matrices used here.
    return *GFX_Vec3TransformCoord(&out, &point, &matrix);
}

TEST(Reach, ASkinnedCastersRectangleHoldsEveryBlendOfItsBones)
{
    // Three bones, each turned and moved its own way from the bind pose.
    constexpr uint32_t bones = 3;
    GfxMesh* mesh = nullptr;
    const GfxVertexElement position{0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0};
    ASSERT_EQ(GFX_CreateMesh(1, 3, 0, &position, 1, &mesh), GFX_OK);
    GfxSkinInfo* skin = new GfxSkinInfo(3, bones);
    GfxMatrix offsets[bones], follows[bones];
    const GfxMatrix* pointers[bones];
    for (uint32_t bone = 0; bone < bones; ++bone) {
        GfxMatrix turn, move;
        // Bone b's offset shifts the bind pose by -10b in x. Its follow matrix then turns it and
        // moves it to (10b-20, 60+5b, 15).
        GFX_MatrixTranslation(&offsets[bone], -float(bone) * 10.0f, 0, 0);
        GFX_MatrixRotationYawPitchRoll(&turn, 0.7f * float(bone), -0.5f + 0.4f * float(bone), 0.3f);
        GFX_MatrixTranslation(&move, float(bone) * 10.0f - 20.0f, 60.0f + 5.0f * float(bone), 15.0f);
        GFX_MatrixMultiply(&follows[bone], &turn, &move);
        pointers[bone] = &follows[bone];
    }
    MeshContainer container{};
    container.meshData.mesh = mesh;
    container.skinInfo = skin;
    container.boneOffsetMatrices = offsets;
    container.boneMatrixPointers = pointers;
    // The container's bounds are the bind-pose box. Vertices are sampled from this box, so the
    // rectangle must hold every skinned image of it.
    const float low[3] = {-12, 0, -6}, high[3] = {30, 40, 6};
    std::copy(low, low + 3, container.boundsMin);
    std::copy(high, high + 3, container.boundsMax);
    MeshFrame frame{};
    frame.meshContainer = &container;

    // Every blend of the bones that lies in front of the light's near plane
    // lands in the rectangle, also with one bone moved behind the light.
    const GfxMatrix light = LightViewProjection();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // On the second pass bone 1 sits at y=400, above the light at 300 and so behind it. Blends
    // leaning on it can cross the light plane.
    for (const float boneOneHeight : {0.0f, 400.0f}) {
        if (boneOneHeight != 0.0f)
            GFX_MatrixTranslation(&follows[1], 0, boneOneHeight, 0);
        ClipRect rect;
        ASSERT_TRUE(RENDERER_MeshClipRect(&frame, light, 0.0f, &rect));
        if (boneOneHeight == 0.0f) {
            // The rectangle is in light clip units spanning -1..1, so a width under 2 is less than
            // the whole map.
            EXPECT_LT(rect.high[0] - rect.low[0], 2.0f) << "the caster is a small part of the map";
        }
        int inFront = 0;
        for (int i = 0; i < 20000; ++i) {
            const GfxVector3 vertex{low[0] + (high[0] - low[0]) * unit(random),
                                    low[1] + (high[1] - low[1]) * unit(random),
                                    low[2] + (high[2] - low[2]) * unit(random)};
            float weights[bones], sum = 0;
            // Each weight is a product of two uniforms, and dividing by sum makes a convex blend
            // of the three bone positions.
            for (float& weight : weights)
                sum += weight = unit(random) * unit(random);
            GfxVector3 skinned{0, 0, 0};
            for (uint32_t bone = 0; bone < bones; ++bone) {
                GfxMatrix skinning;
                GFX_MatrixMultiply(&skinning, &offsets[bone], &follows[bone]);
                const GfxVector3 moved = Transform(vertex, skinning);
                skinned = {skinned.x + moved.x * weights[bone] / sum, skinned.y + moved.y * weights[bone] / sum,
                           skinned.z + moved.z * weights[bone] / sum};
            }
            const GfxVector4 clip = Project(skinned, light);
            // Points with clip z below zero lie before the near plane or behind the light. The
            // rectangle need not cover them.
            if (clip.z < 0.0f)
                continue;
            ++inFront;
            const float x = clip.x / clip.w, y = clip.y / clip.w;
            // The tolerance is 1e-5, scaled up by the coordinate's size once that exceeds 1.
            const float slack = 1e-5f * std::max(1.0f, std::max(std::fabs(x), std::fabs(y)));
            ASSERT_TRUE(x >= rect.low[0] - slack && x <= rect.high[0] + slack && y >= rect.low[1] - slack &&
                        y <= rect.high[1] + slack)
                << "vertex " << i << " lands at " << x << ", " << y << " with bone 1 at " << boneOneHeight;
        }
        // This keeps the check from passing with too few points tested.
        EXPECT_GT(inFront, 1000);
    }

    // A mesh wholly behind its light covers nothing; without a frame it is
    // not known what it covers.
    for (GfxMatrix& bone : follows)
        GFX_MatrixTranslation(&bone, 0, 400, 0);
    ClipRect none;
    EXPECT_TRUE(RENDERER_MeshClipRect(&frame, light, 0.0f, &none));
    // An empty result is still a success, reported as low greater than high. Its pixel rectangle
    // has no width.
    EXPECT_GT(none.low[0], none.high[0]);
    const GfxRect noPixels = RENDERER_ClipRectPixels(none, 1024, 1024, 1);
    EXPECT_TRUE(noPixels.right <= noPixels.left);
    // A null frame gives false.
    EXPECT_FALSE(RENDERER_MeshClipRect(nullptr, light, 0.0f, &none));
    skin->Release();
    mesh->Release();
}

TEST(Reach, WindowsAndTexelsHoldEveryPointWhereAFaceIsSeenAndMeetsTheCaster)
{
    const GfxMatrix light = LightViewProjection();
    // The eye a little above the floor, looking along it.
    const GfxVector3 eye{0, 100, -400}, at{0, 0, 0}, up{0, 1, 0};
    GfxMatrix view, projection, toEye;
    GFX_MatrixLookAtLH(&view, &eye, &at, &up);
    GFX_MatrixPerspectiveFovLH(&projection, 1.2f, 4.0f / 3.0f, 1.0f, 10000.0f);
    GFX_MatrixMultiply(&toEye, &view, &projection);
    const GfxViewport viewport{0, 0, 1024, 768, 0, 1};
    ClipRect caster;
    // The caster rectangle is in light clip units. On the floor it covers world x -90..60 and z
    // -30..120 (clip ±1 times 300).
    caster.low[0] = -0.3f, caster.low[1] = -0.1f, caster.high[0] = 0.2f, caster.high[1] = 0.4f;

    // A floor wider than the view.
    const GfxVector3 floor[4] = {{-800, 0, -800}, {-800, 0, 800}, {800, 0, 800}, {800, 0, -800}};
    GfxRect window{0, 0, 0, 0};
    ClipRect read;
    ASSERT_TRUE(RENDERER_ReceiverReach(floor, 4, light, toEye, caster, viewport, &window, &read));
    // The area is taken in 64 bits.
    EXPECT_LT(int64_t(window.right - window.left) * (window.bottom - window.top), 1024 * 768 / 4)
        << "the window is a small part of the screen";
    const GfxRect texels = RENDERER_ClipRectPixels(read, 1024, 1024, 1);
    GfxRect whole{0, 0, 0, 0};
    // This is the pixel window of the whole floor; every visible floor point must fall inside it.
    ASSERT_TRUE(RENDERER_PolygonWindow(floor, 4, toEye, viewport, &whole));

    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-800.0f, 800.0f);
    int met = 0;
    for (int i = 0; i < 200000; ++i) {
        const GfxVector3 point{across(random), 0, across(random)};
        const GfxVector4 fromLight = Project(point, light), seen = Project(point, toEye);
        const float x = fromLight.x / fromLight.w, y = fromLight.y / fromLight.w;
        const bool inCaster = fromLight.w > 0 && x >= caster.low[0] && x <= caster.high[0] && y >= caster.low[1] &&
                              y <= caster.high[1];
        // A point is visible when it is past the near plane and |x| and |y| are at most w.
        const bool inView = seen.z >= 0 && std::fabs(seen.x) <= seen.w && std::fabs(seen.y) <= seen.w;
        if (!inView)
            continue;
        // The pixel it is drawn at, and the texel the shadow pass fetches.
        const int px = int(std::floor((seen.x / seen.w * 0.5f + 0.5f) * 1024.0f));
        const int py = int(std::floor((0.5f - seen.y / seen.w * 0.5f) * 768.0f));
        ASSERT_TRUE(px >= whole.left && px < whole.right && py >= whole.top && py < whole.bottom)
            << "pixel " << px << ", " << py << " of the whole floor";
        if (!inCaster)
            continue;
        ++met;
        ASSERT_TRUE(px >= window.left && px < window.right && py >= window.top && py < window.bottom)
            << "pixel " << px << ", " << py;
        // Texels use the same mapping on a 1024-square shadow map, truncated toward zero.
        const int tx = int((0.5f + 0.5f * x) * 1024.0f), ty = int((0.5f - 0.5f * y) * 1024.0f);
        ASSERT_TRUE(tx >= texels.left && tx < texels.right && ty >= texels.top && ty < texels.bottom)
            << "texel " << tx << ", " << ty;
    }
    EXPECT_GT(met, 1000);

    // Off the caster's rectangle, or behind the eye, nothing is left.
    const GfxVector3 aside[4] = {{700, 0, -800}, {700, 0, 800}, {800, 0, 800}, {800, 0, -800}};
    // The under square spans clip ±0.067, inside the caster's rectangle.
    const GfxVector3 under[4] = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    const GfxVector3 away{0, 100, -800};
    GfxMatrix awayView, awayEye;
    // The away view looks from the same eye toward z=-800, so the square at the origin lies behind
    // it.
    GFX_MatrixLookAtLH(&awayView, &eye, &away, &up);
    GFX_MatrixMultiply(&awayEye, &awayView, &projection);
    // Under is reachable with the normal view, so its later failure comes from the away view
    // alone.
    ASSERT_TRUE(RENDERER_ReceiverReach(under, 4, light, toEye, caster, viewport, &window, &read));
    for (auto [polygon, seenBy] : {std::pair{aside, &toEye}, std::pair{under, &awayEye}}) {
        GfxRect unchanged{1, 2, 3, 4};
        ClipRect none;
        // On failure the window keeps its old values and the read rectangle comes back empty.
        EXPECT_FALSE(RENDERER_ReceiverReach(polygon, 4, light, *seenBy, caster, viewport, &unchanged, &none));
        EXPECT_EQ(unchanged.left, 1);
        EXPECT_GT(none.low[0], none.high[0]);
    }
}

} // namespace

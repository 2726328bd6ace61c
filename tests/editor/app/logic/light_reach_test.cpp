// Where a light of the lit 3D view can add anything: points thrown at the
// sphere of its radius, at the sides of each shadow cube face and at faces
// turned away from it land where the answers say they may.
#include "editor/renderer/d3d_renderer.h"
#include "editor/renderer/light_reach.h"
#include "gfx/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using editor::EditorRenderVertex;

namespace {

// A quad of corners around a centre, spanned by two edges, every corner
// with the normal of their cross product.
std::vector<EditorRenderVertex> Quad(const float centre[3], const float a[3], const float b[3])
{
    // The cross product a×b is the face normal; for a=(10,0,0) and b=(0,10,0) it is (0,0,100),
    // which the division below scales to (0,0,1).
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    std::vector<EditorRenderVertex> fan;
    // The corners go round the quad in fan order, centre−a−b, centre+a−b, centre+a+b, centre−a+b,
    // so the quad is twice each edge across.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs) {
        // Zero-initialised, so members this helper does not set start at zero.
        EditorRenderVertex v{};
        v.x = centre[0] + s[0] * a[0] + s[1] * b[0];
        v.y = centre[1] + s[0] * a[1] + s[1] * b[1];
        v.z = centre[2] + s[0] * a[2] + s[1] * b[2];
        v.nx = n[0] / length;
        v.ny = n[1] / length;
        v.nz = n[2] / length;
        fan.push_back(v);
    }
    return fan;
}

// A point of the quad at the weights (0..1) along its two edges.
std::array<float, 3> Inside(const std::vector<EditorRenderVertex>& fan, float s, float t)
{
    std::array<float, 3> p{};
    // Bilinear weights over the corners in Quad's order: s runs from corner 0 toward corner 1 and
    // t from corner 1 toward corner 2. At s=t=0.5 each weight is 0.25 and the point is the centre;
    // at s=1, t=0 only corner 1 counts.
    const float w[4] = {(1 - s) * (1 - t), s * (1 - t), s * t, (1 - s) * t};
    for (int i = 0; i < 4; ++i) {
        p[0] += w[i] * fan[size_t(i)].x;
        p[1] += w[i] * fan[size_t(i)].y;
        p[2] += w[i] * fan[size_t(i)].z;
    }
    return p;
}

float Uniform(std::mt19937& random, float low, float high)
{
    // Draws from [low, high) on the shared generator, so a fixed seed gives every run the same
    // sequence.
    return std::uniform_real_distribution<float>(low, high)(random);
}

} // namespace

TEST(QuarnEdLightReach, EveryPointWithinTheRadiusProjectsIntoTheRect)
{
    // The 3D view's projection, eyes and lights around them.
    GfxMatrix projection;
    // With this field of view, the tangent of half the vertical angle is 0.625. The aspect is 1.6,
    // the near plane 1 and the far plane 65536.
    GFX_MatrixPerspectiveFovLH(&projection, 2.0f * std::atan(0.625f), 1.6f, 1.0f, 65536.0f);
    // A fixed seed, so a failing trial number names the same eye, light and radius on every run.
    std::mt19937 random(7);
    int clipped = 0, small = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const float eye[3] = {Uniform(random, -500, 500), Uniform(random, -100, 300), Uniform(random, -500, 500)};
        const float angles[2] = {Uniform(random, 0, 360), Uniform(random, -60, 60)};
        GfxMatrix view, viewProjection;
        editor::CD3DRenderer::BuildViewMatrix(&view, eye, angles);
        GFX_MatrixMultiply(&viewProjection, &view, &projection);
        const float light[3] = {eye[0] + Uniform(random, -1500, 1500), eye[1] + Uniform(random, -300, 300),
                                eye[2] + Uniform(random, -1500, 1500)};
        const float radius = Uniform(random, 1, 600);
        const uint32_t width = 1280, height = 720;
        GfxRect rect{};
        // A false answer means the sphere may cover any pixel, as the sphere around the eye at the
        // end shows, so there is no rect to check.
        if (!GFX_SphereScreenRect(viewProjection, light, radius, GfxViewport{0, 0, width, height, 0.0f, 1.0f}, &rect))
            continue;
        ++clipped;
        // Counts rects under half of the 1280×720 picture (460800 pixels), so that the checks
        // below prove the rect narrows the area.
        if ((rect.right - rect.left) * (rect.bottom - rect.top) < int(width * height) / 2)
            ++small;
        for (int i = 0; i < 200; ++i) {
            // A point within the sphere, its surface included.
            float d[3] = {Uniform(random, -1, 1), Uniform(random, -1, 1), Uniform(random, -1, 1)};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Odd i puts the point on the surface and even i anywhere from the centre out. The max
            // keeps a near-zero direction from dividing by zero.
            const float at = (i % 2 ? 1.0f : Uniform(random, 0, 1)) * radius / std::max(length, 1e-6f);
            const GfxVector4 point{light[0] + d[0] * at, light[1] + d[1] * at, light[2] + d[2] * at, 1.0f};
            GfxVector4 clip;
            GFX_Vec4Transform(&clip, &point, &viewProjection);
            // Every point of a sphere that was given a rect must lie in front of the eye;
            // otherwise the divide by w below would mirror it.
            ASSERT_GT(clip.w, 0.0f);
            // Normalised coordinates to pixels: x of −1 maps to 0 and +1 to the width, and y is
            // flipped so +1 maps to the top row. For example, clip.x/w = 0.5 gives (0.25+0.5)·1280
            // = 960.
            const float x = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
            const float y = (0.5f - clip.y / clip.w * 0.5f) * float(height);
            // Pixels whose centres it can cover lie inside the rect.
            if (x < 0 || y < 0 || x > float(width) || y > float(height))
                continue;
            // The bounds are inclusive, so a point exactly on a rect edge passes.
            EXPECT_GE(x, float(rect.left)) << trial;
            EXPECT_LE(x, float(rect.right)) << trial;
            EXPECT_GE(y, float(rect.top)) << trial;
            EXPECT_LE(y, float(rect.bottom)) << trial;
        }
    }
    // Most lights ahead are clipped to part of the picture.
    EXPECT_GT(clipped, 100);
    // Without this, a rect that always spanned the whole viewport would pass every check above.
    EXPECT_GT(small, 50);

    // A sphere reaching behind the eye may show anywhere.
    GfxMatrix view, viewProjection;
    // The eye at the origin looking straight ahead; a sphere of radius 10 around a point 5 ahead
    // holds the eye, so no screen rect can bound it.
    const float eye[3] = {0, 0, 0}, angles[2] = {0, 0}, around[3] = {0, 0, 5};
    editor::CD3DRenderer::BuildViewMatrix(&view, eye, angles);
    GFX_MatrixMultiply(&viewProjection, &view, &projection);
    GfxRect rect{};
    EXPECT_FALSE(GFX_SphereScreenRect(viewProjection, around, 10.0f, GfxViewport{0, 0, 1280, 720, 0.0f, 1.0f}, &rect));
}

TEST(QuarnEdLightReach, AFaceLeftOutOfACubeFaceHasNoPointInItsFrustum)
{
    std::mt19937 random(11);
    int culled = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const float light[3] = {Uniform(random, -100, 100), Uniform(random, -100, 100), Uniform(random, -100, 100)};
        const float centre[3] = {light[0] + Uniform(random, -400, 400), light[1] + Uniform(random, -400, 400),
                                 light[2] + Uniform(random, -400, 400)};
        const float a[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const float b[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const std::vector<EditorRenderVertex> fan = Quad(centre, a, b);
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                // A true answer may be conservative, so only a false answer, which promises that
                // no point shows, is checked.
                if (editor::LIGHTREACH_FanMayShowInCubeFace(fan.data(), 4, light, axis, sign))
                    continue;
                ++culled;
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 8; ++j) {
                        const std::array<float, 3> p = Inside(fan, float(i) / 8, float(j) / 8);
                        // A point lies in a cube face's 90-degree pyramid when its distance along
                        // the face's direction is positive and the other two offsets are no
                        // larger. For axis 2, sign +1 and offset (3, −4, 5): along is 5 and |3|,
                        // |−4| ≤ 5, so it is inside.
                        const float along = sign * (p[size_t(axis)] - light[axis]);
                        const float x = p[size_t((axis + 1) % 3)] - light[(axis + 1) % 3];
                        const float y = p[size_t((axis + 2) % 3)] - light[(axis + 2) % 3];
                        EXPECT_FALSE(along > 0 && std::fabs(x) <= along && std::fabs(y) <= along)
                            << trial << " axis " << axis << " sign " << sign;
                    }
            }
    }
    // 3000 trials of six faces each make 18000 answers; more than 3000 of them must cull, so the
    // check above cannot pass vacuously.
    EXPECT_GT(culled, 3000);

    // A face straddling a cube face's axis shows in it, and in the face
    // behind the light in none but the one it lies across.
    const float light[3] = {0, 0, 0}, centre[3] = {0, 0, 50}, a[3] = {10, 0, 0}, b[3] = {0, 10, 0};
    const std::vector<EditorRenderVertex> fan = Quad(centre, a, b);
    // The quad spans x and y in [−10, 10] at z = 50. Toward +z, along is 50 and both offsets are
    // at most 10, so it is inside. Toward −z, along is −50. Toward +x, along is at most 10 while
    // |z| is 50.
    EXPECT_TRUE(editor::LIGHTREACH_FanMayShowInCubeFace(fan.data(), 4, light, 2, 1.0f));
    EXPECT_FALSE(editor::LIGHTREACH_FanMayShowInCubeFace(fan.data(), 4, light, 2, -1.0f));
    EXPECT_FALSE(editor::LIGHTREACH_FanMayShowInCubeFace(fan.data(), 4, light, 0, 1.0f));
}

TEST(QuarnEdLightReach, AFaceTheLightIsBehindFacesAwayEverywhere)
{
    std::mt19937 random(5);
    int behind = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const float light[3] = {Uniform(random, -300, 300), Uniform(random, -300, 300), Uniform(random, -300, 300)};
        const float centre[3] = {Uniform(random, -300, 300), Uniform(random, -300, 300), Uniform(random, -300, 300)};
        const float a[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const float b[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const std::vector<EditorRenderVertex> fan = Quad(centre, a, b);
        // Only a true answer is checked, since it claims the light adds nothing anywhere on the
        // face.
        if (!editor::LIGHTREACH_IsBehindFan(fan.data(), 4, light))
            continue;
        ++behind;
        // The shader's facing at points of the face is none.
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const std::array<float, 3> p = Inside(fan, float(i) / 8, float(j) / 8);
                const float to[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
                const float distance = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
                // The shader's facing: the normal dotted with the unit direction to the light,
                // clamped at zero, so a point behind the face gives exactly 0.
                const float facing = std::max(
                    (fan[0].nx * to[0] + fan[0].ny * to[1] + fan[0].nz * to[2]) / std::max(distance, 0.0001f), 0.0f);
                EXPECT_EQ(facing, 0.0f) << trial;
            }
    }
    // Guards against IsBehindFan answering false almost always.
    EXPECT_GT(behind, 1000);

    // In front of the face, or in its plane, the light may reach it.
    const float centre[3] = {0, 0, 0}, a[3] = {10, 0, 0}, b[3] = {0, 10, 0};
    const std::vector<EditorRenderVertex> fan = Quad(centre, a, b); // normal +z
    const struct {
        float light[3];
        bool behind;
    } cases[] = {{{0, 0, -5}, true}, {{0, 0, 5}, false}, {{30, 0, 0}, false}, {{3, 4, -0.001f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(editor::LIGHTREACH_IsBehindFan(fan.data(), 4, c.light), c.behind) << c.light[2];
    // Corners of differing normals are no plane to judge by.
    std::vector<EditorRenderVertex> bent = fan;
    // Once one corner's normal differs from the others, the light straight beneath must no longer
    // be judged behind.
    bent[2].nx = 0.1f;
    const float beneath[3] = {0, 0, -5};
    EXPECT_FALSE(editor::LIGHTREACH_IsBehindFan(bent.data(), 4, beneath));
}

TEST(QuarnEdLightReach, AFaceOffThePictureHasNoPointInIt)
{
    GfxMatrix projection, view, viewProjection;
    GFX_MatrixPerspectiveFovLH(&projection, 2.0f * std::atan(0.625f), 1.6f, 1.0f, 65536.0f);
    const float eye[3] = {10, 20, 30}, angles[2] = {40, 10};
    editor::CD3DRenderer::BuildViewMatrix(&view, eye, angles);
    GFX_MatrixMultiply(&viewProjection, &view, &projection);
    std::mt19937 random(3);
    int off = 0, on = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const float centre[3] = {eye[0] + Uniform(random, -800, 800), eye[1] + Uniform(random, -800, 800),
                                 eye[2] + Uniform(random, -800, 800)};
        const float a[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const float b[3] = {Uniform(random, -200, 200), Uniform(random, -200, 200), Uniform(random, -200, 200)};
        const std::vector<EditorRenderVertex> fan = Quad(centre, a, b);
        // A false answer may mean the face is partly visible, so it is only counted, to show that
        // both answers occur.
        if (!editor::LIGHTREACH_FanOffPicture(viewProjection, fan.data(), 4)) {
            ++on;
            continue;
        }
        ++off;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const std::array<float, 3> p = Inside(fan, float(i) / 8, float(j) / 8);
                const GfxVector4 point{p[0], p[1], p[2], 1.0f};
                GfxVector4 clip;
                GFX_Vec4Transform(&clip, &point, &viewProjection);
                // Only x and y are held to the clip volume (|x| and |y| at most w, with w
                // positive); depth is not checked.
                EXPECT_FALSE(clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w) << trial;
            }
    }
    EXPECT_GT(off, 1000);
    // Guards against FanOffPicture answering true almost always.
    EXPECT_GT(on, 200);
}

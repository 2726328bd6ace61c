// Occlusion across frames: a leaf hidden behind a wall is found hidden by
// its query and skipped by the next frames, and drawn again in the frame
// whose query sees it; 32 pixels count as seen, 31 do not.
#include "core/cvars.h"
#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/mesh_test_records.h"
#include "tests/renderer/scene_fixture.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <algorithm>

namespace {

using FrameOcclusion = SceneFixture;

Box UnitBox(int x0, int y0, int z0, int x1, int y1, int z1)
{
    return Box{x0 * 65536, y0 * 65536, z0 * 65536, x1 * 65536, y1 * 65536, z1 * 65536};
}

bool Drawn(const std::vector<FaceDrawRecord>& log, uint32_t face)
{
    return std::any_of(log.begin(), log.end(), [face](const FaceDrawRecord& r) { return r.face == face; });
}

TEST_F(FrameOcclusion, ALeafBehindAWallIsSkippedUntilItsQuerySeesIt)
{
    vid_occlusiontest.SetValue(true);
    Build({{-100, -100, 100, 100, 100, 0xFF808080}, {-20, -20, 20, 20, 300, 0xFF00FF00}}, 0xFF);
    const std::vector<OctreeNode*> leaves =
        SplitOctree({UnitBox(-110, -110, 90, 110, 110, 110), UnitBox(-30, -30, 290, 30, 30, 310)});
    OctreeNode* hidden = leaves[1];
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);

    // Drawn, then found hidden (the first frames may pass the wait's limit
    // while the software rasteriser builds its shaders: then the leaf
    // counts as seen).
    for (int frame = 0; frame < 10 && hidden->occlusionState != 2; frame++) {
        Render();
        EXPECT_TRUE(Drawn(log, 1));
    }
    ASSERT_EQ(hidden->occlusionState, 2u);
    log.clear();
    Render(); // skipped, asked again
    EXPECT_FALSE(Drawn(log, 1));
    EXPECT_EQ(renderer->GetCounters().queriesIssued, 2u);
    EXPECT_EQ(hidden->occlusionState, 2u);

    MAP_GetFace(0)->flags |= FACE_NOT_RENDERED; // the wall goes
    log.clear();
    const std::vector<uint32_t> pixels = Render();
    EXPECT_TRUE(Drawn(log, 1));
    EXPECT_EQ(renderer->GetCounters().lateNodes, 1u);
    EXPECT_EQ(hidden->occlusionState, 1u);
    EXPECT_EQ(PixelAt(pixels, 0, 0, 300), 0xFF00FF00u);
}

TEST_F(FrameOcclusion, ThirtyTwoPixelsAreSeenAndThirtyOneAreNot)
{
    vid_occlusiontest.SetValue(true);
    struct Case {
        uint32_t pixels;
        bool hidden;
    } cases[] = {{31, true}, {32, false}};
    for (const Case& c : cases) {
        Build({{-20, -20, 20, 20, 300, 0xFF00FF00}}, 0xFF);
        OctreeNode* leaf = SplitOctree({UnitBox(-30, -30, 290, 30, 30, 310)})[0];
        // The leaf's proxy: a row of exactly that many pixels at depth 200,
        // in front of everything; its other sides have no area.
        const float z = 200.0f, f = 1.0f / 0.75f, aspect = float(width) / float(height);
        auto worldX = [&](float sx) { return (2.0f * sx / float(width) - 1.0f) * z * aspect / f; };
        auto worldY = [&](float sy) { return (1.0f - 2.0f * sy / float(height)) * z / f; };
        const float x0 = worldX(100.0f), x1 = worldX(100.0f + float(c.pixels));
        const float top = worldY(50.0f), bottom = worldY(51.0f);
        MapRenderVertex* box = static_cast<MapRenderVertex*>(GFX_LockVertexBuffer(leaf->boxVertexBuffer, 0, 0, 0));
        const float corners[4][2] = {{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}};
        for (int v = 0; v < 24; v++) {
            const int k = v < 4 ? v : 0;
            box[v] = MapRenderVertex{corners[k][0], corners[k][1], z, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0};
        }
        GFX_UnlockVertexBuffer(leaf->boxVertexBuffer);
        // A frame whose wait passes its limit counts the leaf as seen: the
        // answer settles within a few frames.
        for (int frame = 0; frame < 10 && leaf->occlusionState != 2; frame++)
            Render();
        EXPECT_EQ(leaf->occlusionState == 2, c.hidden) << c.pixels;
    }
}

TEST_F(FrameOcclusion, WithoutOcclusionTestsNothingIsAsked)
{
    Build({{-100, -100, 100, 100, 100, 0xFF808080}, {-20, -20, 20, 20, 300, 0xFF00FF00}}, 0xFF);
    SplitOctree({UnitBox(-110, -110, 90, 110, 110, 110), UnitBox(-30, -30, 290, 30, 30, 310)});
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    for (int frame = 0; frame < 2; frame++) {
        log.clear();
        Render();
        EXPECT_TRUE(Drawn(log, 1));
        EXPECT_EQ(renderer->GetCounters().queriesIssued, 0u);
    }
}

TEST_F(FrameOcclusion, ALeafTouchingTheBoxRoundTheCameraIsNeverHidden)
{
    vid_occlusiontest.SetValue(true);
    // A leaf just ahead of the camera, within 32 units, behind a wall.
    Build({{-5, -5, 5, 5, 2, 0xFF808080}, {-2, -2, 2, 2, 20, 0xFF00FF00}}, 0xFF);
    const std::vector<OctreeNode*> leaves =
        SplitOctree({UnitBox(-6, -6, 1, 6, 6, 3), UnitBox(-3, -3, 19, 3, 3, 21)});
    for (int frame = 0; frame < 2; frame++)
        Render();
    EXPECT_NE(leaves[1]->occlusionState, 2u);
}

TEST_F(FrameOcclusion, AMeshObjectsQueryDrawsTheBoundingMeshOverItsBox)
{
    // A green wall far behind; the object ahead, 20 units wide, deep and
    // tall (a box from -10 to 10 about the view axis, 90 to 110 away); a
    // wall behind the camera, so that the map's box holds the object.
    vid_occlusiontest.SetValue(true);
    Build({{-200, -200, 200, 200, 400, 0xFF00FF00}, {-200, -200, 200, 200, -150, 0xFF00FF00}}, 0xFF);
    TestMeshRecord bounding;
    bounding.Load(TEST_ReadFile(std::string(QUARN_TEST_BUILD_DIR) + "/generated/meshes/meshes/bounding.x"));
    const uint32_t boundingFaces = TEST_Containers(bounding.record.frameRoot).at(0)->meshData.mesh->GetNumFaces();
    CMeshMapObject mesh;
    mesh.type = OBJECTTYPE_FindType("MeshMapObject");
    mesh.position = FixedVector{0, -10 * 65536, 100 * 65536};
    mesh.radius = 10 * 65536;
    mesh.height = 20 * 65536;
    mesh.CalcBoundingBox();
    renderer->CreateMeshObjectQueries(&mesh);
    OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &mesh);

    // With colour writes off the proxy leaves the picture alone.
    renderer->SetBoundingMesh(&bounding.record);
    vid_renderboundingboxes.SetValue(false);
    const std::vector<uint32_t> plain = Render();
    EXPECT_EQ(renderer->GetCounters().queriesIssued, 2u); // the leaf and the body
    EXPECT_EQ(renderer->GetCounters().primitives, boundingFaces);
    EXPECT_EQ(PixelAt(plain, 0, 0, 90), 0xFF00FF00u);

    // Shown: the proxy covers the object's box and nothing beside it, drawn
    // from the bounding mesh, or from a box of its shape before a map load
    // has set the bounding mesh.
    struct Case {
        const char* what;
        const MeshRecord* bounding;
        uint32_t primitives;
    } cases[] = {{"bounding mesh", &bounding.record, boundingFaces}, {"no bounding mesh yet", nullptr, 0}};
    vid_renderboundingboxes.SetValue(true);
    for (const Case& c : cases) {
        renderer->SetBoundingMesh(c.bounding);
        const std::vector<uint32_t> pixels = Render();
        EXPECT_EQ(renderer->GetCounters().queriesIssued, 2u) << c.what;
        EXPECT_EQ(renderer->GetCounters().primitives, c.primitives) << c.what;
        struct Point {
            float x, y;
            bool covered;
        } points[] = {{0, 0, true}, {8, 8, true}, {-8, -8, true}, {14, 0, false}, {0, 14, false}, {-14, -14, false}};
        for (const Point& p : points)
            EXPECT_EQ(PixelAt(pixels, p.x, p.y, 90) != PixelAt(plain, p.x, p.y, 90), p.covered)
                << c.what << " at " << p.x << ", " << p.y;
    }
    renderer->SetBoundingMesh(nullptr);
    vid_renderboundingboxes.SetValue(false);
    OCTREE_RemoveObject(&mesh);
}

} // namespace

// Coronas on a map of quads: a sprite as wide as a one-unit square at its
// place, drawn over everything while it has alpha; the occlusion query sets
// its visible flag (off the screen without asking), and past the frame's
// limit of waits a corona keeps its flag and waits for the next frame.
#include "core/cvars.h"
#include "game/play/corona_object.h"
#include "game/play/mesh_map_object.h"
#include "gfx/device.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <cstdlib>

namespace {

using FrameCoronas = SceneFixture;


// A wall behind the camera (turned away, never drawn) and one far ahead, so
// that the render octree's box holds every place in between.
const SceneQuad BEHIND{-300, -300, 300, 300, -100, 0xFF000000};
const SceneQuad FAR{-300, -300, 300, 300, 300, 0xFF202020};

// A white corona of the map, in the render octree's root.
struct PlacedCorona {
    CCoronaObject corona;
    PlacedCorona(float x, float y, float z, uint32_t colour)
    {
        corona.type = OBJECTTYPE_FindType("CoronaObject");
        corona.Initialize();
        corona.position = FixedVector{int32_t(x * UNIT), int32_t(y * UNIT), int32_t(z * UNIT)};
        corona.colour = colour;
        corona.alpha = corona.targetAlpha = int32_t(colour >> 24);
        corona.CalcBoundingBox();
        OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &corona);
    }
    ~PlacedCorona() { OCTREE_RemoveObject(&corona); }
};

bool White(uint32_t pixel)
{
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

// The white pixels of the row through the middle of the screen.
int WhiteWidth(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    int count = 0;
    for (uint32_t x = 0; x < width; x++)
        count += White(pixels[size_t(height / 2) * width + x]);
    return count;
}

TEST_F(FrameCoronas, ACoronaTwiceAsFarIsHalfAsWide)
{
    Build({FAR, BEHIND}, 0xFF);
    int widths[2];
    for (int i = 0; i < 2; i++) {
        PlacedCorona placed(0, 0, 50.0f * float(i + 1), 0xFFFFFFFFu);
        widths[i] = WhiteWidth(Render(), width, height);
        EXPECT_EQ(placed.corona.visible, 1) << i;
    }
    // Viewport height over distance: 768 / 50 pixels.
    EXPECT_NEAR(widths[0], double(height) / 50.0, 1.5);
    EXPECT_NEAR(widths[0], 2 * widths[1], 2.0) << widths[0] << " " << widths[1];
    // Near the eye the size stops at the point-size maximum, 64 pixels.
    PlacedCorona near(0, 0, 5, 0xFFFFFFFFu);
    EXPECT_NEAR(WhiteWidth(Render(), width, height), 64, 2);
}

TEST_F(FrameCoronas, AHiddenCoronaIsStillDrawnUntilItsTicksFadeItOut)
{
    Build({{-300, -300, 300, 300, 40, 0xFF808080}, FAR, BEHIND}, 0xFF);
    PlacedCorona placed(0, 0, 100, 0xFFFFFFFFu);
    placed.corona.visible = 1;
    EXPECT_TRUE(White(Pixel(Render(), width / 2, height / 2)));
    EXPECT_EQ(placed.corona.visible, 0);
    for (int tick = 0; tick < 8; tick++)
        placed.corona.Fade();
    EXPECT_EQ(placed.corona.colour >> 24, 0u);
    EXPECT_EQ(Pixel(Render(), width / 2, height / 2), 0xFF808080u);
}

TEST_F(FrameCoronas, OffTheScreenAndWithoutAlphaCoronasAreNotAskedOrNotDrawn)
{
    Build({FAR, BEHIND}, 0xFF);
    {
        PlacedCorona placed(250, 0, 50, 0xFFFFFFFFu);
        placed.corona.visible = 1;
        Render();
        EXPECT_EQ(placed.corona.visible, 0);
        EXPECT_EQ(renderer->GetCounters().queryPolls, 0u);
    }
    {
        PlacedCorona placed(0, 0, 50, 0x00FFFFFFu);
        const std::vector<uint32_t> pixels = Render();
        EXPECT_EQ(placed.corona.visible, 1);
        EXPECT_EQ(WhiteWidth(pixels, width, height), 0);
    }
}

// A see-through mesh object whose drawing, in the translucent pass, leaves
// the corona's query unanswerable and the frame's waits at their limit.
class CWaitingMesh : public CMeshMapObject {
public:
    void Render() override
    {
        GFX_IssueQuery(query, GFX_ISSUE_BEGIN);
        TEST_Renderer()->GetCounters().queryPolls = 50000;
    }
    GfxQuery* query = nullptr;
};

TEST_F(FrameCoronas, PastTheFramesLimitOfWaitsACoronaKeepsItsFlagAndIsNotDrawn)
{
    renderer->SetQueryPollLimit(RENDERER_QUERY_POLL_LIMIT);
    // Behind a wall: asked in time, it would be found hidden and still drawn.
    Build({{-300, -300, 300, 300, 40, 0xFF808080}, FAR, BEHIND}, 0xFF);
    PlacedCorona placed(0, 0, 100, 0xFFFFFFFFu);
    placed.corona.visible = 1;
    CWaitingMesh mesh;
    mesh.type = OBJECTTYPE_FindType("MeshMapObject");
    mesh.position = FixedVector{0, 0, 20 * UNIT};
    mesh.radius = 2 * UNIT;
    mesh.height = 2 * UNIT;
    mesh.alpha = 128;
    mesh.CalcBoundingBox();
    mesh.query = placed.corona.query;
    OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), &mesh);
    const std::vector<uint32_t> pixels = Render();
    GFX_IssueQuery(placed.corona.query, GFX_ISSUE_END);
    OCTREE_RemoveObject(&mesh);
    EXPECT_EQ(placed.corona.visible, 1);
    EXPECT_EQ(Pixel(pixels, width / 2, height / 2), 0xFF808080u);
    EXPECT_GT(renderer->GetCounters().queryPolls, 50000u);
}

} // namespace

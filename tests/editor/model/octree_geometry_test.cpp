// The editor octree's split rule and depth limit, and the face geometry
// helpers the octree and texture mapping rely on.
#include "mapfile/map_stream.h"
#include "editor/model/octree.h"
#include "editor/model/texture_catalogue.h"
#include "tests/editor/model/model_fixture.h"

#include <cmath>
#include <cstdio>

namespace {

class Octree : public ModelTest {
protected:
    void Build()
    {
        testing::internal::CaptureStdout();
        OCTREE_Construct();
        m_output = testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        OCTREE_Free();
        ModelTest::TearDown();
    }
    std::string m_output;
};

TEST_F(Octree, SixtyFourFacesSplitTheRootSixtyThreeDoNot)
{
    for (int i = 0; i < 63; ++i)
        AddFloor((i % 8) * 64, (i / 8) * 64);
    Build();
    EXPECT_NE(m_output.find("Building octree...\nOctree constructed in 0."), std::string::npos) << m_output;
    ASSERT_NE(OCTREE_GetRoot(), nullptr);
    EXPECT_TRUE(OCTREE_GetRoot()->children.empty());
    EXPECT_EQ(OCTREE_GetRoot()->faces.size(), 63u);

    AddFloor(7 * 64, 7 * 64);
    Build();
    EXPECT_EQ(OCTREE_GetRoot()->children.size(), 8u);
    EXPECT_TRUE(OCTREE_GetRoot()->faces.empty());
    // A flat floor: both halves of the zero-height box hold its faces.
    EXPECT_FALSE(OCTREE_GetRoot()->children[0].faces.empty());
    EXPECT_EQ(OCTREE_GetRoot()->children[0].faces, OCTREE_GetRoot()->children[2].faces);
}

TEST_F(Octree, TaggedFacesStayOut)
{
    for (int i = 0; i < 3; ++i)
        MAP_GetFace(AddFloor(i * 64, 0))->props.tag = 5;
    Build();
    const OctreeNode* root = OCTREE_GetRoot();
    EXPECT_TRUE(root->faces.empty());
    EXPECT_EQ(root->box[0], INT32_MAX);
    EXPECT_EQ(root->box[3], INT32_MIN);
}

TEST_F(Octree, FacesThatCannotBeSeparatedEndTheSplit)
{
    // 100 faces on one point: the box cannot be halved.
    for (int i = 0; i < 100; ++i)
        AddFace({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}});
    Build();
    EXPECT_TRUE(OCTREE_GetRoot()->children.empty());
    EXPECT_EQ(OCTREE_GetRoot()->faces.size(), 100u);
}

TEST_F(Octree, CopiesOfOneFaceDoNotMultiplyNodes)
{
    // 100 copies of one floor: every child would hold all of them, at every
    // depth; the root stays a leaf.
    for (int i = 0; i < 100; ++i)
        AddFloor(0, 0);
    Build();
    EXPECT_TRUE(OCTREE_GetRoot()->children.empty());
    EXPECT_EQ(OCTREE_GetRoot()->faces.size(), 100u);
}

TEST_F(Octree, AWrittenTreeReadsBack)
{
    for (int i = 0; i < 300; ++i)
        AddFloor((i % 20) * 64, (i / 20) * 64);
    Build();
    MapWriter writer;
    OCTREE_Write(writer);
    MapReader reader(writer.Data().data(), writer.Size());
    ASSERT_TRUE(OCTREE_Read(reader, uint32_t(MAP_GetNumFaces())));
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(OCTREE_GetRoot()->children.size(), 8u);
    MapWriter again;
    OCTREE_Write(again);
    EXPECT_EQ(again.Data(), writer.Data());
}

class Geometry : public ModelTest {};

TEST_F(Geometry, FixedToIntRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MAP_FixedToInt(0x18000), 2);
    EXPECT_EQ(MAP_FixedToInt(-0x18000), -2);
    EXPECT_EQ(MAP_FixedToInt(-0x8000), -1);
    EXPECT_EQ(MAP_FixedToInt(0x8000), 1);
    int32_t x = 3, y = 0, z = -4;
    MAP_NormalizeFixedVector(x, y, z);
    EXPECT_EQ(x, 39322); // 0.6 * 65536 = 39321.6
    EXPECT_EQ(z, -52429);
}

TEST_F(Geometry, FloorsMapXToUAndZToMinusV)
{
    // A 64 x 64 texture on a floor whose smallest x is 96 and on one whose
    // smallest x is 100: u = x / 64 up to a whole number either way.
    for (int left : {96, 100}) {
        EditorFace* face = MAP_GetFace(AddFace({{left, 0, 0}, {left, 0, 64}, {left + 64, 0, 64}, {left + 64, 0, 0}}));
        face->props.scaleX = face->props.scaleY = 1.0f;
        ASSERT_GT(face->normal[1], 0.0f);
        MAP_SetFaceTextureCoordinates(face);
        for (uint32_t slot : face->vertices) {
            const EditorVertex* v = MAP_GetVertex(slot);
            const float u = v->values[0] - v->x / 64.0f, t = v->values[1] + v->z / 64.0f;
            EXPECT_NEAR(u - std::round(u), 0.0f, 1e-5f) << left;
            EXPECT_NEAR(t - std::round(t), 0.0f, 1e-5f) << left;
        }
    }
}

// Which way each mapping value moves the texture on a face as the mapper
// sees it from the face's front, on a floor, a ceiling and the four walls:
// the corners' texture coordinates against the face's corners as seen (u
// growing to the right, v downwards, a 64 x 64 texture a repeat every 64
// units). Rotation turns a floor, the wall that faces -z and the one that
// faces +x anticlockwise, and their opposites (the ceiling seen from below,
// the walls facing +z and -x) clockwise, as their texture planes give it:
// the turn is made before each plane's picture is set the right way round
// for the side it is seen from. The offsets slide the texture left and up
// on every face, the flips mirror it across and upside down.
TEST_F(Geometry, EachMappingValueMovesTheTextureOneWayAsSeenFromTheFront)
{
    struct Facing {
        const char* name;
        std::array<int, 3> topLeft, right, down; // the view from the front
        int normalAxis, normalSign;
        bool anticlockwise; // which way Rotation 90 turns it
    };
    const Facing facings[] = {
        {"floor, seen from above", {0, 0, 64}, {1, 0, 0}, {0, 0, -1}, 1, 1, true},
        {"ceiling, seen from below", {0, 128, 0}, {1, 0, 0}, {0, 0, 1}, 1, -1, false},
        {"wall facing -z", {0, 64, 0}, {1, 0, 0}, {0, -1, 0}, 2, -1, true},
        {"wall facing +z", {64, 64, 64}, {-1, 0, 0}, {0, -1, 0}, 2, 1, false},
        {"wall facing +x", {64, 64, 0}, {0, 0, 1}, {0, -1, 0}, 0, 1, true},
        {"wall facing -x", {0, 64, 64}, {0, 0, -1}, {0, -1, 0}, 0, -1, false},
    };
    // A step across the face as seen, in repeats of the texture: (right, down).
    using Step = std::array<double, 2>;
    using Rule = Step (*)(Step);
    struct Edit {
        const char* what;
        void (*apply)(FaceProperties&);
        int turn;   // a quarter turn: 1 the way Rotation 90 turns, -1 back
        Rule rule;  // otherwise: where each step goes
        Step slide; // and the slide of every corner
    };
    const Rule same = [](Step s) { return s; };
    const Rule anticlockwise = [](Step s) { return Step{-s[1], s[0]}; };
    const Rule clockwise = [](Step s) { return Step{s[1], -s[0]}; };
    const Edit edits[] = {
        {"Rotation 90", [](FaceProperties& p) { p.rotation = 90.0f; }, 1, nullptr, {0, 0}},
        {"Rotation -90", [](FaceProperties& p) { p.rotation = -90.0f; }, -1, nullptr, {0, 0}},
        // The texel a quarter of the texture to the right comes under each
        // corner: the texture slides left; likewise up.
        {"X offset 16", [](FaceProperties& p) { p.offsetX = 16.0f; }, 0, same, {0.25, 0}},
        {"Y offset 16", [](FaceProperties& p) { p.offsetY = 16.0f; }, 0, same, {0, 0.25}},
        {"Flip X", [](FaceProperties& p) { p.flipX = 1; }, 0, [](Step s) { return Step{-s[0], s[1]}; }, {0, 0}},
        {"Flip Y", [](FaceProperties& p) { p.flipY = 1; }, 0, [](Step s) { return Step{s[0], -s[1]}; }, {0, 0}},
    };
    const auto whole = [](double d) { return std::fabs(d - std::round(d)) < 1e-4; };
    for (const Facing& facing : facings) {
        std::vector<std::array<int, 3>> corners;
        for (const Step& at : {Step{0, 0}, Step{1, 0}, Step{1, 1}, Step{0, 1}}) {
            std::array<int, 3> corner;
            for (int axis = 0; axis < 3; ++axis)
                corner[axis] = facing.topLeft[axis] + int(64 * (at[0] * facing.right[axis] + at[1] * facing.down[axis]));
            corners.push_back(corner);
        }
        // As seen: right and down from the first corner, in repeats.
        std::vector<Step> seen;
        for (const auto& corner : corners) {
            Step s{0, 0};
            for (int axis = 0; axis < 3; ++axis) {
                s[0] += (corner[axis] - corners[0][axis]) * facing.right[axis] / 64.0;
                s[1] += (corner[axis] - corners[0][axis]) * facing.down[axis] / 64.0;
            }
            seen.push_back(s);
        }
        EditorFace* face = MAP_GetFace(AddFace(corners));
        ASSERT_EQ(face->normal[facing.normalAxis], float(facing.normalSign)) << facing.name << ": not its front";
        const auto mapped = [&](const auto& edit) {
            face->props = FaceProperties{};
            face->props.scaleX = face->props.scaleY = 1.0f;
            edit(face->props);
            MAP_SetFaceTextureCoordinates(face);
            std::vector<Step> uv;
            for (uint32_t slot : face->vertices)
                uv.push_back({MAP_GetVertex(slot)->values[0], MAP_GetVertex(slot)->values[1]});
            return uv;
        };
        const std::vector<Step> before = mapped([](FaceProperties&) {});
        for (size_t k = 1; k < 4; ++k)
            EXPECT_TRUE(std::fabs(before[k][0] - before[0][0] - seen[k][0]) < 1e-4 &&
                        std::fabs(before[k][1] - before[0][1] - seen[k][1]) < 1e-4)
                << facing.name << ": corner " << k << " shows (" << before[k][0] - before[0][0] << ", "
                << before[k][1] - before[0][1] << ") of the texture from the first, not upright";
        for (const Edit& edit : edits) {
            const std::vector<Step> after = mapped(edit.apply);
            const Rule rule = edit.turn == 0                                  ? edit.rule
                              : (edit.turn > 0) == facing.anticlockwise ? anticlockwise
                                                                        : clockwise;
            // Corners' steps from the first one, then where the first one went.
            for (size_t k = 1; k < 4; ++k) {
                const Step want = rule(seen[k]);
                EXPECT_TRUE(std::fabs(after[k][0] - after[0][0] - want[0]) < 1e-4 &&
                            std::fabs(after[k][1] - after[0][1] - want[1]) < 1e-4)
                    << facing.name << ", " << edit.what << ": corner " << k << " shows ("
                    << after[k][0] - after[0][0] << ", " << after[k][1] - after[0][1]
                    << ") of the texture from the first, expected (" << want[0] << ", " << want[1] << ")";
            }
            const Step first = rule(Step{before[0][0], before[0][1]});
            EXPECT_TRUE(whole(after[0][0] - first[0] - edit.slide[0]) && whole(after[0][1] - first[1] - edit.slide[1]))
                << facing.name << ", " << edit.what << ": the first corner shows (" << after[0][0] << ", "
                << after[0][1] << ") of the texture, from (" << before[0][0] << ", " << before[0][1] << ")";
        }
    }
}

TEST_F(Geometry, AWideTextureStretchesV)
{
    TEXTURE_AddTexture("wide.png", 128, 64, 128, 64);
    EditorFace* face = MAP_GetFace(AddFace({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}}));
    face->props.scaleX = face->props.scaleY = 1.0f;
    face->texture = TEXTURE_FindTexture("wide.png");
    MAP_SetFaceTextureCoordinates(face);
    const EditorVertex* v = MAP_GetVertex(face->vertices[0]); // (0, 0, 0)
    const EditorVertex* w = MAP_GetVertex(face->vertices[1]); // (0, 0, 64)
    // 64 units of z are half the texture's larger side; v is divided by 0.5.
    EXPECT_NEAR(v->values[1] - w->values[1], 1.0f, 1e-5f);
}

TEST_F(Geometry, AFortyFiveDegreeSlopeIsMappedAsAFloor)
{
    EditorFace* face = MAP_GetFace(AddFace({{0, 0, 0}, {0, 64, 64}, {64, 64, 64}, {64, 0, 0}}));
    EXPECT_FLOAT_EQ(std::fabs(face->normal[1]), std::fabs(face->normal[2]));
    face->props.scaleX = face->props.scaleY = 1.0f;
    MAP_SetFaceTextureCoordinates(face);
    // XZ mapping: u follows x.
    EXPECT_NEAR(MAP_GetVertex(face->vertices[3])->values[0] - MAP_GetVertex(face->vertices[0])->values[0], 1.0f, 1e-5f);
}

TEST_F(Geometry, PointsInsideFacesAndOnTheirOutline)
{
    const EditorFace* face = MAP_GetFace(AddFloor(0, 0));
    EditorVertex inside{}, edge{}, outside{};
    inside.x = 32, inside.z = 32;
    edge.x = 0, edge.z = 32;
    outside.x = 100, outside.z = 32;
    EXPECT_TRUE(MAP_PointInsideFace(face, inside));
    EXPECT_FALSE(MAP_PointInsideFace(face, edge));
    EXPECT_FALSE(MAP_PointInsideFace(face, outside));
    EXPECT_TRUE(MAP_PointOnFaceOutline(face, {0.0f, 0.0f, 32.0f}));
    EXPECT_FALSE(MAP_PointOnFaceOutline(face, {32.0f, 0.0f, 32.0f}));
}

TEST_F(Geometry, TouchingCoplanarFacesIntersectApartOnesDoNot)
{
    const uint32_t a = AddFloor(0, 0), b = AddFloor(32, 32), c = AddFloor(500, 0);
    EXPECT_TRUE(MAP_FacesIntersect(a, b));
    EXPECT_FALSE(MAP_FacesIntersect(a, c));
}

TEST_F(Geometry, RepeatedCornersAreRemoved)
{
    const uint32_t slot = AddFace({{0, 0, 0}, {0, 0, 64}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}});
    EXPECT_TRUE(MAP_RemoveDuplicateVertices(slot));
    EXPECT_EQ(MAP_GetFace(slot)->vertices.size(), 4u);
    const uint32_t collapsed = AddFace({{0, 0, 0}, {0, 0, 0}, {9, 0, 9}});
    EXPECT_FALSE(MAP_RemoveDuplicateVertices(collapsed));
    EXPECT_EQ(MAP_GetFace(collapsed), nullptr);
}

} // namespace

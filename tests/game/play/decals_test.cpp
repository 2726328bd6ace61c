// Decals: the definition keys, the quad on a face and its clipping by the
// face's edge planes (whole, at a corner, across a slanted edge, off the
// face), the texture coordinates, a tagged face that moved, the removal
// from the face, the fade and the saved record.
#include "core/error.h"
#include "core/memory_file.h"
#include "core/texture.h"
#include "game/play/content_tables.h"
#include "game/play/decal.h"
#include "game/play/particles.h"
#include "tests/game/play/game_world.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kDecalTypes = R"(
Hole : DecalObject
{
    radius = 2
    x = 128
    y = 0
    width = 128
    height = 128
    color = 200 100 300
}
Fading : DecalObject
{
    radius = 1.5
    fadestarttime = 2
    fadetime = 4
    fadeamount = 0 0 0 255
}
NoLength : DecalObject
{
    radius = 1
    fadestarttime = 5
    fadetime = 0
    fadeamount = 255 255 255 255
}
)";

constexpr int32_t U(double units)
{
    return int32_t(units * 65536.0);
}

// The area a triangle strip covers, each triangle counted once.
double StripArea(const std::vector<MapRenderVertex>& v)
{
    double area = 0;
    for (size_t i = 0; i + 2 < v.size(); ++i) {
        const double ax = v[i + 1].x - v[i].x, ay = v[i + 1].y - v[i].y, az = v[i + 1].z - v[i].z;
        const double bx = v[i + 2].x - v[i].x, by = v[i + 2].y - v[i].y, bz = v[i + 2].z - v[i].z;
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        area += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
    }
    return area;
}

class Decals : public testing::Test {
protected:
    void SetUp() override
    {
        m_world = std::make_unique<GameWorld>(std::vector<GameFile>{},
                                              std::vector<std::vector<GameFile>>{{{"objectdef/decals.txt", kDecalTypes}}});
        m_sheet = TextureRecord{};
        m_sheet.imageWidth = m_sheet.imageHeight = 256;
        DECAL_SetDecalTexture(&m_sheet);
        // Face 0: a square wall 20 x 20 in the plane z = 0 facing +z.
        // Face 1: the triangle (0, 0), (10, 0), (0, 10) at z = 5 facing +z.
        const int32_t corners[7][3] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0},
                                       {0, 0, 5}, {10, 0, 5}, {0, 10, 5}};
        MapVertex* vertices = MAP_AllocateVertices(7);
        for (int i = 0; i < 7; ++i) {
            vertices[i].x = vertices[i].loadX = corners[i][0] * 65536;
            vertices[i].y = vertices[i].loadY = corners[i][1] * 65536;
            vertices[i].z = vertices[i].loadZ = corners[i][2] * 65536;
        }
        MapFace* faces = MAP_AllocateFaces(2);
        faces[0].vertexIndices = {0, 1, 2, 3};
        faces[1].vertexIndices = {4, 5, 6};
        MAP_CalculateFaceProperties();
        MAP_BuildFaceTagGroups();
    }
    void TearDown() override
    {
        DECAL_SetDecalTexture(nullptr);
        MAP_SetTimeScale(1.0f);
        OBJECT_DeleteAllObjects();
        MAP_FreeMapRecords();
        m_world.reset();
    }

    static CDecalObject* Make(const char* type)
    {
        return DECAL_GetDecal(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    }

    std::unique_ptr<GameWorld> m_world;
    TextureRecord m_sheet;
};

} // namespace

TEST_F(Decals, DefinitionKeysGiveEachNewDecalItsValues)
{
    const CDecalObject* hole = Make("Hole");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->values.radius, U(2));
    EXPECT_EQ(hole->values.x, 128);
    EXPECT_EQ(hole->values.width, 128);
    EXPECT_EQ(hole->values.colour, 0xFFC864FFu); // 300 keeps to 255
    EXPECT_EQ(hole->faceIndex, -1);
    EXPECT_EQ(hole->removeOnRevive, 1);
    const CDecalObject* fading = Make("Fading");
    EXPECT_EQ(fading->values.radius, U(1.5));
    EXPECT_EQ(fading->values.colour, 0xFFFFFFFFu);
    EXPECT_EQ(fading->values.fadeAmount, 0xFF000000u);
    EXPECT_EQ(fading->values.fadeStartTime, 2);
    EXPECT_EQ(fading->values.fadeTime, 4);
    // Unknown keys are refused, and the reader reports them.
    DecalDefaults* defaults = DECAL_GetDefaults(OBJECTTYPE_FindType("Hole"));
    EXPECT_FALSE(OBJECTTYPE_FindType("Hole")->ParseEntry(OBJECTTYPE_FindType("Hole"), "lifetime", "4", true));
    EXPECT_EQ(defaults->radius, U(2));
}

TEST_F(Decals, AQuadInsideTheFaceIsItsFourCornersWithTheirCellCoordinates)
{
    CDecalObject* hole = Make("Hole");
    ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 0, {U(10), U(10), U(0.25)}, 0));
    const std::vector<MapRenderVertex>& v = hole->piece.vertices;
    ASSERT_EQ(v.size(), 4u);
    // Corners 1 (r, -r), 2 (-r, -r), 3 (r, r), 4 (-r, r), moved onto the
    // face's plane.
    const float expected[4][2] = {{12, 8}, {8, 8}, {12, 12}, {8, 12}};
    const float u[4] = {0.5f, 1.0f, 0.5f, 1.0f}, vs[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    const float unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-3) << i;
        EXPECT_NEAR(v[i].z, 0.0f, 1e-6) << i;
        EXPECT_NEAR(v[i].u, u[i], 1e-4) << i;
        EXPECT_NEAR(v[i].v, vs[i], 1e-4) << i;
        EXPECT_NEAR(v[i].lightU, unit[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].lightV, unit[i][1], 1e-4) << i;
        EXPECT_EQ(v[i].colour, 0xFFC864FFu);
        EXPECT_FLOAT_EQ(v[i].nz, 1.0f);
    }
    EXPECT_NEAR(StripArea(v), 16.0, 1e-3);
    // The random value turns the quad about the face's normal: the same
    // area, the same centre.
    ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 0, {U(10), U(10), 0}, 32767 / 8));
    EXPECT_EQ(hole->piece.vertices.size(), 4u);
    EXPECT_NEAR(StripArea(hole->piece.vertices), 16.0, 1e-3);
    EXPECT_NEAR(hole->piece.vertices[0].x, 10.0 + 2.0 * std::sqrt(2.0), 1e-3);
}

TEST_F(Decals, AQuadReachingPastTheFaceKeepsOnlyItsPartOnTheFace)
{
    CDecalObject* hole = Make("Hole");
    // At a corner of the square, turned any way: a quarter of the quad
    // (points within 0.1 units of each other are one, so a sliver may go).
    for (int32_t random : {0, 2000, 4000, 32767 / 8, 20000}) {
        ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 0, {U(20), U(20), 0}, random)) << random;
        const std::vector<MapRenderVertex>& v = hole->piece.vertices;
        EXPECT_GE(v.size(), 3u);
        EXPECT_NEAR(StripArea(v), 4.0, random == 0 ? 1e-3 : 0.1) << random;
        for (const MapRenderVertex& vertex : v) {
            EXPECT_LE(vertex.x, 20.0f + 1e-3f);
            EXPECT_LE(vertex.y, 20.0f + 1e-3f);
            EXPECT_GE(vertex.lightU, 0.0f);
            EXPECT_LE(vertex.lightU, 1.0f);
        }
    }
    // Across the triangle's slanted edge x + y = 10: the square [3, 7] x
    // [2.5, 6.5] less the corner beyond the edge, a pentagon.
    ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 1, {U(5), U(4.5), U(5)}, 0));
    const std::vector<MapRenderVertex>& v = hole->piece.vertices;
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(StripArea(v), 16.0 - 3.5 * 3.5 / 2, 1e-2);
    bool foundCrossing = false;
    for (const MapRenderVertex& vertex : v) {
        EXPECT_LE(vertex.x + vertex.y, 10.0f + 1e-3f);
        EXPECT_NEAR(vertex.z, 5.0f, 1e-5);
        if (std::fabs(vertex.x - 3.5f) < 1e-3f && std::fabs(vertex.y - 6.5f) < 1e-3f) {
            foundCrossing = true;
            // Its place in the quad gives its texture coordinates.
            EXPECT_NEAR(vertex.lightU, 0.875f, 1e-4);
            EXPECT_NEAR(vertex.lightV, 0.0f, 1e-4);
            EXPECT_NEAR(vertex.u, (128 + 0.875 * 128) / 256, 1e-4);
        }
    }
    EXPECT_TRUE(foundCrossing);
    // A face vertex inside the quad is one of its vertices.
    ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 1, {U(9), U(1), U(5)}, 0));
    bool corner = false;
    for (const MapRenderVertex& vertex : hole->piece.vertices)
        corner = corner || (std::fabs(vertex.x - 10) < 1e-3f && std::fabs(vertex.y) < 1e-3f);
    EXPECT_TRUE(corner);
    EXPECT_GT(StripArea(hole->piece.vertices), 0.5);
}

TEST_F(Decals, AQuadOffTheFaceOrOfNoSizeTakesNothing)
{
    CDecalObject* hole = Make("Hole");
    EXPECT_FALSE(DECAL_BuildDecalGeometry(hole, 0, {U(30), U(30), 0}, 0));
    EXPECT_TRUE(hole->piece.vertices.empty());
    EXPECT_FALSE(DECAL_BuildDecalGeometry(hole, 7, {U(10), U(10), 0}, 0));
    hole->values.radius = 0;
    EXPECT_FALSE(DECAL_BuildDecalGeometry(hole, 0, {U(10), U(10), 0}, 0));
    EXPECT_FALSE(DECAL_BuildDecalGeometry(OBJECT_CreateObject(OBJECTTYPE_FindType("Object")), 0, {U(10), U(10), 0}, 0));
}

TEST_F(Decals, TheMapModulePlacesThemAndARemovedDecalLeavesItsFace)
{
    ObjectType* type = OBJECTTYPE_FindType("Hole");
    ASSERT_TRUE(MAP_AddFaceDecal(0, type, {U(10), U(10), 0}, 0));
    ASSERT_TRUE(MAP_AddFaceDecal(0, type, {U(4), U(4), 0}, 0));
    CObject* first = MAP_GetFace(0)->decals[0];
    CObject* second = MAP_GetFace(0)->decals[1];
    EXPECT_EQ(DECAL_GetDecal(first)->faceIndex, 0);
    EXPECT_EQ(DECAL_GetPiece(first), &DECAL_GetDecal(first)->piece);
    OBJECT_RemoveObject(first);
    EXPECT_EQ(MAP_GetFace(0)->decals, std::vector<CObject*>{second});
    EXPECT_EQ(DECAL_GetDecal(first)->faceIndex, -1);

    // A tagged face that moved 3 units up since load: its decal lies where
    // the face was loaded, since the face's group carries it up.
    MapFace& wall = *MAP_GetFace(0);
    wall.tag = 7;
    for (uint32_t index : wall.vertexIndices)
        MAP_GetVertex(index)->y += U(3);
    MAP_TranslateFace(0, {0, U(3), 0});
    ASSERT_TRUE(MAP_AddFaceDecal(0, type, {U(10), U(13), 0}, 0));
    const CDecalObject* moved = DECAL_GetDecal(MAP_GetFace(0)->decals.back());
    EXPECT_NEAR(moved->piece.vertices[0].y, 8.0f, 1e-3);
    EXPECT_NEAR(moved->piece.vertices[3].y, 12.0f, 1e-3);
}

TEST_F(Decals, AFadeTakesTheAmountAwayOverItsTimeAndAFadeOfNoLengthDoesNothing)
{
    CDecalObject* fading = Make("Fading");
    ASSERT_TRUE(DECAL_BuildDecalGeometry(fading, 0, {U(10), U(10), 0}, 0));
    ObjectType* type = fading->type;
    std::vector<uint32_t> alphas;
    for (int tick = 0; tick < 9; ++tick) {
        type->Tick(fading);
        alphas.push_back(fading->piece.vertices[0].colour >> 24);
        EXPECT_EQ(fading->piece.vertices[2].colour & 0xFFFFFF, 0xFFFFFFu); // the colour stays
    }
    // Ages 1 and 2 wait, 3 to 6 fade along the eased curve (half way at
    // age 4), then nothing changes.
    EXPECT_EQ(alphas[0], 255u);
    EXPECT_EQ(alphas[1], 255u);
    EXPECT_LT(alphas[2], 255u);
    EXPECT_NEAR(double(alphas[3]), 128.0, 1.0);
    EXPECT_EQ(alphas[5], 0u);
    EXPECT_EQ(alphas[8], 0u);
    EXPECT_EQ(fading->age, 7);

    // Frozen time holds the fade.
    CDecalObject* frozen = Make("Fading");
    MAP_SetTimeScale(0.0f);
    type->Tick(frozen);
    EXPECT_EQ(frozen->age, 0);
    MAP_SetTimeScale(1.0f);

    CDecalObject* none = Make("NoLength");
    ASSERT_TRUE(DECAL_BuildDecalGeometry(none, 0, {U(10), U(10), 0}, 0));
    for (int tick = 0; tick < 10; ++tick)
        none->type->Tick(none);
    EXPECT_EQ(none->age, 0);
    EXPECT_EQ(none->piece.vertices[0].colour, 0xFFFFFFFFu);
}

TEST_F(Decals, TheSavedRecordComesBackAndABadOneIsRefused)
{
    CDecalObject* hole = Make("Hole");
    ASSERT_TRUE(DECAL_BuildDecalGeometry(hole, 1, {U(5), U(4.5), U(5)}, 0));
    hole->faceIndex = 1;
    hole->age = 12;
    hole->removeOnRevive = 0;
    CMemoryFile saved;
    hole->type->Save(hole, saved);
    EXPECT_EQ(saved.GetSize(), int32_t(1 + 12 * 4 + 5 * 44));

    const auto load = [&](CMemoryFile& stream) {
        stream.Seek(0, 0);
        CDecalObject* copy = Make("Hole");
        copy->type->Load(copy, stream);
        return copy;
    };
    const CDecalObject* copy = load(saved);
    EXPECT_EQ(copy->faceIndex, 1);
    EXPECT_EQ(copy->age, 12);
    EXPECT_EQ(copy->removeOnRevive, 0);
    EXPECT_EQ(copy->values.colour, hole->values.colour);
    ASSERT_EQ(copy->piece.vertices.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(copy->piece.vertices[i].x, hole->piece.vertices[i].x);
        EXPECT_EQ(copy->piece.vertices[i].lightV, hole->piece.vertices[i].lightV);
    }

    // A face the map does not have, and more vertices than the stream holds.
    const struct {
        int32_t offset;
        uint32_t value;
        const char* message;
    } bad[] = {{1 + 2 * 4, 2, "CDecalObject::Load: Decal on face 2 of a map of 2 faces!"},
               {1 + 2 * 4, uint32_t(-2), "CDecalObject::Load: Decal on face -2 of a map of 2 faces!"},
               {1 + 7 * 4, 6, "CDecalObject::Load: Decal of 6 vertices, more than the saved game holds!"},
               {1 + 7 * 4, 0x80000000u, "CDecalObject::Load: Decal of 2147483648 vertices, more than the saved game "
                                        "holds!"}};
    for (const auto& b : bad) {
        CMemoryFile broken;
        broken.Write(saved.GetData(), saved.GetSize());
        broken.Seek(b.offset, 0);
        STREAM_WriteU32(broken, b.value);
        try {
            load(broken);
            ADD_FAILURE() << b.message;
        } catch (const CRecoverableError& error) {
            EXPECT_STREQ(error.Text(), b.message);
        }
        broken.Close();
    }
    saved.Close();
}

TEST_F(Decals, ACheckpointKeepsTheDecalsAndAMissingFinisherKeepsTheDamage)
{
    // A checkpoint keeps the decals made so far through a revive.
    CDecalObject* hole = Make("Hole");
    DECAL_ClearRemoveOnRevive(hole);
    EXPECT_EQ(hole->removeOnRevive, 0);
    // No chain finisher of the level: the damage stays as it is.
    EXPECT_EQ(CHAINFINISHER_GetDamageMultiplier(3), 1.0f);
}

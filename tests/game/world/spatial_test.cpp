// The octrees and the quadtree: their builds, the stored collision octree,
// and the listing of objects and face tag groups.
#include "core/error.h"
#include "core/memory_file.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each test starts from object types built from an empty list, so only the built-in types and the
// ones the helpers add are known.
class Spatial : public WorldTest {
protected:
    void SetUp() override { TEST_BuildTypes({}); }
    TestMapObjectClass m_mapObjects;
};

// count small floor triangles in a row along x, each 2 units wide, 4 apart.
void MakeTriangles(uint32_t count)
{
    // Triangle i uses vertices 3i to 3i+2 and spans x from 4i to 4i+2, so 70 triangles reach from
    // 0 to 69*4+2 = 278.
    std::vector<TestVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = int32_t(i) * 4;
        vertices.insert(vertices.end(), {{x, 0, 0}, {x, 0, 2}, {x + 2, 0, 2}});
        faces.push_back({i * 3, i * 3 + 1, i * 3 + 2});
    }
    TEST_MakeMap(vertices, faces);
}

// A node without children counts as one leaf, so an unsplit or empty root gives 1.
size_t CountLeaves(const OctreeNode& node)
{
    if (node.children.empty())
        return 1;
    size_t leaves = 0;
    for (const OctreeNode& child : node.children)
        leaves += CountLeaves(child);
    return leaves;
}

// Every leaf that lists the face.
size_t LeavesListing(const OctreeNode& node, uint32_t face)
{
    // Only leaves are counted; an inner node's own face list is ignored, and a face listed twice
    // in one leaf counts twice.
    if (node.children.empty())
        return std::count(node.faces.begin(), node.faces.end(), face);
    size_t found = 0;
    for (const OctreeNode& child : node.children)
        found += LeavesListing(child, face);
    return found;
}

// The image is one presence byte set to 1, the six box coordinates as 32-bit words in min-then-max
// order, then the words given. In the tests the words read as a face count, that many face
// indices, then a child flag, so {2, 0, 2, LEAF} is a node listing faces 0 and 2 with no children.
std::string StoredOctree(const Box& box, const std::vector<uint32_t>& words)
{
    CMemoryFile stream;
    const uint8_t present = 1;
    stream.Write(&present, 1);
    for (int32_t value : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ})
        STREAM_WriteU32(stream, uint32_t(value));
    for (uint32_t word : words) {
        // Words above 0xFFFFFF00 stand for single child-flag bytes.
        if (word >= 0xFFFFFF00u) {
            const uint8_t flag = uint8_t(word & 0xFF);
            stream.Write(&flag, 1);
        } else {
            STREAM_WriteU32(stream, word);
        }
    }
    // The bytes are copied out before Close, so the returned string stands on its own.
    std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// After StoredOctree keeps only the low byte, LEAF is written as flag 0 and SPLIT as flag 1.
constexpr uint32_t LEAF = 0xFFFFFF00u;
constexpr uint32_t SPLIT = 0xFFFFFF01u;

bool LoadOctree(const std::string& bytes, std::string& error)
{
    CMemoryFile stream;
    // AttachBuffer takes a non-const pointer, hence the const_cast; the stream only reads the
    // bytes here.
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), int32_t(bytes.size()));
    try {
        // The two names come back in the damage message, which the damaged-file test matches on.
        return OCTREE_LoadOrBuild(stream, "test", "stored.map");
    } catch (const CRecoverableError& refused) {
        // A refused file turns into false plus the error text, so each damaged case can be told
        // from a plain absent octree.
        error = refused.Text();
        return false;
    }
}

} // namespace

// With no faces, both octree roots keep their starting inverted bounds (min at INT32_MAX, max at
// INT32_MIN) and nothing is listed in them.
TEST_F(Spatial, AMapWithoutFacesKeepsInvertedBoxesAndLeaves)
{
    TEST_MakeMap({}, {});
    TEST_BuildTrees();
    for (int which : {OCTREE_COLLISION, OCTREE_RENDER}) {
        const OctreeNode& root = *OCTREE_GetOctree(which);
        EXPECT_EQ(root.box.minX, 0x7FFFFFFF);
        EXPECT_EQ(root.box.maxY, INT32_MIN);
        EXPECT_TRUE(root.children.empty());
        EXPECT_TRUE(root.faces.empty());
    }
    EXPECT_NE(TEST_ConsoleLine(1).find("Octree constructed in"), std::string::npos);
    const QuadtreeNode& quadtree = *QUADTREE_GetQuadtree();
    EXPECT_TRUE(quadtree.children.empty());
    EXPECT_GT(quadtree.box.minX, quadtree.box.maxX);
    // With an empty quadtree, an added object ends up in no leaf.
    TestMapObject* object = TEST_AddMapObject({0, 0, 0, U(1), U(1), U(1)});
    EXPECT_TRUE(object->quadtreeLeaves.empty());
}

// The collision octree holds up to 64 faces in a leaf and the render octree up to 512; one face
// more splits the root.
TEST_F(Spatial, ALeafHoldsUpToItsLimitAndSplitsBeyond)
{
    const struct {
        int which;
        uint32_t faces;
        bool split;
    } cases[] = {{OCTREE_COLLISION, 64, false}, {OCTREE_COLLISION, 65, true}, {OCTREE_RENDER, 512, false},
                 {OCTREE_RENDER, 513, true}};
    for (const auto& c : cases) {
        // Each case builds a fresh map and frees the octree at the end, so the cases do not see
        // each other's trees.
        MakeTriangles(c.faces);
        OCTREE_Construct(c.which);
        const OctreeNode& root = *OCTREE_GetOctree(c.which);
        EXPECT_EQ(!root.children.empty(), c.split) << c.which << " " << c.faces;
        // Every face stays listed in some leaf.
        for (uint32_t face = 0; face < c.faces; ++face)
            EXPECT_GE(LeavesListing(root, face), 1u);
        OCTREE_Free();
    }
}

TEST_F(Spatial, FacesOnBoundariesAndStraddlingFacesAreListedInEveryLeafTheyTouch)
{
    // 70 faces split the root at x = 139 (the half of 0..278); the last
    // triangle is stretched to straddle the split.
    MakeTriangles(70);
    // Vertex 207 is the first corner of triangle 69, at x = 276; moving it to 100 stretches that
    // triangle from 100 to 278, across the split at 139.
    MapVertex* v = MAP_GetVertex(69 * 3);
    v->x = U(100);
    // Face properties are recalculated so the build uses the moved vertex rather than the old
    // bounds.
    MAP_CalculateFaceProperties();
    OCTREE_Construct(OCTREE_COLLISION);
    const OctreeNode& root = *OCTREE_GetOctree(OCTREE_COLLISION);
    ASSERT_FALSE(root.children.empty());
    // Face 68 lies wholly on one side of the split, so the straddling face 69 must appear in more
    // leaves than it does.
    EXPECT_GT(LeavesListing(root, 69), LeavesListing(root, 68));
    // The face's own list of leaves must match the leaves that list it, one entry per listing.
    EXPECT_EQ(MAP_GetFace(69)->octreeLeaves.size(), LeavesListing(root, 69));
    // A face listed once knows its one leaf.
    EXPECT_EQ(MAP_GetFace(0)->octreeLeaves.size(), LeavesListing(root, 0));
}

// Child 0 takes the low half on every axis, child 7 the high half, and child 1 the high half in x
// only. For an extent of 5 the half is 2, so the children end at 4 and the unit from 4 to 5 goes
// to no child.
TEST_F(Spatial, ChildBoxesHalveTheParentAndAnOddExtentLosesItsLastUnit)
{
    const struct {
        Box parent;
        int child;
        Box expected;
    } cases[] = {
        {{0, 0, 0, 8, 8, 8}, 0, {0, 0, 0, 4, 4, 4}},
        {{0, 0, 0, 8, 8, 8}, 7, {4, 4, 4, 8, 8, 8}},
        {{0, 0, 0, 5, 5, 5}, 7, {2, 2, 2, 4, 4, 4}},
        {{0, 0, 0, 5, 8, 8}, 1, {2, 0, 0, 4, 4, 4}},
        // The whole 32-bit range halves without overflow.
        {{INT32_MIN, 0, 0, INT32_MAX, 2, 2}, 1, {0, 0, 0, INT32_MAX, 1, 1}},
    };
    for (const auto& c : cases) {
        const Box b = OCTREE_GetChildBox(c.parent, c.child);
        EXPECT_EQ(b.minX, c.expected.minX);
        EXPECT_EQ(b.minY, c.expected.minY);
        EXPECT_EQ(b.maxX, c.expected.maxX);
        EXPECT_EQ(b.maxY, c.expected.maxY);
        EXPECT_EQ(b.maxZ, c.expected.maxZ);
    }
}

// Faces 1 and 2 share tag 5 and form group 0, so the collision octree lists that group once
// instead of the two faces.
TEST_F(Spatial, TaggedFacesGoInOnlyAsTheirGroupAndRenderLeavesSortByTexture)
{
    MakeTriangles(4);
    MAP_GetFace(1)->tag = 5;
    MAP_GetFace(2)->tag = 5;
    for (const auto& [face, name] : {std::pair{0, "Stone.png"}, {1, "a.png"}, {2, "b.png"}, {3, "brick.png"}})
        snprintf(MAP_GetFace(uint32_t(face))->textureName, MAP_NAME_SIZE, "%s", name);
    MAP_BuildFaceTagGroups();
    TEST_BuildTrees();
    const OctreeNode& collision = *OCTREE_GetOctree(OCTREE_COLLISION);
    EXPECT_EQ(collision.faces, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(collision.tagGroups, (std::vector<uint32_t>{0}));
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->octreeLeaves.size(), 1u);
    // brick.png before Stone.png, ignoring case.
    EXPECT_EQ(OCTREE_GetOctree(OCTREE_RENDER)->faces, (std::vector<uint32_t>{3, 0}));
    // Removing the group clears both sides: the leaf's group list and the group's list of leaves.
    OCTREE_RemoveFaceTagGroup(0);
    EXPECT_TRUE(collision.tagGroups.empty());
    EXPECT_TRUE(MAP_GetFaceTagGroup(0)->octreeLeaves.empty());
}

TEST_F(Spatial, ObjectsAreListedInEveryLeafTheyTouchAndLeaveThemAll)
{
    // 600 faces are more than the render limit of 512, so the render root splits.
    MakeTriangles(600);
    TEST_BuildTrees();
    OctreeNode* render = OCTREE_GetOctree(OCTREE_RENDER);
    ASSERT_FALSE(render->children.empty());
    // Child 1 is the high half in x, so its minX is where the root splits in x; the object reaches
    // one unit to either side of it.
    const int32_t middle = render->children[1].box.minX;
    TestMapObject* wide = TEST_AddMapObject({middle - U(1), -U(1), 0, middle + U(1), U(1), U(1)});
    OCTREE_InsertObject(render, wide);
    EXPECT_GE(wide->octreeLeaves.size(), 2u);
    for (OctreeNode* leaf : wide->octreeLeaves)
        EXPECT_EQ(std::count(leaf->objects.begin(), leaf->objects.end(), wide), 1);
    std::vector<OctreeNode*> leaves = wide->octreeLeaves;
    OCTREE_RemoveObject(wide);
    EXPECT_TRUE(wide->octreeLeaves.empty());
    for (OctreeNode* leaf : leaves)
        EXPECT_EQ(std::count(leaf->objects.begin(), leaf->objects.end(), wide), 0);
    // Deleting an object takes it out of the trees too.
    OCTREE_InsertObject(render, wide);
    leaves = wide->octreeLeaves;
    // Deleting all objects must also unlink them, leaving every leaf they were in empty.
    OBJECT_DeleteAllObjects();
    for (OctreeNode* leaf : leaves)
        EXPECT_TRUE(leaf->objects.empty());
}

TEST_F(Spatial, ALeafListsItsLightsApartInTheOrderOfItsObjects)
{
    // Eight faces stay under the render limit, so the render root is a single leaf and all six
    // objects, sharing one box, land in it.
    MakeTriangles(8);
    TEST_BuildTrees();
    OctreeNode* render = OCTREE_GetOctree(OCTREE_RENDER);
    ObjectType* plain = OBJECTTYPE_FindType("MapObject");
    ObjectType* light = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    ASSERT_NE(light, nullptr);
    // Objects 0, 2 and 4 are lights.
    std::vector<TestMapObject*> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(TEST_AddMapObject({0, -U(1), 0, U(1), U(1), U(1)}, 0, false));
        if (i % 2 == 0)
            objects.back()->type = light;
        OCTREE_InsertObject(render, objects.back());
    }
    // Relinked as a move relinks them: each goes to the back of the leaf.
    for (int moved : {0, 1, 2}) {
        OCTREE_RemoveObject(objects[size_t(moved)]);
        OCTREE_InsertObject(render, objects[size_t(moved)]);
    }
    ASSERT_EQ(objects[0]->octreeLeaves.size(), 1u);
    const OctreeNode& leaf = *objects[0]->octreeLeaves.front();
    std::vector<CMapObjectBase*> lightsAmongObjects;
    for (CMapObjectBase* object : leaf.objects)
        if (object->type == light)
            lightsAmongObjects.push_back(object);
    EXPECT_EQ(leaf.lights, lightsAmongObjects);
    EXPECT_EQ(leaf.lights, (std::vector<CMapObjectBase*>{objects[4], objects[0], objects[2]}));
    // The objects are removed while still typed as lights, so the removal must empty the leaf's
    // light list as well.
    for (TestMapObject* object : objects) {
        OCTREE_RemoveObject(object);
        object->type = plain;
    }
    EXPECT_TRUE(leaf.lights.empty());
    EXPECT_TRUE(leaf.objects.empty());
}

TEST_F(Spatial, AStoredOctreeIsReadAndOnlyTheRenderOctreeIsBuilt)
{
    MakeTriangles(3);
    // The box differs from the map's, so the root's maxX of U(10) shows that the stored box is
    // taken as it is.
    const Box box = {0, 0, 0, U(10), U(0), U(2)};
    std::string error;
    // The stored root lists faces 0 and 2 and no children; face 1 is in no collision leaf, while
    // the render octree is still built and lists all three.
    EXPECT_TRUE(LoadOctree(StoredOctree(box, {2, 0, 2, LEAF}), error)) << error;
    const OctreeNode& root = *OCTREE_GetOctree(OCTREE_COLLISION);
    EXPECT_EQ(root.faces, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(root.box.maxX, U(10));
    EXPECT_EQ(OCTREE_GetOctree(OCTREE_RENDER)->faces.size(), 3u);
    EXPECT_EQ(MAP_GetFace(0)->octreeLeaves.size(), 1u);
    EXPECT_EQ(MAP_GetFace(1)->octreeLeaves.size(), 0u);
    OCTREE_Free();

    // A split root: eight leaves, children boxes computed.
    std::vector<uint32_t> split = {0, SPLIT};
    for (int child = 0; child < 8; ++child)
        split.insert(split.end(), {1, uint32_t(child % 3), LEAF});
    EXPECT_TRUE(LoadOctree(StoredOctree({0, 0, 0, U(8), U(8), U(8)}, split), error)) << error;
    EXPECT_EQ(CountLeaves(root), 8u);
    // Child boxes are not stored; they come from halving the parent, so child 7 of 0..8 starts at
    // 4.
    EXPECT_EQ(root.children[7].box.minX, U(4));
    OCTREE_Free();

    // No stored octree: both are built.
    CMemoryFile none;
    const uint8_t absent = 0;
    none.Write(&absent, 1);
    // The stream is rewound after writing so the load reads the presence byte 0.
    none.Seek(0, 0);
    EXPECT_FALSE(OCTREE_LoadOrBuild(none, "test", "stored.map"));
    none.Close();
    // With nothing stored, the collision octree is built from the three faces, all in the root
    // since 3 is under the limit of 64.
    EXPECT_EQ(root.faces.size(), 3u);
}

TEST_F(Spatial, ADamagedStoredOctreeIsRefused)
{
    MakeTriangles(3);
    // The box has zero height in y, the same as the one that is read successfully.
    const Box box = {0, 0, 0, U(10), 0, U(2)};
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"more faces than the file holds", StoredOctree(box, {400})},
        {"a face index past the faces", StoredOctree(box, {1, 3, LEAF})},
        {"the end of the file before the child flag", StoredOctree(box, {1, 0})},
        {"a split of a box that cannot be halved", StoredOctree({U(1), 0, 0, U(1), 0, 0}, {0, SPLIT})},
        {"the end of the file inside the root box", StoredOctree(box, {}).substr(0, 9)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadOctree(c.bytes, error)) << c.what;
        EXPECT_NE(error.find("test: The octree of map stored.map is damaged"), std::string::npos)
            << c.what << ": " << error;
        OCTREE_Free();
    }
}

TEST_F(Spatial, QuadtreeLeavesAreAtMost1024UnitsASide)
{
    const struct {
        int32_t width; // 16.16
        bool split;
    } cases[] = {{U(1024), false}, {U(1024) + 1, true}};
    for (const auto& c : cases) {
        // The face bounds are overwritten directly, so the quadtree sees a width of exactly
        // U(1024) or one 16.16 step more.
        TEST_MakeMap({{0, 0, 0}, {0, 0, 1024}, {1024, 0, 1024}}, {{0, 1, 2}});
        MAP_GetFace(0)->bounds.maxX = c.width;
        QUADTREE_Construct();
        const QuadtreeNode& root = *QUADTREE_GetQuadtree();
        EXPECT_EQ(!root.children.empty(), c.split) << c.width;
        if (c.split) {
            // An odd extent: the second child ends one unit short.
            EXPECT_EQ(root.children[1].box.maxX, int32_t(int64_t(c.width) / 2 + int64_t(c.width) / 2));
            // Children span the whole y range, because the quadtree divides only x and z.
            EXPECT_EQ(root.children[0].box.minY, INT32_MIN);
            EXPECT_EQ(root.children[0].box.maxY, INT32_MAX);
            EXPECT_EQ(root.children[3].parent, &root);
        }
        QUADTREE_Clear();
    }
}

TEST_F(Spatial, AnObjectOnALeafBorderIsInBothAndRemovalEmptiesItsLeaves)
{
    // A 2048-wide map splits once into four 1024-wide leaves.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 2048}, {2048, 0, 2048}}, {{0, 1, 2}});
    QUADTREE_Construct();
    const QuadtreeNode& root = *QUADTREE_GetQuadtree();
    ASSERT_EQ(root.children.size(), 4u);
    // The object's x runs from 1000 to 1024 and meets the shared border at 1024, which counts as
    // touching both leaves; its z, 10 to 20, lies in one row.
    TestMapObject* border = TEST_AddMapObject({U(1000), 0, U(10), U(1024), U(10), U(20)});
    EXPECT_EQ(border->quadtreeLeaves.size(), 2u);
    QUADTREE_RemoveObject(border);
    EXPECT_TRUE(border->quadtreeLeaves.empty());
    EXPECT_TRUE(root.children[0].objects.empty());
    // Removing again, from no leaf, changes nothing.
    QUADTREE_RemoveObject(border);
    EXPECT_TRUE(border->quadtreeLeaves.empty());
}

TEST_F(Spatial, AMapWiderThan32767UnitsSplitsWithoutOverflow)
{
    // U(30000) fits in 32 bits but the full width of U(60000) does not, so halving must not
    // compute the width in 32-bit arithmetic.
    TEST_MakeMap({{-30000, 0, -30000}, {-30000, 0, 30000}, {30000, 0, 30000}}, {{0, 1, 2}});
    QUADTREE_Construct();
    const QuadtreeNode& root = *QUADTREE_GetQuadtree();
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[0].box.minX, U(-30000));
    EXPECT_EQ(root.children[0].box.maxX, 0);
    EXPECT_EQ(root.children[3].box.maxZ, U(30000));
    TestMapObject* far = TEST_AddMapObject({U(29000), 0, U(29000), U(29001), U(1), U(29001)});
    EXPECT_EQ(far->quadtreeLeaves.size(), 1u);
}

TEST_F(Spatial, LightGatheringTakesFacesFacingTheLightWithinTheBoxOnly)
{
    // A floor facing up (face 0) and a ceiling facing down (face 1).
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, {10, 5, 10}, {0, 5, 10}},
                 {{0, 1, 2, 3}, {4, 5, 6, 7}});
    for (uint32_t i = 0; i < 2; ++i)
        MAP_GetFace(i)->alpha = 255;
    TEST_BuildTrees();
    // The box holds both faces in y (-1 to 6); with a downward direction only face 1, the ceiling,
    // is gathered, and an upward one picks face 0.
    LightGather gather = {{U(1), -U(1), U(1), U(9), U(6), U(9)}, {0, -1, 0}, {}, {}};
    OCTREE_GatherLightFaces(OCTREE_GetOctree(OCTREE_COLLISION), gather);
    EXPECT_EQ(gather.faces, (std::vector<uint32_t>{1}));
    gather.direction[1] = 1;
    gather.faces.clear();
    OCTREE_GatherLightFaces(OCTREE_GetOctree(OCTREE_COLLISION), gather);
    EXPECT_EQ(gather.faces, (std::vector<uint32_t>{0}));
    // A box that only touches the faces gathers nothing.
    gather = {{U(10), U(5), U(10), U(12), U(7), U(12)}, {0, 1, 0}, {}, {}};
    OCTREE_GatherLightFaces(OCTREE_GetOctree(OCTREE_COLLISION), gather);
    EXPECT_TRUE(gather.faces.empty());
}

TEST_F(Spatial, TheBuildOfFacesThatNoHalvingPartsEnds)
{
    // 70 faces on one and the same triangle: every node under it holds all
    // of them until the boxes cannot be halved.
    std::vector<std::vector<uint32_t>> faces(70, std::vector<uint32_t>{0, 1, 2});
    // Identical faces can never be parted by halving, so each split keeps all 70 in a child and
    // the build goes on until boxes cannot be halved.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}}, faces);
    OCTREE_Construct(OCTREE_COLLISION);
    const OctreeNode& root = *OCTREE_GetOctree(OCTREE_COLLISION);
    size_t listed = 0, deepest = 0;
    std::function<void(const OctreeNode&, size_t)> walk = [&](const OctreeNode& node, size_t depth) {
        deepest = std::max(deepest, depth);
        if (node.children.empty())
            listed = std::max(listed, node.faces.size());
        for (const OctreeNode& child : node.children)
            walk(child, depth + 1);
    };
    walk(root, 0);
    EXPECT_EQ(listed, 70u);
    // With 32-bit coordinates, halving must run out within 32 levels.
    EXPECT_LE(deepest, 32u);
}

TEST_F(Spatial, FacesSpanningTheMapAreListedWithinABudgetAndLeavesStayWhole)
{
    // 600 faces, each reaching across the whole map (as a damaged file's
    // flung vertices make them): every node lists every face, so a split
    // parts nothing and each one lists all of them eight times over.
    const uint32_t count = 600;
    std::vector<TestVertex> vertices = {{0, 0, 0}, {1000, 0, 1000}};
    std::vector<std::vector<uint32_t>> faces;
    for (uint32_t i = 0; i < count; ++i) {
        vertices.push_back({int32_t(i), 1000, 0});
        faces.push_back({0, 1, i + 2});
    }
    TEST_MakeMap(vertices, faces);
    // The budget caps the total number of face listings over all nodes, grown by a fixed amount
    // per face.
    const size_t budget = OCTREE_BASE_LISTINGS + count * OCTREE_LISTINGS_PER_FACE;
    for (int which : {OCTREE_COLLISION, OCTREE_RENDER}) {
        OCTREE_Construct(which);
        const OctreeNode& root = *OCTREE_GetOctree(which);
        // Inner nodes held their lists while the build ran, so leaves and
        // inner nodes together stay within the budget.
        size_t listed = 0, leaves = 0, whole = 0;
        std::function<void(const OctreeNode&)> walk = [&](const OctreeNode& node) {
            // An inner node is counted as holding all 600 faces, since it listed them while the
            // build ran.
            listed += node.children.empty() ? node.faces.size() : count;
            if (node.children.empty()) {
                ++leaves;
                // A leaf counts as whole when it still lists every face, as each face reaches
                // across the whole map.
                whole += node.faces.size() == count;
            }
            for (const OctreeNode& child : node.children)
                walk(child);
        };
        walk(root);
        EXPECT_FALSE(root.children.empty()) << which;
        EXPECT_LE(listed, budget) << which;
        // A leaf the budget leaves unsplit still lists every face that
        // meets it, for the collision queries and the renderer.
        EXPECT_EQ(whole, leaves) << which;
        OCTREE_Free();
    }
}

// The collision queries and the movement sweep over a small room: a floor
// (face 0, y = 0, -16..16 on x and z) and a wall at x = 8 facing -x (face 1,
// 0..16 high).
#include "core/text.h"
#include "game/play/map_object.h"
#include "compiler/ai_script_commands.h"
#include "compiler/script_compiler.h"
#include "compiler/script_record.h"
#include "game/script/script_state.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The AI script every object of the test runs: it counts the collision
// events it is sent.
const char kCountingScript[] = "int pickedUp;\nint struck;\nint struckBy;\n"
                               "state spawn\n{\n    mainloop\n    {\n        delay(60);\n    }\n}\n"
                               "event_instant(\"picked up\")\n{\n    pickedUp += 1;\n}\n"
                               "event_instant(\"struck object\")\n{\n    struck += 1;\n}\n"
                               "event_instant(\"struck by object\")\n{\n    struckBy += 1;\n}\n";

ScriptRecord g_script;
// The states' variables as bound, before any event.
std::vector<int32_t> g_bound;

// How many events of the counted kind the object's script has had.
int32_t Count(const CObject* object, const char* variable)
{
    const CMapObject* mapObject = MAPOBJECT_GetMapObject(object);
    if (!mapObject || mapObject->script != &g_script)
        return 0;
    for (uint32_t i = 0; i < g_script.variables.size(); ++i)
        if (!strcmp(g_script.variables[i].name, variable))
            return SCRIPTVALUE_GetInt(mapObject->scriptState.variables[i]) - g_bound[i];
    return 0;
}

class Collision : public WorldTest {
protected:
    void SetUp() override
    {
        if (ScriptedObjects())
            MAPOBJECT_LendClass();
        TEST_BuildTypes({{"types.txt", "Door : FaceActionObject { }\n"}});
        if (!g_script.code) {
            AISCRIPTCOMMAND_Construct();
            char* source = static_cast<char*>(malloc(sizeof(kCountingScript)));
            memcpy(source, kCountingScript, sizeof(kCountingScript));
            TEXT_Copy(g_script.name, "counting.txt");
            TEXT_Copy(g_script.folder, "aiscripts");
            SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), g_script, source);
            ScriptState bound;
            SCRIPTSTATE_Bind(bound, g_script, "spawn", "Collision", "%s: No spawn state in \"%s\"!");
            for (uint32_t i = 0; i < bound.variables.Size(); ++i)
                g_bound.push_back(SCRIPTVALUE_GetInt(bound.variables[i]));
        }
    }
    // With gameplay map objects, which run the counting script, in place of
    // the world's test objects.
    virtual bool ScriptedObjects() const { return false; }
    // A gameplay map object running the counting script, as TEST_AddMapObject
    // places its test objects.
    static CMapObject* AddScripted(const Box& box, uint32_t flags = 0, bool quadtree = true)
    {
        CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject")));
        EXPECT_NE(object, nullptr);
        object->box = box;
        object->position = {int32_t((int64_t(box.minX) + box.maxX) / 2), box.minY,
                            int32_t((int64_t(box.minZ) + box.maxZ) / 2)};
        object->radius = (box.maxX - box.minX) / 2;
        object->height = box.maxY - box.minY;
        object->mapFlags = flags;
        object->script = &g_script;
        SCRIPTSTATE_Bind(object->scriptState, g_script, "spawn", "Collision", "%s: No spawn state in \"%s\"!");
        if (quadtree)
            QUADTREE_InsertObject(QUADTREE_GetQuadtree(), object);
        return object;
    }

    // The room, with extra faces after the wall.
    static void MakeRoom(const std::vector<TestVertex>& moreVertices = {},
                         const std::vector<std::vector<uint32_t>>& moreFaces = {})
    {
        std::vector<TestVertex> vertices = {{-16, 0, -16}, {-16, 0, 16}, {16, 0, 16}, {16, 0, -16},
                                            {8, 0, -16},   {8, 0, 16},   {8, 16, 16}, {8, 16, -16}};
        std::vector<std::vector<uint32_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}};
        const uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), moreVertices.begin(), moreVertices.end());
        for (std::vector<uint32_t> face : moreFaces) {
            for (uint32_t& index : face)
                index += base;
            faces.push_back(face);
        }
        TEST_MakeMap(vertices, faces);
        for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
            MAP_GetFace(i)->alpha = 255;
    }

    static CollisionSegment Segment(FixedVector start, FixedVector end)
    {
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, start, end);
        return segment;
    }

    // A unit cube whose lowest corner is at the point (whole units).
    static Box Cube(int32_t x, int32_t y, int32_t z, int32_t size = 1)
    {
        return {U(x), U(y), U(z), U(x + size), U(y + size), U(z + size)};
    }

    TestMapObjectClass m_mapObjects;
};

// A crossing face (activation 1) across the room at x = where, facing -x,
// which monsters may cross.
void AddCrossingFace(int32_t where, std::vector<TestVertex>& vertices, std::vector<std::vector<uint32_t>>& faces)
{
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), {{where, 0, -16}, {where, 0, 16}, {where, 16, 16}, {where, 16, -16}});
    faces.push_back({base, base + 1, base + 2, base + 3});
}

} // namespace

TEST_F(Collision, LineOfSightPassesFacesWhoseFlagsTheMaskNames)
{
    MakeRoom();
    TEST_BuildTrees();
    const CollisionSegment across = Segment({0, U(8), 0}, {U(12), U(8), 0});
    const struct {
        uint32_t faceFlags;
        uint32_t mask;
        bool clear;
    } cases[] = {{0, PASS_PLAYER, false},         {0x001, PASS_PLAYER, true},    {0x001, PASS_MONSTER, false},
                 {0x002, PASS_MONSTER, true},     {0x004, PASS_PROJECTILE, true}, {0x100, PASS_WEAPON, true},
                 {0x080, PASS_LIGHT, true},       {0x200, PASS_SIGHT, true},     {0x800, PASS_SOUND, true},
                 {0x800, PASS_SIGHT, false}};
    for (const auto& c : cases) {
        MAP_GetFace(1)->flags = c.faceFlags;
        EXPECT_EQ(COLLISION_LineOfSight(across, c.mask), c.clear) << c.faceFlags << " " << c.mask;
        EXPECT_EQ(COLLISION_SegmentClearOfFaces(across, c.mask), c.clear);
    }
    MAP_GetFace(1)->flags = 0;
    // From behind the wall, and along it, nothing blocks.
    EXPECT_TRUE(COLLISION_LineOfSight(Segment({U(12), U(8), 0}, {0, U(8), 0}), PASS_PLAYER));
    EXPECT_TRUE(COLLISION_LineOfSight(Segment({0, U(8), -U(4)}, {0, U(8), U(4)}), PASS_PLAYER));
    // The ignore face is skipped by line of sight only.
    COLLISION_SetIgnoreFace(1);
    EXPECT_TRUE(COLLISION_LineOfSight(across, PASS_PLAYER));
    EXPECT_FALSE(COLLISION_SegmentClearOfFaces(across, PASS_PLAYER));
    COLLISION_SetIgnoreFace(-1);
}

// A row of walls in the plane z = 0, two units wide with a unit's gap
// between them, each of two faces (one facing either way): the collision
// octree splits. A segment from a point moving along x to a fixed point
// across the walls passes now through a wall, now through a gap, as a lit
// object's trace to its light does.
TEST_F(Collision, ASegmentDrawnAgainIsAnsweredAsByTheWalkWhateverFaceBlockedTheLastOne)
{
    std::vector<TestVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
    for (int32_t wall = 0; wall < 100; ++wall) {
        const uint32_t base = uint32_t(vertices.size());
        const int32_t x = 3 * wall;
        vertices.insert(vertices.end(), {{x, 0, 0}, {x + 2, 0, 0}, {x + 2, 16, 0}, {x, 16, 0}});
        faces.push_back({base, base + 1, base + 2, base + 3});
        faces.push_back({base + 3, base + 2, base + 1, base});
    }
    TEST_MakeMap(vertices, faces);
    TEST_BuildTrees();
    ASSERT_FALSE(OCTREE_GetOctree(OCTREE_COLLISION)->children.empty());

    FaceBlocker blocker;
    int blocked = 0;
    for (int32_t step = 0; step <= 1200; ++step) {
        const CollisionSegment segment = Segment({step * (U(1) / 4), U(8), -U(10)}, {U(150), U(8), U(10)});
        const bool clear = COLLISION_SegmentClearOfFaces(segment, PASS_PLAYER);
        ASSERT_EQ(COLLISION_SegmentClearOfFacesFrom(segment, PASS_PLAYER, blocker), clear) << step;
        if (clear) {
            EXPECT_EQ(blocker.face, FaceBlocker::NONE) << step;
            continue;
        }
        ++blocked;
        ASSERT_NE(blocker.face, FaceBlocker::NONE) << step;
        EXPECT_TRUE(COLLISION_SegmentCrossesFace(blocker.face, segment, PASS_PLAYER)) << step;
    }
    // Through walls and through gaps alike.
    EXPECT_GT(blocked, 300);
    EXPECT_LT(blocked, 1000);

    // A blocker that the mask now lets through, or one of a tree built
    // since, answers nothing by itself.
    const CollisionSegment throughWall = Segment({U(1), U(8), -U(10)}, {U(1), U(8), U(10)});
    ASSERT_FALSE(COLLISION_SegmentClearOfFacesFrom(throughWall, PASS_PLAYER, blocker));
    MAP_GetFace(blocker.face)->flags = 0x001;
    EXPECT_TRUE(COLLISION_SegmentClearOfFacesFrom(throughWall, PASS_PLAYER, blocker));
    EXPECT_EQ(blocker.face, FaceBlocker::NONE);
    ASSERT_FALSE(COLLISION_SegmentClearOfFacesFrom(throughWall, PASS_MONSTER, blocker));
    MakeRoom();
    TEST_BuildTrees();
    const CollisionSegment across = Segment({0, U(8), 0}, {U(12), U(8), 0});
    EXPECT_FALSE(COLLISION_SegmentClearOfFacesFrom(across, PASS_PLAYER, blocker));
    EXPECT_EQ(blocker.face, 1u);
    EXPECT_TRUE(COLLISION_SegmentClearOfFacesFrom(Segment({U(12), U(8), 0}, {0, U(8), 0}), PASS_PLAYER, blocker));
}

TEST_F(Collision, TracesPreferFacesAtEqualDistanceAndListPassThroughObjects)
{
    MakeRoom();
    TestMapObject* flush = TEST_AddMapObject({U(8), 0, -U(1), U(10), U(4), U(1)});
    TestMapObject* ghost = TEST_AddMapObject(Cube(4, 1, -1, 2), MAPOBJECT_PASSTHROUGH);
    TestMapObject* near = TEST_AddMapObject(Cube(2, 1, -1, 1));
    TEST_BuildTrees();
    near->mapFlags = MAPOBJECT_NOCOLLISIONAGAINST; // not solid: passed by
    const CollisionSegment across = Segment({0, U(2), 0}, {U(12), U(2), 0});
    TraceResult result;
    COLLISION_TraceSegment(result, across, PASS_PLAYER);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.face, 1);
    EXPECT_EQ(result.object, nullptr);
    EXPECT_EQ(result.distance, U(8));
    EXPECT_EQ(COLLISION_GetHitObjects(), (std::vector<CMapObjectBase*>{ghost}));
    (void)flush;

    // With mask 0x80 every object nearer than the face is listed, none hit.
    near->mapFlags = 0;
    COLLISION_TraceSegment(result, across, PASS_PLAYER | PASS_LIST_OBJECTS);
    EXPECT_EQ(result.face, 1);
    EXPECT_EQ(COLLISION_GetHitObjects().size(), 2u);
    // Without the mask the solid object is the hit.
    COLLISION_TraceSegment(result, across, PASS_PLAYER);
    EXPECT_EQ(result.object, near);
    EXPECT_EQ(result.distance, U(2));
    // A segment that starts inside an object does not hit it.
    COLLISION_TraceSegment(result, Segment({U(2) + U(1) / 2, U(2), 0}, {U(6), U(2), 0}), PASS_PLAYER);
    EXPECT_EQ(result.hit, 0);
}

TEST_F(Collision, BoxesAreBlockedBySolidFacesAndObjectsAsTheObjectsFlagsSay)
{
    MakeRoom();
    TestMapObject* crate = TEST_AddMapObject(Cube(0, 0, 4, 2));
    TestMapObject* mover = TEST_AddMapObject(Cube(0, 0, 0, 2), 0, false);
    TEST_BuildTrees();
    QUADTREE_RemoveObject(mover);
    const Box intoWall = {U(7), U(1), 0, U(9), U(3), U(1)};
    const Box intoCrate = {U(1), U(1), U(5), U(2), U(2), U(6)};
    const Box free = {-U(4), U(1), -U(4), -U(3), U(2), -U(3)};
    const struct {
        uint32_t flags;
        bool wall, crate, open;
    } cases[] = {{0, true, true, false},
                 {MAPOBJECT_NOCOLLISION, false, false, false},
                 {MAPOBJECT_NOTHINGCOLLISION, true, false, false}};
    for (const auto& c : cases) {
        mover->mapFlags = c.flags;
        EXPECT_EQ(COLLISION_SegmentBlocked(mover, intoWall), c.wall) << c.flags;
        EXPECT_EQ(COLLISION_SegmentBlocked(mover, intoCrate), c.crate) << c.flags;
        EXPECT_EQ(COLLISION_SegmentBlocked(mover, free), c.open) << c.flags;
    }
    // An object on the ignore list does not block.
    mover->mapFlags = 0;
    COLLISION_IgnoreObject(crate);
    EXPECT_FALSE(COLLISION_SegmentBlocked(mover, intoCrate));
    COLLISION_ClearIgnoreList();
    // An object in no quadtree leaf is not put on the ignore list.
    COLLISION_IgnoreObject(mover);
    EXPECT_TRUE(COLLISION_SegmentBlocked(crate, {U(1), U(1), U(1), U(2), U(2), U(2)}) == false);
    COLLISION_ClearIgnoreList();
}

TEST_F(Collision, AnObjectStandsOnAFloorOrExactlyOnAnotherObjectsTop)
{
    MakeRoom();
    TestMapObject* crate = TEST_AddMapObject(Cube(-4, 0, -4, 4));
    TEST_BuildTrees();
    const struct {
        int32_t bottom; // 16.16
        bool onCrate;
        bool onFloor;
    } cases[] = {{U(4), true, false}, {U(4) + 1, false, false}, {U(4) - 1, false, false}, {0, false, true}};
    for (const auto& c : cases) {
        TestMapObject* standing = TEST_AddMapObject({-U(3), c.bottom, -U(3), -U(1), c.bottom + U(2), -U(1)}, 0, false);
        TraceResult result;
        COLLISION_CheckObjectPosition(result, standing);
        EXPECT_EQ(result.object == crate, c.onCrate) << c.bottom;
        EXPECT_EQ(result.face == 0, c.onFloor) << c.bottom;
        if (c.onFloor) {
            EXPECT_EQ(result.onFacePlane, 1);
            EXPECT_EQ(result.plane.b, 65536);
        }
        OBJECT_RemoveObject(standing);
    }
    TestMapObject* ghost = TEST_AddMapObject({-U(3), U(4), -U(3), -U(1), U(6), -U(1)}, MAPOBJECT_NOCOLLISION, false);
    TraceResult result;
    COLLISION_CheckObjectPosition(result, ghost);
    EXPECT_EQ(result.hit, 0);
}

TEST_F(Collision, ASlopeSteeperThanTheLimitGivesNoGround)
{
    // Ramps rising along x, each first vertex in the middle of its low
    // edge, where the object's corner rests.
    const struct {
        int32_t rise, run;
        bool ground;
    } cases[] = {{10, 20, true}, {20, 10, false}};
    for (const auto& c : cases) {
        const int32_t mx = c.run / 2, my = c.rise / 2;
        TEST_MakeMap({{mx, my, 0}, {0, 0, 0}, {0, 0, 10}, {c.run, c.rise, 10}, {c.run, c.rise, 0}}, {{0, 1, 2, 3, 4}});
        TEST_BuildTrees();
        TestMapObject* object = TEST_AddMapObject({U(mx - 2), U(my), 0, U(mx), U(my + 4), U(2)}, 0, false);
        TraceResult result;
        COLLISION_CheckObjectPosition(result, object);
        EXPECT_EQ(result.hit == 1 && result.face == 0, c.ground) << c.rise << "/" << c.run;
        OBJECT_DeleteAllObjects();
        OCTREE_Free();
        QUADTREE_Clear();
    }
}

TEST_F(Collision, RadiusAndNearFaceQueries)
{
    MakeRoom();
    MAP_GetFace(0)->alpha = 200;
    TestMapObject* close = TEST_AddMapObject(Cube(1, 0, 1));
    TestMapObject* item = TEST_AddMapObject(Cube(-2, 0, 1), MAPOBJECT_PICKUPITEM);
    TestMapObject* behindWall = TEST_AddMapObject(Cube(10, 0, 0));
    TestMapObject* far = TEST_AddMapObject(Cube(14, 0, 14));
    TEST_BuildTrees();
    std::vector<CMapObjectBase*> found;
    COLLISION_ForEachObjectInRadius({0, U(1), 0}, U(12), found, 0);
    EXPECT_EQ(found, (std::vector<CMapObjectBase*>{close, behindWall}));
    found.clear();
    COLLISION_ForEachObjectInRadius({0, U(1), 0}, U(12), found, 1);
    EXPECT_EQ(found, (std::vector<CMapObjectBase*>{close}));
    (void)item;
    (void)far;

    std::vector<uint32_t> faces;
    COLLISION_GetFacesNearPoint({U(7), U(1), 0}, U(2), faces);
    EXPECT_EQ(faces, (std::vector<uint32_t>{0, 1}));
    faces.clear();
    COLLISION_GetFacesNearPoint({-U(4), U(8), 0}, U(2), faces);
    EXPECT_TRUE(faces.empty());

    // The floor is see-through (alpha 200) under the object's feet.
    EXPECT_TRUE(COLLISION_TouchesTransparentFace(close));
    MAP_GetFace(0)->alpha = 255;
    EXPECT_FALSE(COLLISION_TouchesTransparentFace(close));
}

TEST_F(Collision, AMoverTouchingAWallStopsAtOnceButSlidesAlongIt)
{
    MakeRoom();
    TestMapObject* mover = TEST_AddMapObject({U(6), U(1), -U(1), U(8), U(3), U(1)});
    TEST_BuildTrees();
    TraceResult result;
    COLLISION_MoveObject(result, mover, Segment(mover->position, {mover->position.x + U(4), U(1), 0}));
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.face, 1);
    EXPECT_EQ(result.distance, 0);
    EXPECT_EQ(result.onFacePlane, 1);
    COLLISION_MoveObject(result, mover, Segment(mover->position, {mover->position.x, U(1), U(6)}));
    EXPECT_EQ(result.hit, 0);
    EXPECT_EQ(result.distance, COLLISION_NO_DISTANCE);
    // A mover that takes no part in collision meets nothing.
    mover->mapFlags = MAPOBJECT_NOCOLLISION;
    COLLISION_MoveObject(result, mover, Segment(mover->position, {mover->position.x + U(4), U(1), 0}));
    EXPECT_EQ(result.hit, 0);
}

// The collision events go to the objects' AI scripts.
class CollisionEvents : public Collision {
protected:
    bool ScriptedObjects() const override { return true; }
};

TEST_F(CollisionEvents, ARippingProjectileStrikesEachObjectOnceWhileTheyTouch)
{
    MakeRoom();
    CMapObject* monster = AddScripted(Cube(2, 1, -1, 2), MAPOBJECT_MONSTER);
    CMapObject* missile = AddScripted(Cube(-2, 1, 0), MAPOBJECT_MISSILE | MAPOBJECT_RIPPING, false);
    TEST_BuildTrees();
    QUADTREE_RemoveObject(missile);
    TraceResult result;
    COLLISION_MoveObject(result, missile, Segment(missile->position, {missile->position.x + U(4), U(1), 0}));
    EXPECT_EQ(result.hit, 0);
    EXPECT_EQ(Count(missile, "struck"), 1);
    EXPECT_EQ(Count(monster, "struckBy"), 1);
    EXPECT_EQ(monster->activator, missile);
    EXPECT_EQ(Count(missile, "struckBy") + Count(monster, "struck"), 0);
    EXPECT_EQ(missile->struckObject, monster);
    EXPECT_EQ(monster->struckBy, (std::vector<CMapObjectBase*>{missile}));
    // Moving on inside the same object sends nothing more.
    missile->box = Cube(2, 1, 0);
    missile->position = {U(2), U(1), U(0)};
    COLLISION_MoveObject(result, missile, Segment(missile->position, {missile->position.x + U(1), U(1), 0}));
    EXPECT_EQ(Count(missile, "struck"), 1);
    EXPECT_EQ(Count(monster, "struckBy"), 1);
    // Deleting the monster leaves no reference to it.
    missile->ForgetObject(monster);
    EXPECT_TRUE(missile->contacts.empty());
    EXPECT_EQ(missile->struckObject, nullptr);
}

TEST_F(CollisionEvents, ACollectingMoverPicksUpTheItemsBeforeTheWallOnly)
{
    MakeRoom();
    CMapObject* before = AddScripted(Cube(4, 1, 0), MAPOBJECT_PICKUPITEM);
    CMapObject* beyond = AddScripted(Cube(10, 1, 0), MAPOBJECT_PICKUPITEM);
    CMapObject* mover = AddScripted(Cube(0, 1, 0), 0, false);
    TEST_BuildTrees();
    QUADTREE_RemoveObject(mover);
    const CollisionSegment move = Segment(mover->position, {mover->position.x + U(12), U(1), mover->position.z});
    TraceResult result;
    COLLISION_MoveObject(result, mover, move);
    EXPECT_EQ(result.face, 1);
    EXPECT_EQ(Count(before, "pickedUp"), 0);
    mover->mapFlags = MAPOBJECT_COLLECTS;
    COLLISION_MoveObject(result, mover, move);
    EXPECT_EQ(Count(before, "pickedUp"), 1);
    EXPECT_EQ(Count(beyond, "pickedUp"), 0);
    EXPECT_EQ(before->activator, mover);
    EXPECT_EQ(before->collector, mover);
    EXPECT_EQ(beyond->collector, nullptr);
}

TEST_F(Collision, CrossedAndTouchedFacesAreListedWithinTheStoppingDistance)
{
    std::vector<TestVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
    AddCrossingFace(4, vertices, faces);  // face 2: before the wall
    AddCrossingFace(12, vertices, faces); // face 3: beyond it
    MakeRoom(vertices, faces);
    for (uint32_t face : {2u, 3u}) {
        MapFace* f = MAP_GetFace(face);
        f->flags = FACE_MONSTERS_CROSS;
        TEXT_Copy(f->faceAction, "Door");
        f->activation = FACE_ACTIVATION_CROSS;
    }
    TestMapObject* mover = TEST_AddMapObject(Cube(0, 1, 0), MAPOBJECT_MONSTER, false);
    TEST_BuildTrees();
    TraceResult result;
    COLLISION_MoveObject(result, mover, Segment(mover->position, {U(16), U(1), mover->position.z}));
    EXPECT_EQ(result.face, 1);
    EXPECT_EQ(COLLISION_GetTouchedFaces(), (std::vector<uint32_t>{2}));
    COLLISION_ClearTouchedFaces();

    // The wall as a touch face: it still blocks, and is listed for movers
    // that may start it.
    MapFace* wall = MAP_GetFace(1);
    TEXT_Copy(wall->faceAction, "Door");
    TEXT_Copy(wall->arguments[0], "7");
    wall->activation = FACE_ACTIVATION_TOUCH;
    const struct {
        uint8_t activatedBy;
        bool listed;
    } cases[] = {{FACE_BY_MONSTER, true}, {FACE_BY_PLAYER, false}};
    for (const auto& c : cases) {
        wall->activatedBy = c.activatedBy;
        COLLISION_MoveObject(result, mover, Segment(mover->position, {U(16), U(1), mover->position.z}));
        EXPECT_EQ(result.face, 1);
        const std::vector<uint32_t>& touched = COLLISION_GetTouchedFaces();
        EXPECT_EQ(std::count(touched.begin(), touched.end(), 1u) == 1, c.listed) << int(c.activatedBy);
        COLLISION_ClearTouchedFaces();
    }
}

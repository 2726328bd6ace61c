// The map script commands: the map objects of a tag, faces and groups of a
// tag, face actions, the freeze-action word and the running function's own
// fields.
#include "game/frontend/screens/intermission.h"
#include "game/play/light_object.h"
#include "game/play/spawner_object.h"
#include "compiler/map_script_commands.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "tests/game/script/runtime_world.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <cstring>

class MapCommands : public RuntimeWorld {
protected:
    std::string ExtraTypes() override { return "Holder : FaceActionObject { }\n"; }
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        MAPSCRIPT_InstallMapScript(nullptr);
    }

    // Runs the map command with the arguments on the running function; the
    // value it pushed (type 0 for none).
    ScriptValue Run(const char* name, const std::vector<CommandArgument>& arguments = {},
                    MapScriptThread* thread = nullptr)
    {
        ScriptState& state = *MAP_GetMapScriptState();
        RUNTIMEWORLD_PushArguments(state.stack, arguments);
        const int32_t index = MAPSCRIPTCOMMAND_GetCommandIndex(name);
        EXPECT_GE(index, 0) << name;
        MAPSCRIPTCOMMAND_RunCommand(index, thread ? thread : &m_thread, state);
        ScriptValue result = {};
        if (!state.stack.Empty()) {
            result = state.stack.Top();
            state.stack.Pop();
        }
        EXPECT_TRUE(state.stack.Empty()) << name << " left its arguments";
        return result;
    }
    CMapObject* Tagged(const char* type, uint16_t tag, int32_t health = 100)
    {
        CMapObject* object = Spawn(type);
        object->tag = tag;
        object->health = health;
        return object;
    }

    MapScriptThread m_thread;
};

TEST_F(MapCommands, FreezeActionNamesWhatKeepsRunning)
{
    const struct {
        int32_t argument;
        uint32_t word;
    } cases[] = {{63, 0}, {0, 0x3F}, {64, 0x3F}, {0x10, 0x2F}, {-1, 0}};
    for (const auto& c : cases) {
        Run("freezeaction", {c.argument});
        EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), c.word) << c.argument;
    }
}

TEST_F(MapCommands, TheRunningFunctionsOwnFields)
{
    Run("delay", {300});
    EXPECT_EQ(m_thread.delay, 300u);
    // A skipped function runs through its delays.
    m_thread.allowSkip = 1;
    m_thread.skipped = 1;
    Run("delay", {300});
    EXPECT_EQ(m_thread.delay, 0u);
    Run("allowskip", {false});
    EXPECT_EQ(m_thread.allowSkip, 0);
    Run("delaytag", {12});
    EXPECT_EQ(m_thread.waitTag, 12u);
    // fadeoutmusic gives a result of its own, whatever the slot held.
    SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_MAP).boolResult = 1;
    const ScriptValue faded = Run("fadeoutmusic", {30});
    EXPECT_EQ(faded.type, SCRIPT_TYPE_BOOL);
    EXPECT_EQ(SCRIPTVALUE_GetWord(faded), 0);
}

TEST_F(MapCommands, MapObjectsOfATag)
{
    CMapObject* a = Tagged("Imp", 4);
    CMapObject* dead = Tagged("Imp", 4, 0);
    dead->mapFlags = 0x80;
    Tagged("Player", 4, 10);
    Tagged("Imp", 5);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("countmonsterbytag", {4})), 2);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("countmonsterbytag", {-1})), 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("countmonsterbytag", {65536 + 4})), 0);

    // No spawner of the tag: finished.
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("isspawnerfinished", {4})), 1);
    CSpawnerObject* spawner = static_cast<CSpawnerObject*>(Tagged("Spawner", 6));
    Run("loadspawnerobject", {std::string("Imp"), 6});
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("isspawnerfinished", {6})), 0);
    spawner->spawnIndex = 1;
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run("isspawnerfinished", {6})), 1);
    EXPECT_EQ(Error([&] { Run("loadspawnerobject", {std::string("Nobody"), 6}); }),
              "mapscriptcommand_LoadSpawnerObject: Unknown object type, \"Nobody\"!");
    MAP_GetMapScriptState()->stack.Clear();

    // A patrol point of -1 is an empty entry, and the first becomes current.
    Run("setpatrolpoint", {4, -1});
    EXPECT_EQ(a->patrolPoints, std::vector<CObject*>{nullptr});
    EXPECT_EQ(a->patrolIndex, 0);
    Run("setpatrolpoint", {4, 99});
    EXPECT_EQ(a->patrolPoints.size(), 1u);

    Run("removecorpse", {4});
    EXPECT_EQ(dead->flags2, 1u);
    EXPECT_EQ(a->flags2, 0u);
    INTERMISSION_AddKill(); // the dead monster's kill, which its removal takes back
    Run("destroyobject", {4});
    EXPECT_EQ(INTERMISSION_GetKills(), 0);
    EXPECT_TRUE(a->flags & OBJECT_FLAG_REMOVED);

    // New objects at the spots of a tag take the new tag; the spots are
    // found first, so a new object of the spots' tag spawns nothing more.
    CMapObject* spot = Tagged("Medkit", 8);
    spot->position = {W(1), W(2), W(3)};
    spot->angles[0] = 123;
    Run("spawnobjectatmapspot", {std::string("Medkit"), 8, 8});
    CObjectIterator medkits("Medkit");
    std::vector<CMapObject*> found;
    for (CObject* o = medkits.Next(); o; o = medkits.Next())
        found.push_back(MAPOBJECT_GetMapObject(o));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->tag, 8);
    EXPECT_EQ(found[1]->position.z, W(3));
    EXPECT_EQ(found[1]->angles[0], 123u);
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(found[1]).position.y, W(2));
    EXPECT_EQ(Error([&] { Run("spawnobjectatmapspot", {std::string("Nobody"), 8, 8}); }),
              "mapscriptcommand_SpawnObjectAtMapSpot: Unknown type, \"Nobody\"!");
}

TEST_F(MapCommands, FlagNumbersAndTheQuadtree)
{
    CMapObject* object = Tagged("Imp", 3);
    const struct {
        int32_t number;
        uint32_t flags, flags2;
    } cases[] = {{0, 0x1, 0},      {1, 0x2, 0}, {5, 0x20, 0},       {7, 0, 0x1}, {8, 0x4000, 0},
                 {9, 0x800, 0},    {11, 0, 0x10}, {12, 0, 0},       {-1, 0, 0},  {10, 0x800000, 0}};
    for (const auto& c : cases) {
        object->mapFlags = object->flags2 = 0;
        Run("addflag", {3, c.number});
        EXPECT_EQ(object->mapFlags, c.flags) << c.number;
        EXPECT_EQ(object->flags2, c.flags2) << c.number;
        Run("clearflag", {3, c.number});
        EXPECT_EQ(object->mapFlags | object->flags2, 0u) << c.number;
    }
    // The gravity follows flag 0; "nocollisionagainst" takes the object out
    // of the quadtree and clearing it brings it back.
    object->gravityMode = 1;
    Run("addflag", {3, 0});
    EXPECT_EQ(object->gravityMode, 0);
    BuildWall(200, true); // lists the object in the quadtree
    EXPECT_FALSE(object->quadtreeLeaves.empty());
    Run("addflag", {3, 4});
    EXPECT_TRUE(object->quadtreeLeaves.empty());
    Run("clearflag", {3, 4});
    EXPECT_FALSE(object->quadtreeLeaves.empty());
}

TEST_F(MapCommands, FacesAndGroupsOfATagOnly)
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}, {3, 0, 1}}, {{0, 1, 2}, {3, 4, 5}});
    MAP_GetFace(1)->tag = 2;
    MAP_BuildFaceTagGroups();
    // 65536 is tag 0 to a 16-bit face tag: it changes nothing.
    Run("setfacescrolling", {65536, 65536 * 60, 0});
    EXPECT_EQ(MAP_GetFace(0)->shaderEffects, 0u);
    Run("setfacescrolling", {2, 65536 * 60, -65536 * 30});
    float speeds[2];
    memcpy(speeds, MAP_GetFace(1)->effectValues, sizeof(speeds));
    EXPECT_EQ(MAP_GetFace(1)->shaderEffects, 16u);
    EXPECT_FLOAT_EQ(speeds[0], 1.0f);
    EXPECT_FLOAT_EQ(speeds[1], -0.5f);

    Run("setgradientfogcolor", {2, 0x110, 0x22, 0x33, 0x44});
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->gradientFogColour, 0x44102233u);
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->gradientFog, 1);
    Run("setgradientfogrange", {2, 1, 2, 3});
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->gradientFogRange[2], 3u);
    // The volumetric fog is kept with the group as the gradient fog is, and
    // turning either off is kept too: a saved game brings back what shows.
    Run("setvolumetricfogcolor", {2, 200, 210, 230, 255});
    Run("setvolumetricfogrange", {2, 0, 240});
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->volumetricFog, 1);
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->volumetricFogColour, 0xFFC8D2E6u);
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->volumetricFogRange[1], 240);
    Run("disablevolumetricfog", {2});
    Run("disablegradientfog", {2});
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->volumetricFog, 0);
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->gradientFog, 0);

    CLightObject* light = LIGHT_Get(Tagged("Lamp", 9));
    MAP_GetFaceTagGroup(0)->lights = {light};
    light->faceTagGroups = {0};
    Run("ignorelight", {2, 9});
    EXPECT_TRUE(MAP_GetFaceTagGroup(0)->lights.empty());
    EXPECT_EQ(MAP_GetFaceTagGroup(0)->values, std::vector<uint32_t>{9});
    EXPECT_TRUE(light->faceTagGroups.empty()); // the light no longer lights the group
}

TEST_F(MapCommands, FaceActionsOfATag)
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}});
    MAP_GetFace(0)->tag = 7;
    MAP_BuildFaceTagGroups();
    CFaceActionObject* first = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Holder")));
    CFaceActionObject* second = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Holder")));
    first->AddTaggedFaces(7);
    CMapObject* crate = Tagged("Medkit", 3);
    crate->faceAction = second;
    second->attached.push_back(crate);
    Run("attachmapobjecttofaceaction", {3, 7});
    EXPECT_TRUE(second->attached.empty());
    EXPECT_EQ(first->attached, std::vector<CObject*>{crate});
    EXPECT_EQ(crate->faceAction, first);
    // Without a script a face action neither reverts nor is destroyed.
    Run("destroyfaceaction", {7});
    EXPECT_FALSE(first->flags & OBJECT_FLAG_REMOVED);
}

// Face-action objects on test maps: the sample door rising with its rider
// and stopped by what it cannot push, the moves, the saved record, and the
// face-action commands.
#include "core/byte_order.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "compiler/face_action_script_commands.h"
#include "game/play/face_action_commands.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/game_script.h"
#include "game/script/script_dispatch.h"
#include "game/play/camera.h"
#include "game/play/player.h"
#include "tests/game/script/runtime_world.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"
#include "game/world/quadtree.h"

#include <gtest/gtest.h>

#include <cstring>

// Face-action objects are created from types and scripts added to the runtime world, started on
// the tagged faces of a small map, ticked, moved, saved and loaded. The tests check face moves and
// their results, carrying and blocking of objects, the exact bytes of the saved record and the
// records loading refuses, and the face-action script commands. FaceActions builds the script sets
// after the base SetUp and resets the global game mode and skill at teardown, since the checkpoint
// test changes both. FaceActionCommands adds Run, which pushes the arguments on the action's own
// stack, dispatches by name, and pops at most one result, requiring the stack to end empty.
class FaceActions : public RuntimeWorld {
protected:
    std::string ExtraTypes() override
    {
        // Broken names a script that is not there and Startless one with no start state, so that
        // Initialize fails for each; speed 1.5 of Plain shows up in the saved record as W(1) +
        // W(1) / 2.
        return "TestDoor : FaceActionObject { script = \"door.txt\" speed = 64 }\n"
               "Plain : FaceActionObject { speed = 1.5 }\n"
               "NoTag : FaceActionObject { + notagarg }\n"
               "Probe : FaceActionObject { script = \"probe.txt\" }\n"
               "Broken : FaceActionObject { script = \"nosuch.txt\" }\n"
               "Startless : FaceActionObject { script = \"startless.txt\" }\n"
               "Checkpoint : MapObject { }\n"
               "Spot : PlayerStart { }\n";
    }
    std::vector<DefFile> ExtraScripts() override
    {
        // Probe declares "other" before it defines "start", so its start state does not stand at
        // index 0.
        return {{"faceactionscripts/probe.txt", "int hits;\nstate other;\nstate start { mainloop { delay(1); } }\n"
                                                "state other { mainloop { delay(1); } }\n"
                                                "event(\"player reached checkpoint\") { hits += 1; }\n"},
                {"faceactionscripts/startless.txt", "state idle { mainloop { delay(1); } }\n"}};
    }
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        BuildScriptSets();
    }
    void TearDown() override
    {
        GAME_SetGameMode(0);
        gm_skill.SetValue(0);
        RuntimeWorld::TearDown();
    }

    // A door box (x and z -8 to 8, y 0 to 8; top and four sides, tag 1) on a
    // floor; with a ceiling over it at the height when one is given.
    static void MakeDoorMap(int32_t ceiling = 0)
    {
        // Vertices 0 to 3 are the floor at y 0, 4 to 7 the door top at y 8, and 8 to 11 the door's
        // bottom corners; face 0 is the floor, face 1 the top and faces 2 to 5 the sides.
        std::vector<TestVertex> v = {{-32, 0, -32}, {-32, 0, 32}, {32, 0, 32}, {32, 0, -32}, // floor
                                     {-8, 8, -8},   {-8, 8, 8},   {8, 8, 8},   {8, 8, -8},   // door top
                                     {-8, 0, -8},   {-8, 0, 8},   {8, 0, 8},   {8, 0, -8}};
        std::vector<std::vector<uint32_t>> faces = {{0, 1, 2, 3},  {4, 5, 6, 7},  {8, 4, 7, 11},
                                                    {9, 10, 6, 5}, {8, 9, 5, 4}, {11, 7, 6, 10}};
        if (ceiling) {
            // The ceiling's four vertices follow the twelve above, so base is 12 and the ceiling
            // becomes face 6.
            const uint32_t base = uint32_t(v.size());
            v.insert(v.end(), {{-16, ceiling, -16}, {16, ceiling, -16}, {16, ceiling, 16}, {-16, ceiling, 16}});
            faces.push_back({base, base + 1, base + 2, base + 3});
        }
        TEST_MakeMap(v, faces);
        for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
            MAP_GetFace(i)->alpha = 255;
        // Faces 1 to 5 get tag 1 before the tag groups are built; the tests use group 0 for this
        // tag.
        for (uint32_t i = 1; i <= 5; ++i)
            MAP_GetFace(i)->tag = 1;
        MAP_BuildFaceTagGroups();
    }
    // A small map object with its box at the position.
    CMapObject* Crate(FixedVector position, int32_t radius = W(2), int32_t height = W(4))
    {
        CMapObject* crate = Spawn("Medkit");
        crate->radius = radius;
        crate->height = height;
        crate->SetPositionFromVector(position);
        return crate;
    }
    // A face action of the type started on a face, as touching it does.
    static CFaceActionObject* Start(const char* type, uint32_t faceIndex, int32_t tag, CObject* activator = nullptr)
    {
        // EXPECT rather than ASSERT is used because gtest's ASSERT macros work only in functions
        // returning void.
        CFaceActionObject* action = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        EXPECT_NE(action, nullptr) << type;
        FACEACTION_Start(action, tag, *MAP_GetFace(faceIndex), activator);
        return action;
    }
    static int32_t TopY()
    {
        // The first vertex of face 1 is a corner of the door top, at W(8) before any move.
        return MAP_GetVertex(MAP_GetFace(1)->vertexIndices[0])->y;
    }
};

TEST_F(FaceActions, TheSampleDoorRisesCarryingItsRider)
{
    MakeDoorMap();
    CMapObject* rider = Crate({0, W(8), 0});
    TEST_BuildTrees();
    rider->SetStandingFace(1, MAP_GetFace(1)->plane);
    TEXT_Copy(MAP_GetFace(1)->arguments[0], "1");
    TEXT_Copy(MAP_GetFace(1)->arguments[1], "64");
    CFaceActionObject* door = Start("TestDoor", 1, 1);
    MAP_GetFaceTagGroup(0)->lights = {rider}; // no light: the move's relink lets go of it
    // Starting on tag 1 takes all five tagged faces.
    EXPECT_EQ(door->faces, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(door->speed, W(64));
    for (int tick = 0; tick < 30; ++tick)
        OBJECT_TickObjects();
    // At 64 units per 60 ticks, 30 ticks raise the top by 64 * 65536 * 30 / 60 = 2,097,152, half
    // the way; the rider stands on it at the same height.
    EXPECT_EQ(TopY(), W(8) + 64 * 65536 * 30 / 60);
    EXPECT_EQ(rider->position.y, TopY());
    // 70 ticks in all are more than the 60 the move needs, so the top stops at W(8) + W(64) =
    // W(72).
    for (int tick = 0; tick < 40; ++tick)
        OBJECT_TickObjects();
    // Arrived: 64 units up in a second, the rider on top; the step is 0
    // while it stands open.
    EXPECT_EQ(TopY(), W(72));
    EXPECT_EQ(rider->position.y, W(72));
    EXPECT_EQ(door->step.y, 0);
    EXPECT_EQ(door->state.currentState, uint32_t(SCRIPTSTATE_FindState(*door->script, "open")));
    const FaceTagGroup* group = MAP_GetFaceTagGroup(0);
    EXPECT_TRUE(group->lights.empty()); // the moved group took its lights again
    EXPECT_EQ(group->bounds.maxY, W(72));
    // Element 13 of the group's transform holds its 64-unit rise, as a float.
    EXPECT_FLOAT_EQ(group->transform[13], 64.0f);
}

TEST_F(FaceActions, WhatCannotBePushedOutOfTheWayBlocksTheMove)
{
    // The ceiling is at 32, and the crate from y 20 to 30 has only 2 units of room above it.
    MakeDoorMap(32);
    CMapObject* crate = Crate({0, W(20), 0}, W(2), W(10));
    TEST_BuildTrees();
    CFaceActionObject* door = Start("Plain", 1, 1);
    // Half way up the door meets the crate, which the ceiling holds.
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFace(door, 64, 0, 90, 64, 8), 0);
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFace(door, 64, 0, 90, 64, 16), 2);
    EXPECT_EQ(door->blocked, std::vector<CObject*>{crate});
    EXPECT_EQ(crate->position.y, W(20));
    // The faces stay where the move put them.
    EXPECT_EQ(TopY(), W(8) + 64 * 65536 * 16 / 60);
    // A monster passes the ceiling: it is pushed up on top.
    crate->mapFlags = MAPOBJECT_MONSTER;
    // Face 6 is the ceiling added by MakeDoorMap(32); with this flag the monster is pushed through
    // it.
    MAP_GetFace(6)->flags = FACE_MONSTERS_CROSS;
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFace(door, 64, 0, 90, 64, 17), 0);
    EXPECT_TRUE(door->blocked.empty());
    // Out of the plane by as much again as it was in.
    EXPECT_EQ(crate->position.y, 2 * TopY() - W(20));
}

TEST_F(FaceActions, MovesAndTheirResults)
{
    MakeDoorMap();
    TEST_BuildTrees();
    CFaceActionObject* door = Start("Plain", 1, 1);
    CFaceActionObject* none = Start("NoTag", 1, 1);
    // NoTag has the notagarg flag, so starting it on tag 1 takes no faces.
    EXPECT_TRUE(none->faces.empty());
    const struct {
        const char* what;
        CFaceActionObject* action;
        int32_t speed, yaw, pitch, distance, ticks;
        int32_t result;
        FixedVector offset;
    } linear[] = {
        {"no faces arrive at once", none, 64, 0, 90, 64, 1, 1, {}},
        {"0 ticks stand at rest", door, 64, 0, 90, 64, 0, 0, {0, 0, 0}},
        {"0 distance has arrived", door, 64, 0, 90, 0, 0, 1, {0, 0, 0}},
        {"along yaw 90 is x", door, 60, 90, 0, 100, 2, 0, {W(2), 0, 0}},
        {"yaw -90 is -x", door, 60, -90, 0, 100, 2, 0, {-W(2), 0, 0}},
        {"down", door, 60, 0, 270, 100, 60, 0, {0, -W(60), 0}},
        {"never past the distance", door, 60, 180, 0, 3, 600, 1, {0, 0, -W(3)}},
    };
    // Each call places the faces from their load position, so offsets are measured from loadX,
    // loadY and loadZ and do not add up across cases. Speed 60 is one unit a tick: yaw 90 for 2
    // ticks gives x + W(2), and pitch 270 for 60 ticks gives y - W(60). Yaw 180 goes along -z, and
    // 600 ticks would go 600 units, but the move stops at distance 3 with result 1.
    for (const auto& c : linear) {
        EXPECT_EQ(FACEACTIONCOMMAND_MoveFace(c.action, c.speed, c.yaw, c.pitch, c.distance, c.ticks), c.result)
            << c.what;
        if (c.action == door) {
            const MapVertex* v = MAP_GetVertex(MAP_GetFace(1)->vertexIndices[0]);
            EXPECT_EQ(v->x - v->loadX, c.offset.x) << c.what;
            EXPECT_EQ(v->y - v->loadY, c.offset.y) << c.what;
            EXPECT_EQ(v->z - v->loadZ, c.offset.z) << c.what;
        }
    }
    // A quarter of the period is a quarter turn, less the rounding of the
    // angle unit; a period of 0 and no faces move nothing.
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFaceCircular(door, 10, 20, 30, 4, 60), 0);
    const MapVertex* v = MAP_GetVertex(MAP_GetFace(1)->vertexIndices[0]);
    // The tolerance of 2 covers the angle rounding the comment above names.
    EXPECT_NEAR(v->x - v->loadX, W(10), 2);
    EXPECT_NEAR(v->y - v->loadY, W(30), 2);
    EXPECT_NEAR(v->z - v->loadZ, 0, W(1) / 100);
    // The x is kept to show that the call with period 0 leaves the vertex where it was.
    const int32_t x = v->x;
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFaceCircular(door, 10, 20, 30, 0, 60), 0);
    EXPECT_EQ(v->x, x);
    EXPECT_EQ(FACEACTIONCOMMAND_MoveFaceCircular(none, 10, 20, 30, 4, 60), 0);
}

TEST_F(FaceActions, TheConveyorCarriesWhatRestsOnTheFaces)
{
    MakeDoorMap();
    CMapObject* rider = Crate({0, W(8), 0});
    TEST_BuildTrees();
    rider->SetStandingFace(1, MAP_GetFace(1)->plane);
    CCamera* camera = CAMERA_Get(Spawn("Camera"));
    camera->followed = rider;
    CFaceActionObject* belt = Start("Plain", 1, 1);
    const int32_t velocity[3] = {6, 0, -3};
    // One call moves the rider by a sixtieth of the velocity: 6 * 65536 / 60 = 6553 in x, and -3 *
    // 65536 / 60 = -3276 in z, since integer division truncates toward zero.
    belt->ScrollFaces(velocity);
    EXPECT_EQ(rider->position.x, 6 * 65536 / 60);
    EXPECT_EQ(rider->position.z, -3 * 65536 / 60);
    EXPECT_EQ(rider->standingFace, 1);
    EXPECT_EQ(camera->position.x, rider->position.x); // placed on its target again
    // The belt's faces stay.
    EXPECT_EQ(TopY(), W(8));
}

namespace {

std::vector<uint8_t> Bytes(const CMemoryFile& stream)
{
    // Copies the whole contents of the memory file, for comparing records byte for byte.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Builds the bytes a record is expected to hold, each u32 in the order BYTEORDER_WriteU32 writes
// it.
class Writer {
public:
    Writer& u32(uint32_t value)
    {
        uint8_t b[4];
        BYTEORDER_WriteU32(b, value);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    // A text is its length as a u32 followed by its characters, with no terminator.
    Writer& text(const char* value)
    {
        u32(uint32_t(strlen(value)));
        bytes.insert(bytes.end(), value, value + strlen(value));
        return *this;
    }
    std::vector<uint8_t> bytes;
};

} // namespace

TEST_F(FaceActions, TheSavedRecordComesBackByteForByte)
{
    MakeDoorMap();
    CMapObject* activator = Spawn("Imp");
    CMapObject* carried = Spawn("Medkit");
    CFaceActionObject* action = Start("Plain", 1, 1, activator);
    TEXT_Copy(action->arguments[1], "abc");
    action->actionFlags = 0x5;
    action->step = {1, -2, 3};
    action->attached = {carried};
    action->soundsToRestart.push_back({"hum.wav", 0.5f, 1, 3, 4410});
    CMemoryFile saved;
    action->type->Save(action, saved);

    CMemoryFile state;
    SCRIPTSTATE_Save(action->state, state);
    Writer expected;
    // The sound count of 1 comes first, then the sound's fields in an order other than its
    // initializer's: the bits of volume 0.5 (0x3F000000 as an IEEE float), 3, the name, 1 and
    // 4410.
    expected.u32(1).u32(0x3F000000).u32(3).text("hum.wav").u32(1).u32(4410);
    expected.u32(uint32_t(W(1) + W(1) / 2));
    expected.text("").text("abc").text("").text("").text("");
    // The flags are followed by the step, with -2 written as its two's complement, and then the
    // face count of 5 and faces 1 to 5.
    expected.u32(0x5).u32(1).u32(uint32_t(-2)).u32(3);
    expected.u32(5).u32(1).u32(2).u32(3).u32(4).u32(5);
    expected.bytes.insert(expected.bytes.end(), state.GetData(), state.GetData() + state.GetSize());
    state.Close();
    // After the script state come a count of 0, a count of 1 with the carried object's index, and
    // the activator's index; objects are saved as indices.
    expected.u32(0).u32(1).u32(uint32_t(OBJECT_GetObjectIndex(carried))).u32(uint32_t(OBJECT_GetObjectIndex(activator)));
    EXPECT_EQ(Bytes(saved), expected.bytes);

    // Into a fresh object: the same record again once the indices are
    // objects.
    CFaceActionObject* copy = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Plain")));
    saved.Seek(0, 0);
    // Load reads the indices back and AfterLoad turns them into objects, so the activator is
    // checked only after both; the faces point at the loaded copy again.
    copy->type->Load(copy, saved);
    copy->type->AfterLoad(copy);
    EXPECT_EQ(copy->activator, activator);
    EXPECT_EQ(MAP_GetFace(3)->faceActionObject, copy);
    CMemoryFile again;
    copy->type->Save(copy, again);
    // Saving the loaded copy gives the same bytes, so the record survives a full round trip.
    EXPECT_EQ(Bytes(again), Bytes(saved));
    again.Close();
    saved.Close();
}

TEST_F(FaceActions, LoadingRefusesARecordThatDoesNotFit)
{
    MakeDoorMap();
    CFaceActionObject* action = Start("Plain", 1, 1);
    CMemoryFile saved;
    action->type->Save(action, saved);
    const std::vector<uint8_t> good = Bytes(saved);
    saved.Close();
    // Offsets: 0 sounds, 4 speed, 8 argument 0's length ("1"), 13.. the other
    // four, 29 flags, 33 step, 45 face count, 49.. faces.
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        BYTEORDER_WriteU32(bytes.data() + at, value);
        return bytes;
    };
    Writer longName;
    // One sound with a volume of 0, then 0 and a name length of 260; the 400 bytes after it are
    // enough, so only the length itself can be refused.
    longName.u32(1).u32(0).u32(0).u32(260);
    longName.bytes.resize(longName.bytes.size() + 400, 'x');
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a sound count beyond the bytes", with(0, 100000)},
        {"a sound name of 260 characters", longName.bytes},
        {"an argument of 32 characters", with(8, 32)},
        {"a face outside the map", with(49, 6)},
        {"a face count beyond the bytes", with(45, 1000)},
        {"a record that ends early", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"an object index below -1", with(good.size() - 4, uint32_t(-2))},
    };
    for (const auto& c : cases) {
        // The bytes are declared before the stream that borrows them, so they outlive it to the
        // end of each pass.
        std::vector<uint8_t> bytes = c.bytes;
        CMemoryFile stream;
        stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(Error([&] { action->type->Load(action, stream); }), "CFaceActionObject::Load: Corrupt face action!")
            << c.what;
    }
    // An index past the object list is refused once the list is complete.
    std::vector<uint8_t> bytes = with(good.size() - 4, 999);
    CMemoryFile stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    action->type->Load(action, stream);
    EXPECT_EQ(Error([&] { action->type->AfterLoad(action); }), "CFaceActionObject::AfterLoad: Corrupt face action!");
}

TEST_F(FaceActions, BindingNeedsTheScriptAndItsStartState)
{
    EXPECT_EQ(Error([] { OBJECT_CreateObject(OBJECTTYPE_FindType("Broken")); }),
              "CFaceActionObject::Initialize: Couldn't find script \"nosuch.txt\" for face action \"Broken\"!");
    EXPECT_EQ(Error([] { OBJECT_CreateObject(OBJECTTYPE_FindType("Startless")); }),
              "CFaceActionObject::Initialize: No spawn state found in script \"startless.txt\"!");
    // The state named "start" is the current state, wherever it stands.
    CFaceActionObject* probe = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Probe")));
    // The current state is found by the name "start", not by position; in probe.txt it is not
    // state 0.
    EXPECT_EQ(probe->state.currentState, uint32_t(SCRIPTSTATE_FindState(*probe->script, "start")));
    EXPECT_NE(probe->state.currentState, 0u);
    // Property names ignore letter case, and Probe, which sets no speed, reads 0.
    EXPECT_EQ(probe->GetIntProperty("SPEED"), 0);
    EXPECT_EQ(Error([&] { probe->GetIntProperty("height"); }),
              "CFaceActionObject::GetIntProperty: Unknown int property \"height\" in object \"Probe\"!");
    EXPECT_EQ(FACEACTION_GetDefaultFlags(OBJECTTYPE_FindType("NoTag")), FACEACTION_NOTAGARG);
    EXPECT_FALSE(probe->type->Damage(probe, nullptr, 10, 0));
}

TEST_F(FaceActions, TheTickStandsStillWhileFaceActionsAreFrozenAndNeedsAnEmptyStack)
{
    CFaceActionObject* probe = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Probe")));
    OBJECT_TickObjects();
    EXPECT_EQ(probe->state.delay, 0u);
    // With freeze action 0x10 set, two ticks leave the program counter where it was.
    GAMESCRIPT_SetFreezeAction(0x10);
    const uint32_t pc = probe->state.programCounter;
    OBJECT_TickObjects();
    OBJECT_TickObjects();
    EXPECT_EQ(probe->state.programCounter, pc);
    GAMESCRIPT_SetFreezeAction(0);
    // With a value left on the stack and no delay, the next tick runs the script, finds the stack
    // not empty and stops the game; the stack is cleared afterwards for teardown.
    probe->state.stack.PushInt(1);
    probe->state.delay = 0;
    EXPECT_EQ(Fatal([] { OBJECT_TickObjects(); }), "CFaceActionObject::Tick: Stack not properly freed for object \"Probe\"!");
    probe->state.stack.Clear();
}

TEST_F(FaceActions, RemovedObjectsLeaveTheListsAndTheActivator)
{
    CFaceActionObject* action = FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Plain")));
    CMapObject* a = Spawn("Imp");
    CMapObject* b = Spawn("Imp");
    action->attached = {a, b, a};
    action->blocked = {a};
    action->activator = a;
    // With a replacement, every entry of the removed object turns into it, duplicates kept, and so
    // does the activator; with nullptr, its entries are dropped and the activator is cleared.
    action->type->ObjectRemoved(action, a, b);
    EXPECT_EQ(action->attached, (std::vector<CObject*>{b, b, b}));
    EXPECT_EQ(action->activator, b);
    action->type->ObjectRemoved(action, b, nullptr);
    EXPECT_TRUE(action->attached.empty());
    EXPECT_TRUE(action->blocked.empty());
    EXPECT_EQ(action->activator, nullptr);
}

class FaceActionCommands : public FaceActions {
protected:
    // Runs the command on the action; the value it pushed (type 0 for none).
    ScriptValue Run(CFaceActionObject* action, const char* name, const std::vector<CommandArgument>& arguments = {})
    {
        ScriptValueList& stack = action->state.stack;
        RUNTIMEWORLD_PushArguments(stack, arguments);
        const int32_t index = FACEACTIONSCRIPTCOMMAND_GetCommandIndex(name);
        EXPECT_GE(index, 0) << name;
        // The command runs on the action's own script and state, so its arguments and its result
        // share the action's stack.
        FACEACTIONSCRIPTCOMMAND_RunCommand(index, action, *action->script, action->state);
        ScriptValue result = {};
        // A void command pushes nothing, so the result stays zeroed with type 0.
        if (!stack.Empty()) {
            result = stack.Top();
            stack.Pop();
        }
        // Anything still on the stack means the command popped fewer values than were pushed.
        EXPECT_TRUE(stack.Empty()) << name;
        return result;
    }
    CFaceActionObject* Probe() { return FACEACTION_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("Probe"))); }
};

TEST_F(FaceActionCommands, ArgumentsFlagsAndStates)
{
    CFaceActionObject* probe = Probe();
    const char* texts[5] = {"12abc", "", " -5", "99999999999", "x"};
    for (int i = 0; i < 5; ++i)
        TEXT_Copy(probe->arguments[i], texts[i]);
    // Leading digits are read and the rest is ignored ("12abc" is 12), a leading space is skipped
    // (" -5" is -5), a number too large saturates at INT32_MAX, and empty or non-numeric text is
    // 0.
    const int32_t numbers[5] = {12, 0, -5, INT32_MAX, 0};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(SCRIPTVALUE_GetWord(Run(probe, "getargument", {i})), numbers[i]) << i;
    // Only arguments 0 to 4 exist; 5 and -1 stop the command with its index in the message.
    for (int32_t n : {5, -1})
        EXPECT_EQ(Error([&] { Run(probe, "getargument", {n}); }),
                  "faceactionscriptcommand_GetArgument: Bad argument, " + std::to_string(n) +
                      " in face action, \"Probe\"!");
    // The refused calls left their argument on the stack, so it is cleared before the next
    // command.
    probe->state.stack.Clear();
    char text[128];
    SCRIPTVALUE_GetString(Run(probe, "getstringargument", {0}), text);
    EXPECT_STREQ(text, "12abc");

    const struct {
        int32_t flag;
        uint32_t bit;
    } flags[] = {{0, 0}, {1, 0x2}, {2, 0x4}, {3, 0x8}, {4, 0x10}, {5, 0}};
    for (const auto& f : flags) {
        probe->actionFlags = 0;
        Run(probe, "addflag", {f.flag});
        EXPECT_EQ(probe->actionFlags, f.bit) << f.flag;
        probe->actionFlags = 0x1F;
        Run(probe, "clearflag", {f.flag});
        EXPECT_EQ(probe->actionFlags, 0x1Fu & ~f.bit) << f.flag;
    }

    // Probe has two states, start and other, so state 2 is invalid while state 0 is accepted.
    EXPECT_EQ(Error([&] { Run(probe, "changestate", {2}); }), "faceactionscriptcommand_ChangeState: Invalid state, \"2\"!");
    probe->state.stack.Clear();
    Run(probe, "changestate", {0});
    EXPECT_EQ(probe->state.currentState, 0u);
    // An unknown sound file has length 0.
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(probe, "getsoundlength", {std::string("nosuch.wav")})), 0);

    // Without faces the circle gives a result of its own.
    SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_FACEACTION).intResult = 77;
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(probe, "movefacecircular", {1, 1, 1, 1, 1})), 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(probe, "moveface", {1, 1, 1, 1, 1})), 1);
}

TEST_F(FaceActionCommands, TheActivatorIsPushedMovedAndKilled)
{
    CFaceActionObject* probe = Probe();
    CPlayer* hero = PLAYER_Get(Spawn("Player", {W(1), 0, W(1)}));
    hero->health = 100;
    probe->activator = hero;
    hero->impulse = {10, 20, 30};
    // The activator's impulse grows by 4096 per unit given: x goes from 10 to 10 + 4096 and z from
    // 30 to 30 + 3 * 4096.
    Run(probe, "thrust", {1, 2, 3, 0});
    EXPECT_EQ(hero->impulse.x, 10 + 4096);
    EXPECT_EQ(hero->impulse.z, 30 + 3 * 4096);
    // Here y is replaced, not added to: 20 becomes 5 * 4096 = 20480, and x keeps its value.
    Run(probe, "thrusty", {5, 1});
    EXPECT_EQ(hero->impulse.y, 5 * 4096);
    EXPECT_EQ(hero->impulse.x, 10 + 4096);

    CMapObject* target = Spawn("Checkpoint", {W(5), W(7), W(1)});
    target->tag = 30;
    target->angles[0] = 111;
    target->angles[2] = 333;
    // The checkpoint tagged 30 at x 5 lies straight along +x from the hero at x 1 and the same z,
    // so the impulse becomes 2 * 4096 in x and 0 in z, replacing the earlier values.
    Run(probe, "thrusttowardsobject", {30, 2, 1});
    EXPECT_EQ(hero->impulse.x, 2 * 4096);
    EXPECT_EQ(hero->impulse.z, 0);
    hero->landingDip = 5;
    hero->bobSide = 3;
    // False takes the spot's angles, as the later test shows with both choices.
    Run(probe, "teleport", {30, false});
    EXPECT_EQ(hero->position.y, W(7));
    EXPECT_EQ(hero->angles[0], 111u);
    EXPECT_EQ(hero->angles[2], 333u);
    EXPECT_EQ(hero->impulse.x, 0);
    EXPECT_EQ(hero->landingDip, 0); // the view sits still after the teleport
    EXPECT_EQ(hero->bobSide, 0);

    probe->blocked = {target};
    Run(probe, "killblockedobjects");
    Run(probe, "killactivator", {true});
    EXPECT_EQ(target->health, 0);
    EXPECT_EQ(hero->health, 0);
    // Without an activator nothing happens.
    probe->activator = nullptr;
    hero->health = 100;
    const FixedVector impulse = hero->impulse;
    Run(probe, "killactivator", {false});
    Run(probe, "thrust", {1, 2, 3, 1});
    EXPECT_EQ(hero->health, 100);
    EXPECT_EQ(hero->impulse.x, impulse.x);
}

// A teleport puts the activator on the spot, facing the spot's way unless
// told to keep its own, and at rest: a player running or falling into a
// teleporter arrives there and stays, the view with it.
TEST_F(FaceActionCommands, ATeleportPutsTheActivatorOnTheSpotAtRest)
{
    struct Case {
        const char* name;
        bool keepAngles;
        bool player;
    };
    const Case cases[] = {
        {"player, the spot's angles", false, true},
        {"player, its own angles", true, true},
        {"thing, the spot's angles", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFaceActionObject* probe = Probe();
        CMapObject* spot = Spawn("Checkpoint", {W(40), W(3), W(-25)});
        spot->tag = 31;
        spot->angles[0] = 0x40000000u;
        spot->angles[1] = 0x10000000u;
        // An existing player is reused; one is spawned only when none is found.
        CMapObject* mover = c.player ? PLAYER_GetPlayer() : nullptr;
        if (!mover)
            mover = c.player ? PLAYER_Get(Spawn("Player", {W(1), 0, W(1)})) : Spawn("Checkpoint", {W(2), 0, W(2)});
        ASSERT_NE(mover, nullptr);
        mover->health = 100;
        mover->SetPosition(W(1), W(9), W(1));
        mover->angles[0] = 0x01000000u;
        mover->angles[1] = 0xF0000000u;
        // Running and falling.
        mover->velocity = {W(6), W(-9), W(4)};
        mover->impulse = {W(1), 0, W(1)};
        probe->activator = mover;
        Run(probe, "teleport", {31, c.keepAngles});
        EXPECT_EQ(mover->position.x, W(40));
        EXPECT_EQ(mover->position.y, W(3));
        EXPECT_EQ(mover->position.z, W(-25));
        EXPECT_EQ(mover->angles[0], c.keepAngles ? 0x01000000u : 0x40000000u);
        EXPECT_EQ(mover->angles[1], c.keepAngles ? 0xF0000000u : 0x10000000u);
        EXPECT_EQ(mover->velocity.x, 0) << "it goes on running past the spot";
        EXPECT_EQ(mover->velocity.y, 0) << "it goes on falling past the spot";
        EXPECT_EQ(mover->velocity.z, 0);
        EXPECT_EQ(mover->impulse.x, 0);
        // The spot's tag is cleared, so the next pass's new spot is the only one tagged 31.
        spot->tag = 0;
    }
}

TEST_F(FaceActionCommands, FacesZonesAndTheirRiders)
{
    MakeDoorMap();
    MapZone* zones = MAP_AllocateZones(2);
    zones[0].tag = 9;
    zones[1].tag = 10;
    CMapObject* rider = Crate({0, W(8), 0});
    rider->SetStandingFace(1, MAP_GetFace(1)->plane);
    CFaceActionObject* probe = Probe();
    probe->AddTaggedFaces(1);
    // 0x1FF gives an alpha of 0xFF.
    Run(probe, "setfacealpha", {0x1FF});
    EXPECT_EQ(MAP_GetFace(2)->alpha, 0xFF);
    // Face flag 13 is bit 0x1000, flag 1 is bit 0x1, and after 13 is cleared, adding 14 leaves
    // only 0x1.
    Run(probe, "addfaceflag", {13});
    EXPECT_EQ(MAP_GetFace(1)->flags, 0x1000u);
    EXPECT_EQ(rider->standingFace, 1);
    // Faces the riders may now fall through let go of them.
    Run(probe, "addfaceflag", {1});
    EXPECT_EQ(rider->standingFace, -1);
    Run(probe, "clearfaceflag", {13});
    Run(probe, "addfaceflag", {14});
    EXPECT_EQ(MAP_GetFace(1)->flags, 0x1u);
    // Only the zone tagged 9 takes the type; the one tagged 10 keeps 0.
    Run(probe, "setzonetype", {9, 2});
    EXPECT_EQ(zones[0].type, 2u);
    EXPECT_EQ(zones[1].type, 0u);
}

TEST_F(FaceActionCommands, CheckpointsByGameModeAndSkill)
{
    MakeDoorMap();
    MAP_GetFace(0)->faceActionState = 1;
    CPlayer* hero = PLAYER_Get(Spawn("Player"));
    hero->score = 1234567;
    CMapObject* spot = Spawn("Checkpoint", {W(3), W(4), W(5)});
    spot->tag = 12;
    spot->angles[0] = 77;
    CMapObject* start = Spawn("Spot");
    CFaceActionObject* probe = Probe();
    const int32_t hits = SCRIPTVALUE_GetWord(probe->state.variables[0]);

    GAME_SetGameMode(1);
    MAP_SetMapTime(3750);
    // In game mode 1 the time is shown: 3750 ticks at 60 a second are 62.5 seconds, shown as
    // 01:02.50.
    FACEACTIONCOMMAND_ActivateCheckpoint(12);
    EXPECT_EQ(HudText(2), "Checkpoint time: 01:02.50");
    GAME_SetGameMode(4);
    FACEACTIONCOMMAND_ActivateCheckpoint(12);
    // In mode 4 the score is shown with thousands separators; in neither mode does the player
    // start move, x staying 0.
    EXPECT_EQ(HudText(2), "Checkpoint score: 1,234,567");
    EXPECT_EQ(start->position.x, 0);

    GAME_SetGameMode(0);
    // In mode 0 the player start takes the spot's position and angle, the player's score is kept,
    // and face 0's state of 1 becomes 2.
    FACEACTIONCOMMAND_ActivateCheckpoint(12);
    EXPECT_EQ(start->position.z, W(5));
    EXPECT_EQ(start->angles[0], 77u);
    EXPECT_EQ(hero->checkpointScore, 1234567u);
    EXPECT_EQ(HudText(2), "Checkpoint reached.");
    EXPECT_EQ(MAP_GetFace(0)->faceActionState, 2u);
    // The tick delivers the "player reached checkpoint" event, whose handler in probe.txt adds 1
    // to hits.
    OBJECT_TickObjects();
    EXPECT_EQ(SCRIPTVALUE_GetWord(probe->state.variables[0]), hits + 1);

    // A skill without checkpoints moves no player start.
    testing::internal::CaptureStdout();
    SKILL_Construct();
    testing::internal::GetCapturedStdout();
    gm_skill.SetValue(3); // "Hardcore"
    ASSERT_TRUE(SKILL_GetFlags(GAME_GetSkill()) & 0x200);
    start->position = {};
    hero->checkpointScore = 0;
    // The HUD is reset so that the empty text shows the checkpoint put nothing on it.
    HUD_Reset();
    FACEACTIONCOMMAND_ActivateCheckpoint(12);
    EXPECT_EQ(start->position.z, 0);
    EXPECT_EQ(hero->checkpointScore, 0u);
    EXPECT_EQ(HudText(2), "");
    SKILL_Destruct();
}

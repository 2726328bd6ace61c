// The map module's face-action rules (who may start a face's action, what
// counts as switched on, the use key) over the game's face-action class.
#include "core/error.h"
#include "core/text.h"
#include "compiler/script_compiler.h"
#include "compiler/script_record.h"
#include "game/script/face_action_object.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/face_action.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Shorthand that gives the tests the face-action part of an object that a face points at, read
// through FACEACTION_Get.
CFaceActionObject* Action(CObject* object)
{
    return FACEACTION_Get(object);
}

// A face-action script whose "reactivate" event is taken from the next tick
// on: the event it then runs tells that it was sent.
ScriptRecord* ReactivatingScript()
{
    // The record is static, so it is compiled only on a call that finds no code in it; later calls
    // return the same compiled record to every test that asks.
    static ScriptRecord record;
    if (!record.code) {
        const char text[] = "state start\n{\n    mainloop\n    {\n    }\n}\n"
                            "event(\"reactivate\")\n{\n}\n";
        // The source goes to the compiler as a heap buffer; sizeof(text) counts the terminating
        // zero, so the copy stays a terminated string.
        char* source = static_cast<char*>(malloc(sizeof(text)));
        memcpy(source, text, sizeof(text));
        TEXT_Copy(record.name, "reactivating.txt");
        TEXT_Copy(record.folder, "faceactionscripts");
        // The text is compiled in the face-action language, so event("reactivate") is an event
        // that MAP_ActivateFaceAction can make the script run.
        SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_FACEACTION), record, source);
    }
    return &record;
}

// The event the action's script runs, "" for none.
std::string RunningEvent(const CFaceActionObject* action)
{
    // A currentEvent below zero means no event is running, and an action with no script also gives
    // "", so a test can compare against a plain string.
    const int32_t event = action->state.currentEvent;
    return action->script && event >= 0 ? action->script->events[size_t(event)].name : "";
}

// Each test starts with four faces, registered Door, Lift and Exit face-action types, a Monster
// map-object type, and three map objects to try as activators.
class FaceActions : public WorldTest {
protected:
    void SetUp() override
    {
        // The class is registered before the types are built; TearDown clears the built-in class
        // again, so every test starts from this registration.
        FACEACTION_LendClass();
        // Exit's "+ notagarg" is what lets it start with a target that is not a valid tag, as
        // TargetTagMustBeValidUnlessTheTypeHasNoTagArgument shows.
        TEST_BuildTypes({{"actions.txt", "Door : FaceActionObject { }\nLift : FaceActionObject { }\n"
                                         "Exit : FaceActionObject { + notagarg }\n"
                                         "Monster : MapObject { }\n"}});
        // Face 0 is the trigger; faces 1 and 2 carry tag 7.
        MAP_AllocateFaces(4);
        // An action with target "7" takes these two faces in index order, so its faces read {1,
        // 2}.
        MAP_GetFace(1)->tag = 7;
        MAP_GetFace(2)->tag = 7;
        m_player = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Player")));
        m_monster = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Monster")));
        // WhoMayActivate shows how these flags separate the activators: 0x80 passes only
        // FACE_BY_MONSTER, and the missile's 0x100 passes only FACE_BY_PROJECTILE.
        m_monster->mapFlags = 0x80;
        m_missile = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Monster")));
        m_missile->mapFlags = 0x100;
    }

    void TearDown() override
    {
        // The base teardown runs first, so the world is torn down while the face-action class is
        // still registered.
        WorldTest::TearDown();
        OBJECTTYPE_SetBuiltinClass("FaceActionObject", nullptr);
    }

    static TestMapObject* Map(CObject* object) { return static_cast<TestMapObject*>(object); }

    // Face 0 is rewritten in place and returned, so a later call changes the same face a test
    // already holds; argument 1 is always "speed".
    static MapFace& Trigger(const char* action, const char* target, uint8_t by,
                            uint32_t activation = FACE_ACTIVATION_TOUCH)
    {
        MapFace& face = *MAP_GetFace(0);
        TEXT_Copy(face.faceAction, action);
        TEXT_Copy(face.arguments[0], target);
        TEXT_Copy(face.arguments[1], "speed");
        face.activatedBy = by;
        face.activation = activation;
        return face;
    }

    TestMapObjectClass m_mapObjects;
    TestMapObject* m_player = nullptr;
    TestMapObject* m_monster = nullptr;
    TestMapObject* m_missile = nullptr;
};

} // namespace

TEST_F(FaceActions, TouchStartsAnActionThatTakesTheTaggedFaces)
{
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER);
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1);
    CObject* door = MAP_GetFace(1)->faceActionObject;
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->type->name, "Door");
    EXPECT_EQ(Action(door)->faces, (std::vector<uint32_t>{1, 2})); // the faces of tag 7
    EXPECT_STREQ(Action(door)->arguments[0], "7");
    EXPECT_STREQ(Action(door)->arguments[1], "speed");
    EXPECT_EQ(Action(door)->activator, m_player);
    EXPECT_EQ(MAP_GetFace(2)->faceActionObject, door);

    // The same type runs on the faces: nothing new unless it accepts a
    // repeated activation, which its script then receives.
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    // Marking the running door repeatable is enough for the same type on the tagged faces to be
    // accepted again.
    Action(door)->actionFlags |= FACEACTION_REPEATABLE;
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
    // The count is taken before any reactivation, so the end of the test can show that
    // reactivating creates no new object.
    const int32_t objects = OBJECT_GetNumObjects();
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 0) << "a door without a script takes no reactivation";
    Action(door)->script = ReactivatingScript();
    // Binding starts the script in state start with no event running; the next activation then
    // sets the running event to "reactivate".
    SCRIPTSTATE_Bind(Action(door)->state, *Action(door)->script, "start", "test", "%s: no start in %s");
    EXPECT_EQ(RunningEvent(Action(door)), "");
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1);
    EXPECT_EQ(RunningEvent(Action(door)), "reactivate");
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);

    // An action of another type on the target faces blocks the touch.
    Trigger("Lift", "7", FACE_BY_PLAYER);
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
}

TEST_F(FaceActions, WhoMayActivate)
{
    // Each row gives a face's activatedBy bits and whether the player, the monster and the missile
    // may start it; 0 admits none of them.
    const struct {
        uint8_t by;
        bool player, monster, missile;
    } cases[] = {
        {FACE_BY_PLAYER, true, false, false},
        {FACE_BY_MONSTER, false, true, false},
        {FACE_BY_PROJECTILE, false, false, true},
        {FACE_BY_PLAYER | FACE_BY_MONSTER | FACE_BY_PROJECTILE, true, true, true},
        {0, false, false, false},
    };
    for (const auto& c : cases) {
        const MapFace& face = Trigger("Door", "7", c.by);
        EXPECT_EQ(MAP_CanActivateFaceAction(face, m_player), c.player) << int(c.by);
        EXPECT_EQ(MAP_CanActivateFaceAction(face, m_monster), c.monster) << int(c.by);
        EXPECT_EQ(MAP_CanActivateFaceAction(face, m_missile), c.missile) << int(c.by);
    }
}

TEST_F(FaceActions, TargetTagMustBeValidUnlessTheTypeHasNoTagArgument)
{
    // For Door, zero, 70000, a negative number, empty text and a word are each refused, while
    // 65535 below is accepted; Exit starts with every one of them and returns 1.
    for (const char* target : {"0", "70000", "-3", "", "door"}) {
        MapFace& face = Trigger("Door", target, FACE_BY_PLAYER);
        EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player)) << target;
        EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 0) << target;
        // This rewrites face 0, so face now carries the Exit type with the same target.
        Trigger("Exit", target, FACE_BY_PLAYER);
        EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player)) << target;
        EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1) << target;
    }
    MapFace& face = Trigger("Door", "65535", FACE_BY_PLAYER);
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
}

TEST_F(FaceActions, OnceOnlyFacesLockAndCountAsSwitchedOn)
{
    // With FACE_BY_ONCE_ONLY, the first activation sets faceActionState to 1.
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER | FACE_BY_ONCE_ONLY);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1);
    EXPECT_EQ(face.faceActionState, 1u);
    // Clearing the owner shows that the lock and the switched-on answer come from faceActionState
    // alone, not from a running action.
    MAP_GetFace(1)->faceActionObject = nullptr; // even with the action gone
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    EXPECT_TRUE(MAP_IsFaceActionActive(face));
}

TEST_F(FaceActions, SwitchedOnFollowsTheOwnersOnBit)
{
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    // Starting the action does not switch the face on; the owner's FACEACTION_ON bit does, and
    // only while activatedBy stays FACE_BY_PLAYER and the owner's type matches the face's action.
    MAP_ActivateFaceAction(face, m_player);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    Action(MAP_GetFace(1)->faceActionObject)->actionFlags |= FACEACTION_ON;
    EXPECT_TRUE(MAP_IsFaceActionActive(face));
    face.activatedBy = FACE_BY_MONSTER;
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    Trigger("Exit", "7", FACE_BY_PLAYER);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
}

TEST_F(FaceActions, UseKey)
{
    // MAP_CanUseFace needs no FACE_NO_USE flag, USE activation, player activatedBy, and either no
    // owner on the tagged faces or an owner marked FACEACTION_USABLE_AGAIN.
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
    face.flags = FACE_NO_USE;
    EXPECT_FALSE(MAP_CanUseFace(face));
    face.flags = 0;
    face.activation = FACE_ACTIVATION_TOUCH;
    EXPECT_FALSE(MAP_CanUseFace(face));
    face.activation = FACE_ACTIVATION_USE;
    face.activatedBy = FACE_BY_MONSTER;
    EXPECT_FALSE(MAP_CanUseFace(face));
    face.activatedBy = FACE_BY_PLAYER;
    MAP_ActivateFaceAction(face, m_player);
    EXPECT_FALSE(MAP_CanUseFace(face));
    Action(MAP_GetFace(1)->faceActionObject)->actionFlags |= FACEACTION_USABLE_AGAIN;
    EXPECT_TRUE(MAP_CanUseFace(face));
    // The owner's type is not compared for the use key.
    Trigger("Lift", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
    Trigger("Lift", "0", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_FALSE(MAP_CanUseFace(face));
    Trigger("Exit", "0", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
}

TEST_F(FaceActions, UnknownActionIsAnErrorOnlyWhenStarted)
{
    // An unknown type only makes the three checks return false; starting it throws a
    // CRecoverableError that quotes the name.
    MapFace& face = Trigger("Nope", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    EXPECT_FALSE(MAP_CanUseFace(face));
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    try {
        MAP_ActivateFaceAction(face, m_player);
        FAIL() << "no error";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "MAP_ActivateFaceAction: Unknown face action \"Nope\"!");
    }
}

TEST_F(FaceActions, AMapWithoutFacesHasNoOwners)
{
    // The face is copied by value, so freeing the map records leaves it intact; with no faces left
    // to own an action, the check passes.
    MapFace face = Trigger("Door", "7", FACE_BY_PLAYER);
    MAP_FreeMapRecords();
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
}

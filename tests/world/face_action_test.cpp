/*
 * Tests face actions on map faces using a test action type registered as the builtin
 * FaceActionObject class together with its FaceActionClass callbacks. SetUp builds the Door, Lift
 * and Exit action types and a Monster map type, then allocates four faces, tagging faces 1 and 2
 * with 7. Trigger rewrites face 0 as the triggering face. The start callback records its inputs
 * and claims every face with the tag, which is how the tests find the created action. TearDown
 * unregisters both in reverse order before the base teardown.
 */
#include "core/error.h"
#include "core/text.h"
#include "tests/world/world_test_support.h"
#include "world/face_action.h"
#include "world/map.h"

#include <gtest/gtest.h>

namespace {

// The face-action class of the tests: a flag word, the texts and the
// activator it was given. Its default instance block starts with the default
// flag word, which the key "notagarg" sets.
class TestFaceAction final : public CObject {
public:
    // Copied from the type's default flag word at creation; the tests then set ON, REPEATABLE and
    // USABLE_AGAIN bits directly.
    uint32_t actionFlags = 0;
    int32_t tag = 0;
    char tagText[32] = "";
    char arguments[4][32] = {};
    CObject* activator = nullptr;
    // Counts calls to the reactivation callback.
    int32_t reactivations = 0;
};

TestFaceAction* Action(CObject* object)
{
    return static_cast<TestFaceAction*>(object);
}

// Reads the first four bytes of the default instance as the flag word. It returns a reference so
// that ParseEntry can set bits, which Create then copies into each new action.
uint32_t& DefaultFlags(const ObjectType* type)
{
    return *reinterpret_cast<uint32_t*>(type->defaultInstance.get());
}

void SetFaceActionCallbacks(ObjectType& type)
{
    type.Create = [](ObjectType* t) -> CObject* {
        TestFaceAction* action = new TestFaceAction;
        action->type = t;
        action->actionFlags = DefaultFlags(t);
        return action;
    };
    type.Delete = [](CObject* o) { delete Action(o); };
    // Only the key "notagarg" (in any case) is accepted and the value is ignored, so "Exit {
    // notagarg }" gets FACEACTION_NOTAGARG in its defaults; any other key returns false.
    type.ParseEntry = [](ObjectType* t, const char* key, const char*, bool) {
        if (!TEXT_EqualNoCase(key, "notagarg"))
            return false;
        DefaultFlags(t) |= FACEACTION_NOTAGARG;
        return true;
    };
    type.instanceSize = sizeof(TestFaceAction);
}

const ObjectTypeClass kFaceActionClass = {SetFaceActionCallbacks, nullptr};

// The callbacks, in order, read an action's flags, read a type's default flags, start an action,
// and handle a repeated activation.
const FaceActionClass kFaceActionRules = {
    [](const CObject* action) { return static_cast<const TestFaceAction*>(action)->actionFlags; },
    [](const ObjectType* type) { return DefaultFlags(type); },
    [](CObject* action, int32_t tag, const MapFace& face, CObject* activator) {
        TestFaceAction* a = Action(action);
        a->tag = tag;
        // arguments[0] is the target tag text and arguments 1 to 4 shift down. Trigger puts
        // "speed" in arguments[1], so the action's arguments[0] reads "speed".
        TEXT_Copy(a->tagText, face.arguments[0]);
        for (int i = 0; i < 4; ++i)
            TEXT_Copy(a->arguments[i], face.arguments[i + 1]);
        a->activator = activator;
        // Tag 0 claims no face, so an Exit started with target "0" owns nothing.
        for (uint32_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (tag && MAP_GetFace(f)->tag == tag)
                MAP_GetFace(f)->faceActionObject = action;
    },
    [](CObject* action) {
        ++Action(action)->reactivations;
        // Returning 5 lets the tests tell a reactivation apart from a fresh start, which returns
        // 1.
        return int32_t(5);
    },
};

class FaceActions : public WorldTest {
protected:
    void SetUp() override
    {
        OBJECTTYPE_SetBuiltinClass("FaceActionObject", &kFaceActionClass);
        MAP_SetFaceActionClass(&kFaceActionRules);
        TEST_BuildTypes({{"actions.txt", "Door : FaceActionObject { }\nLift : FaceActionObject { }\n"
                                         "Exit : FaceActionObject { notagarg }\n"
                                         "Monster : MapObject { }\n"}});
        // Face 0 is the trigger; faces 1 and 2 carry tag 7.
        MAP_AllocateFaces(4);
        MAP_GetFace(1)->tag = 7;
        MAP_GetFace(2)->tag = 7;
        m_player = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Player")));
        m_monster = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Monster")));
        // The monster and the missile differ only in mapFlags; WhoMayActivate expects these values
        // to count as a monster and as a projectile respectively.
        m_monster->mapFlags = 0x80;
        m_missile = Map(OBJECT_CreateObject(OBJECTTYPE_FindType("Monster")));
        m_missile->mapFlags = 0x100;
    }

    void TearDown() override
    {
        // Clear the hooks before the base teardown deletes the objects and types.
        MAP_SetFaceActionClass(nullptr);
        OBJECTTYPE_SetBuiltinClass("FaceActionObject", nullptr);
        WorldTest::TearDown();
    }

    static TestMapObject* Map(CObject* object) { return static_cast<TestMapObject*>(object); }

    static MapFace& Trigger(const char* action, const char* target, uint8_t by,
                            uint32_t activation = FACE_ACTIVATION_TOUCH)
    {
        // Always face 0, so every call overwrites the same face; a reference kept from an earlier
        // call sees the new action, target and activation.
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
    // A first activation creates the Door and returns 1.
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1);
    CObject* door = MAP_GetFace(1)->faceActionObject;
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->type->name, "Door");
    EXPECT_EQ(Action(door)->tag, 7);
    EXPECT_STREQ(Action(door)->tagText, "7");
    EXPECT_STREQ(Action(door)->arguments[0], "speed");
    EXPECT_EQ(Action(door)->activator, m_player);
    EXPECT_EQ(MAP_GetFace(2)->faceActionObject, door);

    // The same type runs on the faces: nothing new unless it accepts a
    // repeated activation, which it then receives.
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    // The flag is set on the existing Door, not on its type's defaults.
    Action(door)->actionFlags |= FACEACTION_REPEATABLE;
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
    const int32_t objects = OBJECT_GetNumObjects();
    // The reactivation returns the callback's 5 and creates no object.
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 5);
    EXPECT_EQ(Action(door)->reactivations, 1);
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);

    // An action of another type on the target faces blocks the touch.
    Trigger("Lift", "7", FACE_BY_PLAYER);
    // The faces are owned by a Door, so a Lift trigger does not match.
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
}

TEST_F(FaceActions, WhoMayActivate)
{
    // One row per activatedBy mask, giving the expected result for each of the three activators; a
    // zero mask admits none of them.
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
    // The rejected targets are zero, above 65535, negative, empty and non-numeric. Exit ignores
    // the target, so each one still starts it and returns 1.
    for (const char* target : {"0", "70000", "-3", "", "door"}) {
        MapFace& face = Trigger("Door", target, FACE_BY_PLAYER);
        EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player)) << target;
        EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 0) << target;
        Trigger("Exit", target, FACE_BY_PLAYER);
        EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player)) << target;
        EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1) << target;
    }
    // 65535 is the highest accepted tag.
    MapFace& face = Trigger("Door", "65535", FACE_BY_PLAYER);
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
}

TEST_F(FaceActions, OnceOnlyFacesLockAndCountAsSwitchedOn)
{
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER | FACE_BY_ONCE_ONLY);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    EXPECT_EQ(MAP_ActivateFaceAction(face, m_player), 1);
    // A once-only activation leaves the face's state at 1.
    EXPECT_EQ(face.faceActionState, 1u);
    MAP_GetFace(1)->faceActionObject = nullptr; // even with the action gone
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    EXPECT_TRUE(MAP_IsFaceActionActive(face));
}

TEST_F(FaceActions, SwitchedOnFollowsTheOwnersOnBit)
{
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER);
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    MAP_ActivateFaceAction(face, m_player);
    // Starting the action alone does not switch the face on; the owner's ON bit does.
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    Action(MAP_GetFace(1)->faceActionObject)->actionFlags |= FACEACTION_ON;
    EXPECT_TRUE(MAP_IsFaceActionActive(face));
    face.activatedBy = FACE_BY_MONSTER;
    // Once the face is no longer activated by the player, the same owner's ON bit no longer
    // counts.
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    Trigger("Exit", "7", FACE_BY_PLAYER);
    // The faces are owned by a Door, so an Exit trigger reads as off.
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
}

TEST_F(FaceActions, UseKey)
{
    MapFace& face = Trigger("Door", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
    // FACE_NO_USE alone blocks the use key.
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
    // Once the tagged faces are owned, use is blocked unless the owner sets USABLE_AGAIN.
    EXPECT_FALSE(MAP_CanUseFace(face));
    Action(MAP_GetFace(1)->faceActionObject)->actionFlags |= FACEACTION_USABLE_AGAIN;
    EXPECT_TRUE(MAP_CanUseFace(face));
    // The owner's type is not compared for the use key.
    Trigger("Lift", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
    // Tag 0 is invalid for Lift, but Exit carries no tag argument and is allowed.
    Trigger("Lift", "0", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_FALSE(MAP_CanUseFace(face));
    Trigger("Exit", "0", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_TRUE(MAP_CanUseFace(face));
}

TEST_F(FaceActions, UnknownActionIsAnErrorOnlyWhenStarted)
{
    MapFace& face = Trigger("Nope", "7", FACE_BY_PLAYER, FACE_ACTIVATION_USE);
    EXPECT_FALSE(MAP_CanActivateFaceAction(face, m_player));
    EXPECT_FALSE(MAP_CanUseFace(face));
    EXPECT_FALSE(MAP_IsFaceActionActive(face));
    // Only the activation throws; the three queries above simply return false for an unknown type.
    try {
        MAP_ActivateFaceAction(face, m_player);
        FAIL() << "no error";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "MAP_ActivateFaceAction: Unknown face action \"Nope\"!");
    }
}

TEST_F(FaceActions, AMapWithoutFacesHasNoOwners)
{
    // A copy is taken because freeing the records invalidates face 0.
    MapFace face = Trigger("Door", "7", FACE_BY_PLAYER);
    MAP_FreeMapRecords();
    EXPECT_TRUE(MAP_CanActivateFaceAction(face, m_player));
}

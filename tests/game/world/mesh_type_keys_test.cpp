// The objectdef keys of mesh map objects and mesh weapons: what each stores
// in its type's default instance, what new objects copy from there, and the
// malformed values that stop the game.
#include "core/error.h"
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "game/play/weapon_object.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

namespace {

// The two classes lent for the test's length.
class MeshTypeKeys : public testing::Test {
protected:
    // Lends the mesh and weapon classes before each test, so the builtin mesh and weapon types
    // parse their own keys.
    void SetUp() override
    {
        MESHMAPOBJECT_LendClass();
        WEAPONOBJECT_LendClasses();
    }
    void TearDown() override
    {
        // The built types are destroyed before the lent classes are taken back, and all three
        // builtin class slots are cleared, so the next test starts with none lent.
        OBJECTTYPE_Destruct();
        OBJECTTYPE_SetBuiltinClass("MeshMapObject", nullptr);
        OBJECTTYPE_SetBuiltinClass("WeaponObject", nullptr);
        OBJECTTYPE_SetBuiltinClass("MeshWeaponObject", nullptr);
    }
};

TEST_F(MeshTypeKeys, MeshObjectKeysFillTheDefaultsThatObjectsCopy)
{
    // Statue sets every mesh key; SmallStatue adds only scalez, so all its other values must come
    // from Statue's defaults.
    TEST_BuildTypes({{"things.txt", R"(
Statue : MeshMapObject
{
    mesh = "statue.x"
    scalex = 2.5
    scaley = 0.5
    customshadertechnique = "Thing_NoShading"
    outlinethickness = 1.25
    renderingboundingboxoffsetmin = { -1.5, -2, -3 }
    renderingboundingboxoffsetmax = { 1, 2.5, 3 }
    textureoverride = "stone.png", "moss.png"
    animcallback = "idle", 0.5, "creak"
}
// Keys of the mesh class and of the record reach derived types too.
SmallStatue : Statue
{
    scalez = 0.25
}
// A type's script is bound when its objects are made; this one only names it.
TalkingStatue : Statue
{
    script = "statue.txt"
}
)"}});
    EXPECT_STREQ(OBJECTTYPE_FindType("TalkingStatue")->script, "statue.txt");
    // Both types must give the same copies except along the third axis: Statue keeps the unset 1,
    // SmallStatue overrides it with 0.25.
    for (const char* name : {"Statue", "SmallStatue"}) {
        ObjectType* type = OBJECTTYPE_FindType(name);
        ASSERT_NE(type, nullptr) << name;
        CObject* object = OBJECT_CreateObject(type);
        CMeshMapObject* statue = MESHMAPOBJECT_Get(object);
        ASSERT_NE(statue, nullptr) << name;
        EXPECT_STREQ(statue->meshFile, "statue.x");
        EXPECT_FLOAT_EQ(statue->scale[0], 2.5f);
        EXPECT_FLOAT_EQ(statue->scale[1], 0.5f);
        EXPECT_FLOAT_EQ(statue->scale[2], TEXT_EqualNoCase(name, "Statue") ? 1.0f : 0.25f);
        EXPECT_STREQ(statue->customShaderTechnique, "Thing_NoShading");
        EXPECT_FLOAT_EQ(statue->outlineThickness, 1.25f);
        // Box offsets are stored scaled by 65536: -1.5 gives -98304, -3 gives -196608 and 2.5
        // gives 163840.
        EXPECT_EQ(statue->renderingBoxOffset.minX, -98304);
        EXPECT_EQ(statue->renderingBoxOffset.minZ, -3 * 65536);
        EXPECT_EQ(statue->renderingBoxOffset.maxY, 163840);
        // No key here sets radius or height, so these are the values the mesh class's defaults
        // hold.
        EXPECT_EQ(statue->radius, 8 << 16);
        EXPECT_EQ(statue->height, 16 << 16);
        // Texture overrides and animation callbacks live on the type rather than the object;
        // SmallStatue defines neither, so it keeps Statue's single pair and single callback.
        EXPECT_EQ(type->textureOverrideSources.size(), 1u);
        EXPECT_EQ(type->animationCallbacks.size(), 1u);
        // Neither type names a script, so theirs is the empty string.
        EXPECT_STREQ(type->script, "");
        // Deleted on each pass, so the next type's object is made into an empty list.
        OBJECT_DeleteAllObjects();
    }
    // A plain mesh object: scale 1, outline 0.5.
    CMeshMapObject* plain = MESHMAPOBJECT_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("MeshMapObject")));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->scale[0], 1.0f);
    EXPECT_FLOAT_EQ(plain->outlineThickness, 0.5f);
    // With no mesh key the mesh file name is empty.
    EXPECT_STREQ(plain->meshFile, "");
    OBJECT_DeleteAllObjects();
}

TEST_F(MeshTypeKeys, MeshWeaponKeysFillTheDefaultsThatWeaponsCopy)
{
    // Launcher sets every weapon key; height -8 checks that a negative value keeps its sign when
    // scaled.
    TEST_BuildTypes({{"weapons.txt", R"(
Launcher : MeshWeaponObject
{
    mesh = "launcher.x"
    camerabone = "Camera"
    muzzlebone = "Muzzle"
    pivotbone = "Grip"
    radius = 4.5
    height = -8
    scalex = 1.5
    offset = 1 -2.5 3
    lagpositionoffset = 0.25
    lagangleoffset = 2
    textureoverride = "steel.png", "gold.png"
}
ScriptedLauncher : Launcher
{
    script = "launcher.txt"
}
)"}});
    ObjectType* type = OBJECTTYPE_FindType("Launcher");
    ASSERT_NE(type, nullptr);
    CMeshWeaponObject* weapon = MESHWEAPON_Get(OBJECT_CreateObject(type));
    ASSERT_NE(weapon, nullptr);
    EXPECT_STREQ(weapon->meshName, "launcher.x");
    EXPECT_STREQ(weapon->cameraBone, "Camera");
    EXPECT_STREQ(weapon->muzzleBone, "Muzzle");
    EXPECT_STREQ(weapon->pivotBone, "Grip");
    // 4.5 scaled by 65536 gives 294912.
    EXPECT_EQ(weapon->radius, 294912);
    EXPECT_EQ(weapon->height, -8 * 65536);
    EXPECT_FLOAT_EQ(weapon->scale[0], 1.5f);
    EXPECT_FLOAT_EQ(weapon->scale[1], 0.0f) << "the default block starts zero-filled";
    EXPECT_FLOAT_EQ(weapon->offset[0], 1.0f);
    EXPECT_FLOAT_EQ(weapon->offset[1], -2.5f);
    EXPECT_FLOAT_EQ(weapon->offset[2], 3.0f);
    EXPECT_FLOAT_EQ(weapon->lagPositionOffset, 0.25f);
    EXPECT_FLOAT_EQ(weapon->lagAngleOffset, 2.0f);
    // A new weapon has no owner.
    EXPECT_EQ(weapon->owner, nullptr);
    // A script the weapon scripts lack stops the weapon's creation.
    ObjectType* scripted = OBJECTTYPE_FindType("ScriptedLauncher");
    ASSERT_NE(scripted, nullptr);
    EXPECT_STREQ(scripted->script, "launcher.txt");
    // The creation must throw; if it returns, ADD_FAILURE records the missing error so the test
    // cannot pass without it.
    try {
        OBJECT_CreateObject(scripted);
        ADD_FAILURE() << "a weapon without its script";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "CWeaponObject::Initialize: Couldn't find script \"launcher.txt\" for weapon "
                                   "object \"ScriptedLauncher\"!");
    }
    OBJECT_DeleteAllObjects();
}

// The mesh map object refuses the weapon's muzzlebone and the weapon refuses outlinethickness: the
// two classes parse separate key sets, though both take textureoverride.
TEST_F(MeshTypeKeys, MalformedValuesAndUnknownKeysStopTheGame)
{
    FatalErrorCatcher catcher;
    const struct {
        const char* definition;
        const char* error;
    } cases[] = {
        {"A : MeshMapObject { renderingboundingboxoffsetmin = 1, 2, 3 }",
         "CMeshMapObject::ParseEntry: Expected '{' in renderingboundingboxoffset definition."},
        {"A : MeshMapObject { renderingboundingboxoffsetmax = { 1 2, 3 } }",
         "CMeshMapObject::ParseEntry: Expected ',' in renderingboundingboxoffset definition."},
        {"A : MeshMapObject { renderingboundingboxoffsetmax = { 1, 2, 3 ] }",
         "CMeshMapObject::ParseEntry: Expected '}' in renderingboundingboxoffset definition."},
        {"A : MeshMapObject { textureoverride = \"a.png\" \"b.png\" }",
         "CMeshMapObject::ParseEntry: Expected ',' in textureoverride definition."},
        {"A : MeshWeaponObject { textureoverride = \"a.png\" \"b.png\" }",
         "CMeshWeaponObject::ParseEntry: Expected ',' in textureoverride definition."},
        {"A : MeshMapObject { muzzlebone = \"Muzzle\" }", "Invalid property, \"muzzlebone\""},
        {"A : MeshWeaponObject { outlinethickness = 1 }", "Invalid property, \"outlinethickness\""},
    };
    for (const auto& c : cases) {
        const std::string error = TEST_BuildTypesError({{"bad.txt", c.definition}});
        // Found as a substring, since the returned text may hold more around the parser's message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.definition << "\n" << error;
        // Each failed build is torn down, so the next case starts from the builtin types alone.
        OBJECTTYPE_Destruct();
    }
}

} // namespace

// The map's mesh precache on the built sample data with the renderer's
// loading: objects and weapons get their meshes, scales, frame copies,
// controllers and bone links; the player's view follows the weapon's new
// frames.
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

namespace {

class MeshPrecache : public testing::Test {
protected:
    // Sample graphics and object types are loaded before each test; TearDown deletes the objects
    // and frees the meshes before unregistering the types and unloading the graphics.
    void SetUp() override
    {
        if (!TEST_Renderer())
            TEST_SKIP_WITHOUT("OpenGL");
        TEST_LoadSampleGraphics();
        TEST_RegisterSampleObjectTypes();
    }
    void TearDown() override
    {
        if (!TEST_Renderer())
            return;
        OBJECT_DeleteAllObjects();
        MESH_FreeAllMeshes();
        TEST_UnregisterSampleObjectTypes();
        TEST_UnloadSampleGraphics();
    }
};

TEST_F(MeshPrecache, ObjectsAndWeaponsAreLinkedToTheirMeshesAndFrames)
{
    CMeshMapObject* crate = MESHMAPOBJECT_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("SampleCrate")));
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->meshFile, "crate.x");
    // A created object names its mesh file but has no record until the map precache runs.
    EXPECT_EQ(crate->mesh, nullptr) << "linked by the precache while a map loads";
    CMeshMapObject* monster = MESHMAPOBJECT_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("MeshMapObject")));
    // The monster's mesh and primary animation are set by hand; its time of 0.5 is what track 0
    // has to report after the precache.
    TEXT_Copy(monster->meshFile, "monster.x");
    TEXT_Copy(monster->primaryAnimation, "walk");
    monster->animationTime = 0.5;

    CPlayer* player = PLAYER_GetPlayer();
    // No player exists until a Player object is created, and creating one makes it the current
    // player.
    EXPECT_EQ(player, nullptr);
    player = dynamic_cast<CPlayer*>(OBJECT_CreateObject(OBJECTTYPE_FindType("Player")));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(PLAYER_GetPlayer(), player);
    CMeshWeaponObject* weapon = MESHWEAPON_Get(OBJECT_CreateObject(OBJECTTYPE_FindType("MeshWeaponObject")));
    ASSERT_NE(weapon, nullptr);
    TEXT_Copy(weapon->meshName, "weapon.x");
    TEXT_Copy(weapon->cameraBone, "Pivot");
    // The bone rotation starts with a null frame and is expected to point at the copy's Muzzle
    // frame after the precache.
    weapon->boneRotations.push_back(WeaponBoneRotation{nullptr, "Muzzle", 0, 100, 0});
    weapon->owner = player;
    player->SetWeapon(weapon);
    // Before the precache the weapon has no frames, so the player has no bone matrix.
    EXPECT_EQ(player->weaponBoneMatrix, nullptr) << "no frames yet";

    MAP_PrecacheMeshes();

    // The precache also loads the map's own bounding and victory meshes.
    EXPECT_NE(MESH_FindMesh(MAP_BOUNDING_MESH), nullptr);
    EXPECT_NE(MESH_FindMesh(MAP_VICTORY_MESH), nullptr);
    ASSERT_EQ(crate->mesh, MESH_FindMesh("crate.x"));
    EXPECT_EQ(crate->scaleComputed, 1);
    EXPECT_FLOAT_EQ(crate->meshScale[0], 1.0f);
    ASSERT_NE(crate->frameCopy, nullptr);
    // The crate draws from its own copy of the frames, not from the record's root; with no
    // animation it has no controller.
    EXPECT_NE(crate->frameCopy, crate->mesh->frameRoot);
    EXPECT_EQ(crate->animationController, nullptr);
    // The crate's wood, resolved from the sorted mesh textures.
    EXPECT_EQ(crate->mesh->frameRoot->textures[0], TEXTURE_FindTexture("crate.png", TEXTURE_MESH));

    ASSERT_NE(monster->animationController, nullptr);
    GfxTrackDesc track;
    monster->animationController->GetTrackDesc(0, &track);
    EXPECT_TRUE(track.enable);
    // The monster's controller starts at the animation time set before the precache.
    EXPECT_DOUBLE_EQ(track.position, 0.5);
    EXPECT_GT(monster->animationLength, 0.9);

    ASSERT_NE(weapon->mesh, nullptr);
    ASSERT_NE(weapon->frameCopy, nullptr);
    EXPECT_NE(weapon->animationController, nullptr);
    EXPECT_EQ(weapon->boneRotations[0].frame, GFX_FrameFind(weapon->frameCopy, "Muzzle"));
    const MeshFrame* pivot = static_cast<const MeshFrame*>(GFX_FrameFind(weapon->frameCopy, "Pivot"));
    ASSERT_NE(pivot, nullptr);
    // The weapon's camera bone is Pivot, so the player's bone matrix points at the combined matrix
    // of Pivot in the weapon's frame copy.
    EXPECT_EQ(player->weaponBoneMatrix, &pivot->combinedMatrix);

    // Relinking after more loads finds the same records.
    MESH_LoadMesh("weapon.x");
    // Relinking after another load of an already-loaded mesh finds the same records for every
    // object.
    MAP_CacheMeshPointers();
    EXPECT_EQ(crate->mesh, MESH_FindMesh("crate.x"));
    EXPECT_EQ(weapon->mesh, MESH_FindMesh("weapon.x"));
}

TEST_F(MeshPrecache, AMeshObjectWithoutItsMeshEndsTheGame)
{
    // With the catcher in scope the fatal error arrives as a FatalErrorThrown exception, so its
    // message can be checked.
    FatalErrorCatcher catcher;
    // The MeshMapObject type names no mesh file, so the precache reports an empty name.
    ASSERT_NE(OBJECT_CreateObject(OBJECTTYPE_FindType("MeshMapObject")), nullptr);
    try {
        MAP_PrecacheMeshes();
        FAIL() << "no error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "MAP_PrecacheMeshes: Couldn't find mesh \"\" for object \"MeshMapObject\"!");
    }
}

} // namespace

/*
 * Builds a running game for weapon tests: a package of object definitions, a gun mesh written as a
 * text X file, and weapon and AI scripts, loaded with a 256 by 128 room whose one player start is
 * at the origin. The constructor installs a mesh-building renderer, changes to the map and ticks
 * until it runs, then keeps the player. Give puts a weapon into the player's inventory through its
 * type's GiveItem, Place creates map objects at fixed-point positions, Tick drives an object
 * through its type, and Variable reads a weapon script's variables. The destructor deletes all
 * objects and meshes before the world goes.
 */
#include "tests/game/play/weapon_world.h"

#include "core/renderer.h"
#include "core/text.h"
#include "game/play/weapon_commands.h"
#include "gfx/xfile_writer.h"
#include "compiler/script_record.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/script_value.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/mesh_world.h"
#include "tests/game/play/object_record_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

namespace {

// A set of keys of the body turning about x to the angle at its middle and
// back, over ticks at 30 a second.
XFileAnimationSet Swing(const char* name, uint32_t ticks, float angle)
{
    // At 30 ticks a second a set of 30 ticks lasts one second and one of 15 half a second; the
    // middle key is at ticks / 2, 15 for 30 and 7 for 15.
    XFileAnimationSet set;
    set.name = name;
    set.ticksPerSecond = 30;
    XFileAnimation animation;
    animation.name = name;
    animation.frameName = "Body";
    const GfxVector3 axis{1, 0, 0};
    const std::pair<uint32_t, float> keys[3] = {{0, 0.0f}, {ticks / 2, angle}, {ticks, 0.0f}};
    for (const auto& [time, turn] : keys) {
        GfxQuaternion q;
        GFX_QuaternionRotationAxis(&q, &axis, turn);
        // Each key stores w first and the vector part negated, the conjugate of the rotation just
        // computed.
        animation.rotationKeys.push_back({time, q.w, -q.x, -q.y, -q.z});
        animation.positionKeys.push_back({time, {0, -2, 4}});
    }
    set.animations.push_back(std::move(animation));
    return set;
}

} // namespace

// Gun's animcallback sends "halfway" once its "fire" clock passes 0.5 s; Broken's script
// nostart.txt has no start state, while counter.txt has one.
const char* const WEAPONWORLD_DEFINITIONS = R"(
Rounds : AmmoObject { maxamount = 50 maxclipamount = 6 lowamount = 2 }
Hole : DecalObject { radius = 2 x = 0 y = 0 width = 64 height = 64 color = 255 255 255 }
Blood : DecalObject { radius = 4 x = 64 y = 0 width = 64 height = 64 color = 255 255 255 }
Spark : MapObject { radius = 1 height = 1 script = "impact.txt" + nogravity + nocollision + nocollisionagainst }
Trail : LaserObject { lifetime = 10 }
Target : MapObject { radius = 8 height = 32 health = 30 + ismonster + bloodsplatter }
Crate : MapObject { radius = 8 height = 16 health = 30 }
Bolt : MapObject { radius = 2 height = 4 speed = { 8, 8, 8 } damage = { 10, 20, 30 } knockback = 2 + ismissile + nogravity }
Blaster : WeaponObject
{
    script = "counter.txt"
    ammouse = Rounds
    sortorder = 2
    knockback = 3
    decal = Hole
    hitdecal = Blood
    killchaindelay = { 120, 90, 60 }
    dynamiclightcolor = { 255, 128, 0 }
}
Stick : WeaponObject { sortorder = 1 }
Broken : WeaponObject { script = "nostart.txt" }
Puff : ParticleObject { }
Cannon : WeaponObject { script = "counter.txt" sortorder = 3 + noautoswitch }
Gun : MeshWeaponObject
{
    script = "counter.txt"
    mesh = "gun.x"
    camerabone = "Camera"
    muzzlebone = "Muzzle"
    scalex = 1
    scaley = 1
    scalez = 1
    offset = 4 -3 2
    sortorder = 4
    animcallback = "fire", 0.5, "halfway"
}
)";

std::vector<GameFile> WEAPONWORLD_WeaponScripts()
{
    // counter.txt counts its ticks, and each event handler stores the tick count on its arrival,
    // so tests can tell whether and in what order events came.
    return {{"nostart.txt", "state idle { mainloop { delay(1); } }\n"},
            {"counter.txt", R"(
int ticks;
int starts;
int given;
int reloads;
int almost;
int over;
int halfway;

state start
{
    onenter
    {
        starts += 1;
    }
    mainloop
    {
        ticks += 1;
        delay(1);
    }
}

event("given") { given += 1; }
event("reload") { reloads += 1; }
event("animation almost over") { almost = ticks; }
event("animation over") { over = ticks; }
event("halfway") { halfway = ticks; }
)"}};
}

std::vector<GameFile> WEAPONWORLD_AIScripts()
{
    // impact.txt only counts the three impact events it hears; its spawn loop waits 1000 ticks at
    // a time.
    return {{"impact.txt", R"(
int wall;
int blood;
int spark;

state spawn
{
    mainloop
    {
        delay(1000);
    }
}

event("wall impact") { wall += 1; }
event("blood impact") { blood += 1; }
event("spark impact") { spark += 1; }
)"}};
}

// Frames: root Gun with Camera at its origin and Body at (0, -2, 4); Barrel sits 3 and Muzzle 6
// along Body's z, so the muzzle is 2 below and 10 ahead of the camera. Body holds one triangle.
std::string WEAPONWORLD_GunMesh()
{
    XFileMesh mesh;
    mesh.name = "Slide";
    mesh.positions = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 6}};
    mesh.faceSizes = {3};
    mesh.faceIndices = {0, 1, 2};
    XFileFrame root = MESHWORLD_Frame("Gun", {0, 0, 0});
    root.children.push_back(MESHWORLD_Frame("Camera", {0, 0, 0}));
    XFileFrame body = MESHWORLD_Frame("Body", {0, -2, 4});
    body.meshes.push_back(std::move(mesh));
    body.children.push_back(MESHWORLD_Frame("Barrel", {0, 0, 3}));
    body.children.push_back(MESHWORLD_Frame("Muzzle", {0, 0, 6}));
    root.children.push_back(std::move(body));
    XFileDocument document;
    document.frames.push_back(std::move(root));
    document.animationSets.push_back(Swing("raise", 30, -0.5f));
    document.animationSets.push_back(Swing("idle", 30, 0.05f));
    document.animationSets.push_back(Swing("fire", 30, 0.3f));
    document.animationSets.push_back(Swing("reload", 15, 0.8f));
    document.format = XFILE_TEXT;
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    return bytes;
}

WeaponWorld::WeaponWorld(const std::string& objectdefs, const std::vector<GameFile>& weaponScripts,
                         const std::vector<GameFile>& aiScripts)
{
    // The folder prefixes place each file where the game loads that kind of file from.
    std::vector<GameFile> package = {{"objectdef/test.txt", objectdefs}, {"meshes/gun.x", WEAPONWORLD_GunMesh()}};
    for (const GameFile& script : weaponScripts)
        package.push_back({"weaponscripts/" + script.name, script.bytes});
    for (const GameFile& script : aiScripts)
        package.push_back({"aiscripts/" + script.name, script.bytes});
    FixtureMap map = FIXTURE_Room(256, 128);
    map.things = {{"PlayerStart", FIXTURE_ThingRecord(0, 0, 0)}};
    m_world = std::make_unique<GameWorld>(std::vector<GameFile>{{"test.map", FIXTURE_Encode(map)}},
                                          std::vector<std::vector<GameFile>>{package});
    renderer = new CMeshBuildingRenderer;
    RENDERER_Install(renderer);
    EXPECT_TRUE(MAP_ChangeMap("test"));
    // The player is read only once the map is running.
    EXPECT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    player = PLAYER_GetPlayer();
    EXPECT_NE(player, nullptr);
    if (player)
        player->health = 100;
}

WeaponWorld::~WeaponWorld()
{
    // Objects go first, then meshes, and both before the world they were loaded in is reset.
    OBJECT_DeleteAllObjects();
    MESH_FreeAllMeshes();
    m_world.reset();
}

CWeaponObject* WeaponWorld::Give(const char* type)
{
    ObjectType* weaponType = OBJECTTYPE_FindType(type);
    EXPECT_NE(weaponType, nullptr) << type;
    // Null when the type is unknown, cannot be given, or the give fails; otherwise the first
    // inventory item of that type is returned.
    if (!weaponType || !weaponType->GiveItem || !weaponType->GiveItem(nullptr, weaponType, 1, player))
        return nullptr;
    for (CObject* item : player->inventory)
        if (item->type == weaponType)
            return WEAPONOBJECT_Get(item);
    return nullptr;
}

CMapObject* WeaponWorld::Place(const char* type, float x, float y, float z)
{
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    EXPECT_NE(object, nullptr) << type;
    if (object)
        object->SetPosition(int32_t(x * 65536), int32_t(y * 65536), int32_t(z * 65536));
    return object;
}

void WeaponWorld::Tick(CObject* object, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        object->type->Tick(object);
}

int32_t WeaponWorld::Variable(const CWeaponObject* weapon, const char* name)
{
    // Reads the named variable of the weapon's own script from its live script state.
    return TEST_ScriptVariable(weapon->script, weapon->scriptState, name);
}

size_t WeaponWorld::DecalsOn(int32_t face)
{
    // A negative face or a face the map lacks counts 0 decals.
    const MapFace* record = face >= 0 ? MAP_GetFace(uint32_t(face)) : nullptr;
    return record ? record->decals.size() : 0;
}

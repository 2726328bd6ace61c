// Weapons in a running test map: a room with a player start (a GameWorld),
// a package with the weapon types, weapon scripts, AI scripts and the view
// model "gun.x", the weapon script runtime, and a renderer that builds mesh
// hierarchies on the CPU (no OpenGL). The map's player is there to carry
// what is given.
#pragma once

#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "tests/game/play/mesh_world.h"

#include <memory>
#include <string>
#include <vector>

// The view model: frames "Gun" (root), "Camera" under it, and "Body" (2
// units down, 4 ahead) carrying "Barrel" (3 ahead of it) and "Muzzle" (6
// ahead); animation sets "raise", "idle" (looping), "fire" (each 1.0 s,
// turning the body about x) and "reload" (0.5 s).
std::string WEAPONWORLD_GunMesh();

// The weapons of most tests: "Blaster" (plain, script "counter.txt", ammo
// "Rounds" in clips of 6, sort order 2, knockback 3, decal "Hole", hit decal
// "Blood"), "Stick" (plain, no script, sort order 1), "Cannon" (plain,
// "counter.txt", sort order 3, no auto switch) and "Gun" (the mesh weapon of
// "gun.x", "counter.txt", sort order 4, camera bone "Camera", muzzle
// "Muzzle", a callback "halfway" at 0.5 s of "fire"); "Target", a monster
// that bleeds (radius 8, height 32, health 30); "Spark", an impact object
// whose AI script "impact.txt" counts the events it gets (shots pass
// through it); "Trail", a laser;
// "Bolt", a projectile. counter.txt counts its ticks, starts, "given",
// "reload", "animation almost over", "animation over" and "halfway" in
// variables of those names.
extern const char* const WEAPONWORLD_DEFINITIONS;
std::vector<GameFile> WEAPONWORLD_WeaponScripts();
std::vector<GameFile> WEAPONWORLD_AIScripts();

class WeaponWorld {
public:
    // The weapons above.
    WeaponWorld() : WeaponWorld(WEAPONWORLD_DEFINITIONS, WEAPONWORLD_WeaponScripts(), WEAPONWORLD_AIScripts()) {}
    // The definitions go into "objectdef/test.txt", the scripts into
    // "weaponscripts/" and "aiscripts/".
    WeaponWorld(const std::string& objectdefs, const std::vector<GameFile>& weaponScripts,
                const std::vector<GameFile>& aiScripts = {});
    ~WeaponWorld();

    // The type's give callback for the player; the weapon of that type the
    // player then carries (null when it carries none).
    CWeaponObject* Give(const char* type);
    // A map object of the type standing at the point (whole units).
    static CMapObject* Place(const char* type, float x, float y, float z);
    // Runs the object's type tick that many times.
    static void Tick(CObject* object, int ticks = 1);
    // The weapon's script variable by name (-1 when it has none).
    static int32_t Variable(const CWeaponObject* weapon, const char* name);
    // The decals on the face.
    static size_t DecalsOn(int32_t face);

    CPlayer* player = nullptr;
    CMeshBuildingRenderer* renderer = nullptr;

private:
    std::unique_ptr<GameWorld> m_world;
};

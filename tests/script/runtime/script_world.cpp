#include "tests/script/runtime/script_world.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/text.h"
#include "frontend/hud/hud.h"
#include "frontend/screen_flash.h"
#include "frontend/story/cutscene.h"
#include "game/decal.h"
#include "world/map.h"
#include "script/compiler/ai_script_commands.h"
#include "script/compiler/face_action_script_commands.h"
#include "script/compiler/game_script_commands.h"
#include "script/compiler/map_script_commands.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/weapon_script_commands.h"
#include "script/runtime/face_action_commands.h"
#include "script/runtime/face_action_object.h"
#include "script/runtime/game_commands.h"
#include "script/runtime/game_script.h"
#include "script/runtime/map_commands.h"
#include "script/runtime/map_script.h"
#include "script/runtime/script_dispatch.h"
#include "script/runtime/weapon_commands.h"
#include "script/compiler/script_parse.h"
#include "script/compiler/script_sets.h"
#include "tests/support/front_end.h"
#include "world/collision.h"
#include "world/octree.h"
#include "world/quadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Shared by every lambda in the access table, which cannot capture fixture members; SetUp resets
// all four of these statics before each test.
std::vector<std::string> ScriptWorld::calls;
// Returned by the ammo GiveItem callback, so a test can make a give be refused by setting it to
// false.
bool ScriptWorld::giveTaken;
float ScriptWorld::chainMultiplier;
CObject *ScriptWorld::player, *ScriptWorld::camera;

namespace {

// The default instance of the world's types.
struct WorldDefaults {
    // Layout of each map-object type's default instance. Radius, height and speed are 16.16 fixed
    // point, so "radius = 4" is stored as 262144. Health is a plain integer.
    int32_t radius, height, speed, health;
};

// The world creates only WorldObject instances through CreateObject, so the downcast holds for
// objects of the world's classes.
WorldObject* O(CObject* object)
{
    return static_cast<WorldObject*>(object);
}
const WorldObject* O(const CObject* object)
{
    return static_cast<const WorldObject*>(object);
}
const char* Name(const CObject* object)
{
    // Gives "none" for a null object, so log lines stay readable when a target or source is
    // missing.
    return object ? object->type->name : "none";
}

void Log(const std::string& line)
{
    // Every logged side effect lands here in order; Called looks for an exact match among these
    // lines.
    ScriptWorld::calls.push_back(line);
}

std::string Units(const FixedVector& v)
{
    // Converts each 16.16 component back to whole units for log lines, so (196608, 0, -32768)
    // prints as "3 0 -0.5".
    std::ostringstream s;
    s << v.x / 65536.0 << " " << v.y / 65536.0 << " " << v.z / 65536.0;
    return s.str();
}

const WorldDefaults& Defaults(const ObjectType* type)
{
    // Reads the type's default-instance bytes as WorldDefaults, which is valid because
    // SetMapObjectCallbacks sizes that instance to the struct.
    return *reinterpret_cast<const WorldDefaults*>(type->defaultInstance.get());
}

CObject* CreateObject(ObjectType* type)
{
    // Init is invoked through the type rather than directly, so a type whose Init is InitObject
    // gets its defaults copied during creation.
    WorldObject* object = new WorldObject;
    object->type = type;
    type->Init(object);
    return object;
}

void InitObject(CObject* object)
{
    // Base initialisation runs first, so the per-type defaults copied below are not overwritten by
    // it.
    object->Initialize();
    WorldObject* o = O(object);
    const WorldDefaults& d = Defaults(object->type);
    o->radius = d.radius;
    o->height = d.height;
    o->speed = d.speed;
    o->health = d.health;
}

void DeleteObject(CObject* object)
{
    delete O(object);
}

// Handles keys from the object definition text case-insensitively. Returning false tells the
// caller that the key is not one the world understands. Fixed-point keys are scaled by 65536 and
// truncated, so "speed = 10" becomes 655360 and "2.5" becomes 163840.
bool ParseEntry(ObjectType* type, const char* key, const char* value, bool)
{
    WorldDefaults& d = *reinterpret_cast<WorldDefaults*>(type->defaultInstance.get());
    if (TEXT_EqualNoCase(key, "radius"))
        d.radius = int32_t(atof(value) * 65536.0);
    else if (TEXT_EqualNoCase(key, "height"))
        d.height = int32_t(atof(value) * 65536.0);
    else if (TEXT_EqualNoCase(key, "speed"))
        d.speed = int32_t(atof(value) * 65536.0);
    else if (TEXT_EqualNoCase(key, "health"))
        d.health = atoi(value);
    else if (TEXT_EqualNoCase(key, "script"))
        TEXT_Copy(type->script, value);
    else if (TEXT_EqualNoCase(key, "giveitem"))
        OBJECTTYPE_ParseGiveItem("world_ParseEntry", type, value);
    else
        return false;
    // Any of the recognised keys, including script and giveitem, reports success once stored.
    return true;
}

bool Damage(CObject* object, CObject* source, int32_t amount, uint32_t kind)
{
    // The log line records target, amount, kind and source, and is what damage tests compare
    // against.
    Log("Damage " + std::string(Name(object)) + " " + std::to_string(amount) + " " + std::to_string(kind) + " by " +
        Name(source));
    WorldObject* o = O(object);
    // Bit 2 of kind sets health straight to 0 whatever the amount; otherwise the amount is
    // subtracted. For example, health 100 with amount 30 and kind 0 gives 70, and with kind 2
    // gives 0. Health may go negative.
    o->health = (kind & 2) ? 0 : o->health - amount;
    // Always reports the damage as taken.
    return true;
}

void SetMapObjectCallbacks(ObjectType& type)
{
    type.Create = CreateObject;
    type.Delete = DeleteObject;
    type.Init = InitObject;
    type.ParseEntry = ParseEntry;
    type.Damage = Damage;
    // Sizes the default instance to WorldDefaults, which Defaults, ParseEntry and
    // SetMapObjectDefaults all reinterpret it as.
    type.instanceSize = sizeof(WorldDefaults);
}

void SetMapObjectDefaults(ObjectType& type)
{
    *reinterpret_cast<WorldDefaults*>(type.defaultInstance.get()) = {W(8), W(16), W(4), 100};
}

const ObjectTypeClass worldMapObjectClass = {SetMapObjectCallbacks, SetMapObjectDefaults};

void SetAmmoCallbacks(ObjectType& type)
{
    // The callback only logs the give and leaves the receiver unchanged; its result comes from
    // ScriptWorld::giveTaken.
    type.GiveItem = [](CObject*, ObjectType* item, int32_t amount, CObject* receiver) {
        Log("Give " + std::string(item->name) + " " + std::to_string(amount) + " to " + Name(receiver));
        return ScriptWorld::giveTaken;
    };
}

// Has no defaults hook, so ammo types get no WorldDefaults values written.
const ObjectTypeClass worldAmmoClass = {SetAmmoCallbacks, nullptr};

// The built-in kinds the world gives its map-object class.
const char* const worldKinds[] = {"MapObject", "Player", "Camera", "DynamicLight", "DynamicSpotLight", "WeaponObject",
                                  "MeshWeaponObject",
                                  "SpawnerObject", "MeshMapObject", "SentryObject", "WaveMissileObject",
                                  "LaserObject", "SoundObject"};

// Out of the front of the plane: moved along its normal until no corner of
// the box lies behind it.
void MoveOutOfPlane(CObject* o, const Plane& plane)
{
    // The plane normal (a, b, c) is 16.16 fixed point, and d is in the same fixed-point scale as
    // the box coordinates.
    WorldObject* w = O(o);
    const Box& b = w->box;
    double deepest = 0;
    // The three low bits of corner pick min or max on each axis, which visits all eight box
    // corners.
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? b.maxX : b.minX, y = (corner & 2) ? b.maxY : b.minY,
                     z = (corner & 4) ? b.maxZ : b.minZ;
        const double distance = (plane.a * x + plane.b * y + plane.c * z) / 65536.0 + plane.d;
        // Starting from 0 means corners in front of the plane never count. Deepest ends up as the
        // most negative signed distance, or 0 when nothing lies behind.
        deepest = std::min(deepest, distance);
    }
    // Shifts along the normal by the penetration depth. For example, the normal (0, 65536, 0) with
    // d 0 and a box bottom at y = -196608 gives deepest -196608, which raises y by 196608 so the
    // box bottom rests on the plane.
    const FixedVector p = {w->position.x + int32_t(std::lround(-deepest * plane.a / 65536.0)),
                           w->position.y + int32_t(std::lround(-deepest * plane.b / 65536.0)),
                           w->position.z + int32_t(std::lround(-deepest * plane.c / 65536.0))};
    // Goes through the published SetPosition so the box and any quadtree links follow the move.
    SCRIPTACCESS_Objects().SetPosition(o, p);
}

// Adds the entries used by the face-action, game and weapon command sets. Callbacks with no world
// state only log a line; the rest read or write WorldObject fields.
void AddOtherLanguages(ScriptObjectAccess& a)
{
    a.MoveOutOfPlane = [](CObject* o, const Plane& plane, bool onNothing) {
        Log("MoveOutOfPlane " + std::string(Name(o)) + (onNothing ? " on nothing" : ""));
        MoveOutOfPlane(o, plane);
    };
    a.GetFaceAction = [](const CObject* o) { return O(o)->faceAction; };
    a.SetFaceAction = [](CObject* o, CObject* action) { O(o)->faceAction = action; };
    a.RelinkFaceTagGroup = [](uint32_t group) { Log("RelinkFaceTagGroup " + std::to_string(group)); };
    a.UnlinkLightFromGroup = [](CObject* light, uint32_t group) {
        Log("UnlinkLightFromGroup " + std::string(Name(light)) + " " + std::to_string(group));
    };
    a.AddSpawnType = [](CObject* o, ObjectType* type) { O(o)->spawnTypes.push_back(type); };
    a.AddPatrolPoint = [](CObject* o, CObject* point) { O(o)->patrol.push_back(point); };
    a.GetDefaultHealth = [](const ObjectType* t) { return Defaults(t).health; };
    a.GetCamera = [] { return ScriptWorld::camera; };
    a.FollowTarget = [](CObject* o) { Log("FollowTarget " + std::string(Name(O(o)->target))); };
    a.SwitchCamera = [](CObject* o) { Log("SwitchCamera " + std::string(Name(o))); };
    a.RevertCamera = [] { Log("RevertCamera"); };
    a.SetViewTarget = [](CObject* o, CObject* target, int32_t turn, int32_t release) {
        Log("SetViewTarget " + std::string(Name(o)) + " " + Name(target) + " " + std::to_string(turn) + " " +
            std::to_string(release));
    };
    a.StartViewZoom = [](CObject*, bool in, float angle, int32_t ticks) {
        // Cuts the float text to five characters, so an angle of 45 logs as "45.00" and keeps
        // expected strings short.
        Log(std::string("StartViewZoom ") + (in ? "in " : "out ") + std::to_string(angle).substr(0, 5) + " " +
            std::to_string(ticks));
    };
    a.ClearViewOffsets = [](CObject* o) { Log("ClearViewOffsets " + std::string(Name(o))); };
    a.GetLives = [](const CObject* o) { return O(o)->lives; };
    a.RevivePlayer = [] { Log("RevivePlayer"); };
    a.GetScore = [](const CObject* o) { return O(o)->score; };
    a.StoreCheckpoint = [](CObject* o) { Log("StoreCheckpoint " + std::string(Name(o))); };
    a.ClearDecalMark = [](CObject* o) { Log("ClearDecalMark " + std::string(Name(o))); };
    a.GetCurrentWeapon = [](const CObject* o) { return O(o)->weapon; };
    a.GetWeaponOwner = [](const CObject* o) { return O(o)->owner; };
    a.GetWeaponScript = [](const CObject* o) { return O(o)->script; };
    a.GetWeaponScriptState = [](CObject* o) { return &O(o)->state; };
    a.GetInputButtons = [](const CObject* o) { return O(o)->buttons; };
    a.HasPendingWeapon = [](const CObject* o) { return O(o)->pendingWeapon; };
    a.IsPlayerIdle = [](const CObject* o) { return O(o)->idle; };
    a.IsPlayerMoving = [](const CObject* o) { return O(o)->moving; };
    a.GetEyeHeight = [](const CObject* o) { return O(o)->eyeHeight; };
    a.GetFinisherLevel = [](const CObject* o) { return O(o)->finisherLevel; };
    a.SetChainFinisherProgress = [](CObject*, int32_t hold, int32_t progress) {
        Log("SetChainFinisherProgress " + std::to_string(hold) + " " + std::to_string(progress));
    };
    a.ChangeToBestWeapon = [](CObject*) {
        Log("ChangeToBestWeapon");
        // Reporting no switch keeps commands that try a weapon change from changing any fields.
        return false;
    };
    a.AllowWeaponSwitching = [](CObject* o, bool allow) { O(o)->switching = allow; };
    a.SetRumble = [](CObject*, int32_t x, int32_t y, int32_t z, int32_t w) {
        Log("SetRumble " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            std::to_string(w));
    };
    a.SetWeaponAnimation = [](CObject* o, const char* name, int32_t x, int32_t y) {
        // Routes through the object access table so weapon animations use the same animation list
        // and argument recording as other objects.
        return SCRIPTACCESS_Objects().SetAnimation(o, name, x, y);
    };
    a.SetWeaponSecondaryAnimation = [](CObject* o, const char* name) {
        return SCRIPTACCESS_Objects().SetSecondaryAnimation(o, name);
    };
    a.SetBoneRotation = [](CObject*, const char* bone, uint32_t perTick, bool byFinisher) {
        Log("SetBoneRotation " + std::string(bone) + " " + std::to_string(perTick) + (byFinisher ? " finisher" : ""));
    };
    a.RampAnimationSpeed = [](CObject*, float speed, float target, float seconds) {
        char line[96];
        snprintf(line, sizeof(line), "RampAnimationSpeed %g %g %g", speed, target, seconds);
        Log(line);
    };
    a.ChangeToVictoryMesh = [](CObject* o) {
        Log("ChangeToVictoryMesh");
        return O(o)->victoryMesh;
    };
    // which indexes effectTypes directly, so the caller must pass an index within that array.
    a.SetWeaponEffectType = [](CObject* o, int32_t which, ObjectType* type) { O(o)->effectTypes[which] = type; };
    a.HitscanAttack = [](CObject*, int32_t damage, float h, float v, int32_t range, int32_t flags) {
        char line[96];
        snprintf(line, sizeof(line), "HitscanAttack %d %g %g %d %d", damage, h, v, range, flags);
        Log(line);
    };
    a.ProjectileAttack = [](CObject*, ObjectType* type, float h, float v, int32_t flags) {
        char line[96];
        snprintf(line, sizeof(line), "ProjectileAttack %s %g %g %d", type->name, h, v, flags);
        Log(line);
    };
    a.SlashAttack = [](CObject*, int32_t rays, uint32_t angle, int32_t damage, int32_t range, bool flags) {
        Log("SlashAttack " + std::to_string(rays) + " " + std::to_string(angle) + " " + std::to_string(damage) + " " +
            std::to_string(range) + (flags ? " flags" : ""));
        // Reports a fixed count of 3 regardless of the input, so tests can check how commands
        // handle a slash result.
        return 3;
    };
    a.SpawnWeaponParticles = [](CObject*, ObjectType* type, int32_t count, bool flag, int32_t x, int32_t y,
                                bool muzzle) {
        Log("SpawnWeaponParticles " + std::string(type->name) + " " + std::to_string(count) + (flag ? " flag " : " ") +
            std::to_string(x) + " " + std::to_string(y) + (muzzle ? " muzzle" : ""));
    };
    a.GetWeaponAmmo = [](CObject* o, ScriptAmmo& ammo) {
        // Copies the stored ammo out even when hasAmmo is false, so the return value alone tells
        // whether the weapon uses ammo.
        ammo = O(o)->ammo;
        return O(o)->hasAmmo;
    };
    a.SetWeaponAmmo = [](CObject* o, int32_t amount, int32_t clip) {
        O(o)->ammo.amount = amount;
        O(o)->ammo.clip = clip;
    };
    a.GetWeaponLight = [](const CObject* o) { return O(o)->light; };
    a.SetWeaponLight = [](CObject* o, CObject* light) { O(o)->light = light; };
    // lightValues keeps radius in slot 0, intensity in slot 1 and duration in slot 2; the duration
    // is stored as a float tick count.
    a.SetLightRadius = [](CObject* o, float radius) { O(o)->lightValues[0] = radius; };
    a.SetLightIntensity = [](CObject* o, float intensity) { O(o)->lightValues[1] = intensity; };
    a.SetLightDuration = [](CObject* o, int32_t ticks) { O(o)->lightValues[2] = float(ticks); };
    a.SetLightColor = [](CObject* o, const float color[3]) { memcpy(O(o)->lightColor, color, sizeof(float) * 3); };
}

ScriptObjectAccess MakeObjectAccess()
{
    // Starts from an all-empty table, so any entry not assigned here or in AddOtherLanguages stays
    // null.
    ScriptObjectAccess a = {};
    a.GetPosition = [](const CObject* o) { return O(o)->position; };
    a.SetPosition = [](CObject* o, const FixedVector& p) {
        // The box follows, and the quadtree when the object is listed.
        WorldObject* w = O(o);
        w->position = p;
        // The box is centred on x and z with half-width radius, and runs from the feet at p.y up
        // to p.y + height.
        w->box = {p.x - w->radius, p.y, p.z - w->radius, p.x + w->radius, p.y + w->height, p.z + w->radius};
        // Only objects already linked into the quadtree are re-inserted, so objects placed before
        // the trees are built are not added here.
        if (!w->quadtreeLeaves.empty()) {
            QUADTREE_RemoveObject(w);
            QUADTREE_InsertObject(QUADTREE_GetQuadtree(), w);
        }
        // Counts box refreshes so tests can check that a command moved the object through this
        // path.
        ++w->boxUpdates;
    };
    a.GetOrigin = [](const CObject* o) { return O(o)->origin; };
    a.SetOrigin = [](CObject* o, const FixedVector& p) { O(o)->origin = p; };
    a.GetDisplacement = [](const CObject* o) { return O(o)->displacement; };
    a.SetDisplacement = [](CObject* o, const FixedVector& v) { O(o)->displacement = v; };
    a.GetVelocity = [](const CObject* o) { return O(o)->velocity; };
    a.SetVelocity = [](CObject* o, const FixedVector& v) { O(o)->velocity = v; };
    a.GetAngle = [](const CObject* o, int32_t slot) { return O(o)->angles[slot]; };
    a.SetAngle = [](CObject* o, int32_t slot, uint32_t angle) { O(o)->angles[slot] = angle; };
    a.StartTurn = [](CObject* o, int32_t slot, int32_t ticks) { O(o)->turns[slot] = ticks; };
    // The value -2 marks a slot whose turn has been stopped, as opposed to a tick count set by
    // StartTurn.
    a.StopTurn = [](CObject* o, int32_t slot) { O(o)->turns[slot] = -2; };
    a.GetRadius = [](const CObject* o) { return O(o)->radius; };
    a.GetHeight = [](const CObject* o) { return O(o)->height; };
    a.GetDefaultRadius = [](const ObjectType* t) { return Defaults(t).radius; };
    a.GetDefaultHeight = [](const ObjectType* t) { return Defaults(t).height; };
    a.SetFlagBits = [](CObject* o, int32_t word, uint32_t bits, bool on) {
        // Word 0 selects mapFlags; any other word selects flags2.
        uint32_t& flags = word == 0 ? O(o)->mapFlags : O(o)->flags2;
        flags = on ? flags | bits : flags & ~bits;
    };
    a.GetSecondFlags = [](const CObject* o) { return O(o)->flags2; };
    a.GetThingFlags = [](const CObject* o) { return O(o)->thingFlags; };
    a.GetStandingFace = [](const CObject* o) { return O(o)->standingFace; };
    a.GetStandingObject = [](const CObject* o) { return O(o)->standingObject; };
    a.ClearStandingFace = [](CObject* o) {
        O(o)->standingFace = -1;
        O(o)->standingObject = nullptr;
    };
    a.GetGravityMode = [](const CObject* o) { return O(o)->gravity; };
    a.UpdateGravity = [](CObject* o, bool findGround) {
        // Bit 1 of mapFlags gives gravity mode 0, and otherwise the mode is 1. The counters let
        // tests see how often a refresh and a ground search were requested.
        O(o)->gravity = (O(o)->mapFlags & 1) ? 0 : 1;
        ++O(o)->gravityUpdates;
        if (findGround)
            ++O(o)->groundSearches;
    };
    a.GetSpeed = [](const CObject* o) { return O(o)->speed; };
    a.GetTarget = [](const CObject* o) { return O(o)->target; };
    a.SetTarget = [](CObject* o, CObject* t) { O(o)->target = t; };
    a.GetAttacker = [](const CObject* o) { return O(o)->attacker; };
    a.SetAttacker = [](CObject* o, CObject* t) { O(o)->attacker = t; };
    a.GetStruckObject = [](const CObject* o) { return O(o)->struck; };
    a.GetParent = [](const CObject* o) { return O(o)->parent; };
    a.AttachTo = [](CObject* child, CObject* parent) {
        O(child)->parent = parent;
        // Links both ways, unlike AddChild, which only appends to the parent's list.
        O(parent)->children.push_back(child);
    };
    a.AddChild = [](CObject* parent, CObject* child) { O(parent)->children.push_back(child); };
    a.GetNumChildren = [](const CObject* o) { return int32_t(O(o)->children.size()); };
    a.GetChild = [](const CObject* o, int32_t i) { return O(o)->children[size_t(i)]; };
    a.GetNumPatrolPoints = [](const CObject* o) { return int32_t(O(o)->patrol.size()); };
    // Uses at(), so an out-of-range patrol index throws std::out_of_range instead of reading past
    // the list.
    a.GetPatrolPoint = [](const CObject* o, int32_t i) { return O(o)->patrol.at(size_t(i)); };
    a.GetPatrolIndex = [](const CObject* o) { return O(o)->patrolIndex; };
    a.SetPatrolIndex = [](CObject* o, int32_t i) { O(o)->patrolIndex = i; };
    a.ClearPatrolPoints = [](CObject* o) { O(o)->patrol.clear(); };
    a.GetSpawnPoint = [](const CObject* o) { return O(o)->spawn; };
    a.SetSpawnPoint = [](CObject* o, const ScriptSpawnPoint& p) { O(o)->spawn = p; };
    a.GetScript = [](const CObject* o) { return O(o)->script; };
    a.GetScriptState = [](CObject* o) { return &O(o)->state; };
    a.GetMeleeRange = [](const CObject* o) { return O(o)->meleeRange; };
    a.GetAttackRange = [](const CObject* o) { return O(o)->attackRange; };
    a.GetProjectileHeight = [](const CObject* o) { return O(o)->projectileHeight; };
    a.GetSpreadAngle = [](const CObject* o) { return O(o)->spreadAngle; };
    a.GetDynamicLightColor = [](const CObject* o, float color[3]) { memcpy(color, O(o)->lightColor, sizeof(float) * 3); };
    a.GetDecalType = [](const CObject* o, bool hit) { return hit ? O(o)->hitDecal : O(o)->decal; };
    a.GetPickupMessage = [](const CObject* o) { return O(o)->pickupMessage.c_str(); };
    a.GetPickupSound = [](const CObject* o) { return O(o)->pickupSound.c_str(); };
    a.GetActionName = [](const CObject* o) { return O(o)->actionName.c_str(); };
    a.GetActionTrigger = [](const CObject* o) { return O(o)->actionTrigger; };
    a.ActivateAction = [](CObject* o) { ++O(o)->actions; };
    a.SetWarmupTicks = [](CObject* o, int32_t ticks) { O(o)->warmup = ticks; };
    a.GetHealth = [](const CObject* o) { return O(o)->health; };
    a.SetHealth = [](CObject* o, int32_t health) { O(o)->health = health; };
    a.GetThingProperty = [](const CObject* o, int32_t i) { return O(o)->properties[i].c_str(); };
    a.GetLastStruckNormal = [](const CObject* o) { return O(o)->struckNormal; };
    a.GetLastStruckFace = [](const CObject* o) { return O(o)->struckFace; };
    a.SetAlpha = [](CObject* o, uint8_t alpha) { O(o)->alpha = alpha; };
    a.GetIntProperty = [](CObject* o, const char* name) { return O(o)->intProperties[name]; };
    a.GetStringProperty = [](CObject* o, const char* name) { return O(o)->stringProperties[name].c_str(); };
    a.SetIntProperty = [](CObject* o, const char* name, int32_t value) { O(o)->intProperties[name] = value; };
    a.CalcBoundingBox = [](CObject* o) { ++O(o)->boxUpdates; };
    a.ApplyThrust = [](CObject* o, const FixedVector& direction, int32_t force) {
        Log("ApplyThrust " + std::string(Name(o)) + " " + Units(direction) + " " + std::to_string(force));
    };
    a.GetPointInFront = [](const CObject* o, int32_t distance) {
        FixedVector p = O(o)->position;
        // The forward offset adds the object's radius, the requested distance and W(8) to z.
        p.z += O(o)->radius + distance + W(8); // the tests face +z
        return p;
    };
    a.DestroyChildren = [](CObject* o) {
        // Each child is removed from the world first, and only then is the list emptied, so no
        // stale pointers remain in children.
        for (CObject* child : O(o)->children)
            OBJECT_RemoveObject(child);
        O(o)->children.clear();
    };
    a.RestoreSelf = [](CObject* o, bool keep) {
        // Records each keep flag in call order and snaps the position back to the spawn origin by
        // direct assignment.
        O(o)->restores.push_back(keep);
        O(o)->position = O(o)->origin;
    };
    a.CheckNewProjectile = [](CObject* shooter, CObject* projectile) {
        Log("CheckNewProjectile " + std::string(Name(shooter)) + " " + Name(projectile));
    };
    a.FindObjectByTag = [](int32_t tag) -> CObject* {
        // Returns the first MapObject carrying the tag, in the iterator's order.
        CObjectIterator objects("MapObject", uint32_t(tag));
        return objects.Next();
    };
    a.MultiplyDamage = [](CObject* o, float factor) { O(o)->damageFactor *= factor; };
    a.ToMapObject = [](CObject* o) { return reinterpret_cast<CMapObject*>(o); };
    auto animation = [](CObject* o, const char* name) {
        // Remembers the requested name even when the object lacks that animation, so tests can see
        // what was asked for. The call succeeds only if the name is in animations.
        O(o)->lastAnimation = name;
        for (const std::string& a : O(o)->animations)
            if (a == name)
                return true;
        return false;
    };
    // Kept with static storage so the capture-free lambdas below can call the shared check, since
    // a lambda without captures may still use a static local.
    static bool (*const hasAnimation)(CObject*, const char*) = animation;
    // X and y are stored before the lookup, so they are recorded even when the animation is
    // missing.
    a.SetAnimation = [](CObject* o, const char* name, int32_t x, int32_t y) {
        O(o)->animationArgs[0] = x;
        O(o)->animationArgs[1] = y;
        return hasAnimation(o, name);
    };
    a.SetSecondaryAnimation = [](CObject* o, const char* name) { return hasAnimation(o, name); };
    a.SetLookDeltaAnimation = [](CObject* o, const char* name, int32_t x, int32_t y, int32_t z) {
        O(o)->animationArgs[0] = x;
        O(o)->animationArgs[1] = y;
        O(o)->animationArgs[2] = z;
        return hasAnimation(o, name);
    };
    a.ForceUpdateAnimation = [](CObject* o) { ++O(o)->forcedUpdates; };
    // Copies six floats of mesh scale from one object to another.
    a.CopyMeshScale = [](CObject* to, const CObject* from) { memcpy(O(to)->scale, O(from)->scale, sizeof(float) * 6); };
    a.GetBoneMatrix = [](CObject* o, const char* bone, float matrix[16]) {
        const auto found = O(o)->bones.find(bone);
        // A bone that is not in the map leaves the matrix untouched and reports failure.
        if (found == O(o)->bones.end())
            return false;
        memcpy(matrix, found->second.data(), sizeof(float) * 16);
        return true;
    };
    a.FadeOutShadow = [](CObject* o, int32_t ticks) { O(o)->shadowFade = ticks; };
    a.GetSentryMotion = [](CObject* o) { return &O(o)->sentry; };
    a.GetWaveMissileMotion = [](CObject* o) { return &O(o)->wave; };
    a.GetNumSpawnTypes = [](const CObject* o) { return int32_t(O(o)->spawnTypes.size()); };
    a.GetSpawnType = [](const CObject* o, int32_t i) { return O(o)->spawnTypes[size_t(i)]; };
    a.GetSpawnIndex = [](const CObject* o) { return O(o)->spawnIndex; };
    a.SetSpawnIndex = [](CObject* o, uint32_t i) { O(o)->spawnIndex = i; };
    a.CopySpawnerByte = [](CObject* spawned, const CObject* spawner) { O(spawned)->spawnerByte = O(spawner)->spawnerByte; };
    a.GetSoundName = [](const CObject* o) { return O(o)->soundName.c_str(); };
    a.SwitchLight = [](CObject* o, bool on) { O(o)->lightOn = on; };
    a.SetupDynamicLight = [](CObject* o, float radius, float intensity, int32_t counter, CObject* target,
                             const float color[3]) {
        WorldObject* light = O(o);
        light->lightRadius = radius;
        light->lightIntensity = intensity;
        light->lightCounter = counter;
        // Setting up a light also switches it on and aims it at target.
        light->lightOn = true;
        light->target = target;
        memcpy(light->lightColor, color, sizeof(float) * 3);
    };
    a.PlaceLaser = [](CObject* o, const FixedVector& start, uint32_t yaw, uint32_t pitch) {
        O(o)->laserStart = start;
        O(o)->laserYaw = yaw;
        O(o)->laserPitch = pitch;
    };
    a.SetLaserLength = [](CObject* o, float length) { O(o)->laserLength = length; };
    a.GetCameraShake = [](CObject* o) { return &O(o)->shake; };
    a.GetPlayer = [] { return ScriptWorld::player; };
    a.GetCrouchOffset = [](const CObject* o) { return O(o)->crouch; };
    a.GetPositionHistory = [](const CObject* o, uint32_t slot) { return O(o)->history[slot]; };
    a.GetDamageMultiplier = [](const CObject* o) { return O(o)->damageMultiplier; };
    a.GetKillChainKills = [](const CObject* o) { return O(o)->chainKills; };
    a.GetKillChainTicks = [](const CObject* o) { return O(o)->chainTicks; };
    a.ClearKillChain = [](CObject* o) {
        O(o)->chainKills = 0;
        O(o)->chainTicks = 0;
    };
    a.ResetFinisherValues = [](CObject* o) { ++O(o)->finisherResets; };
    a.GetChainFinisherMultiplier = [](int32_t level) {
        Log("GetChainFinisherMultiplier " + std::to_string(level));
        // Logs the level asked for and answers with the multiplier the test chose, which SetUp
        // resets to 1.
        return ScriptWorld::chainMultiplier;
    };
    a.SpawnParticles = [](ObjectType* type, const FixedVector& origin, uint32_t yaw, uint32_t pitch, const Plane* plane,
                          int32_t count, bool weapon) {
        Log("SpawnParticles " + std::string(type->name) + " " + std::to_string(count) + " at " + Units(origin) + " " +
            std::to_string(yaw) + " " + std::to_string(pitch) + (plane ? " plane" : "") + (weapon ? " weapon" : ""));
    };
    // The other languages' entries are added last onto the same table, so every command set shares
    // one access object.
    AddOtherLanguages(a);
    return a;
}

// Definition text mounted as objectdef/world.txt. Brute's health 40 overrides the default 100, and
// Imp carries both a script and a Shells give item, exercising every ParseEntry key. AmmoObject
// types get the ammo class and its GiveItem logging.
const char* const worldTypes = R"(
impfireball : MapObject { radius = 4 height = 8 speed = 10 }
Imp : MapObject { script = "imp.txt" giveitem = Shells, 4 }
Shells : AmmoObject { }
Medkit : MapObject { }
Brute : MapObject { health = 40 }
Bat : MeshMapObject { }
Turret : SentryObject { }
Wiggler : WaveMissileObject { speed = 2 }
Spawner : SpawnerObject { }
Beam : LaserObject { }
Spark : ParticleObject { }
Scorch : DecalObject { radius = 2 }
Blood : DecalObject { radius = 2 }
Speaker : SoundObject { }
Lamp : DynamicLight { }
)";

std::string ReadSource(const std::filesystem::path& path)
{
    // Reads the file in binary mode, so the script text reaches the archive byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

void ScriptWorld::SetUp()
{
    // Statics outlive each test, so every one is reset here before the next test uses them.
    calls.clear();
    giveTaken = true;
    chainMultiplier = 1.0f;
    player = camera = nullptr;
    gm_developer.SetValue(false);
    // ANGLE_Construct runs once per process because the static initialiser runs once; its console
    // output is captured and discarded to keep test logs quiet.
    static const bool sines = [] {
        testing::internal::CaptureStdout();
        ANGLE_Construct();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)sines;

    // The cutscene named Scene is the one RunCutscene starts.
    std::vector<ZipMember> members{{"objectdef/world.txt", std::string(worldTypes) + ExtraTypes()},
                                   {"cutscenedef/world.txt", "{ name = \"Scene\" }\n"}};
    // The sample scripts, where a test's own file of the same name does not
    // stand in for one.
    const std::vector<DefFile> extra = ExtraScripts();
    for (const char* folder :
         {"aiscripts", "faceactionscripts", "gamescripts", "weaponscripts", "mapscriptincludes", "skilldef"}) {
        // Sample scripts are read from the source tree, under the same folder names they get
        // inside the mounted archive.
        const std::filesystem::path scripts = TEST_SourceFolder() / "data/scriptdefs" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            // A test's own file of the same archive name replaces the sample, because the sample
            // is skipped here and the test's file is appended below.
            if (std::none_of(extra.begin(), extra.end(), [&](const DefFile& file) { return file.name == name; }))
                members.push_back({name, ReadSource(entry.path())});
        }
    }
    for (const DefFile& file : extra)
        members.push_back({file.name, file.text});
    m_game = std::make_unique<MountedGame>(members);
    TEST_ResetFrontEnd();

    // The world classes are registered before OBJECTTYPE_Construct runs, so they are in place when
    // the type definitions above are built.
    for (const char* kind : worldKinds)
        OBJECTTYPE_SetBuiltinClass(kind, &worldMapObjectClass);
    OBJECTTYPE_SetBuiltinClass("AmmoObject", &worldAmmoClass);
    DECAL_LendClass();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    // Map-script parsing decides whether a name is a face-action type by checking the type's
    // ancestry against the built-in face-action type.
    MAPSCRIPTPARSE_SetFaceActionTypeTest([](const char* name) {
        return OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(name), OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT));
    });
    // Built once and kept static, so the pointer handed to SCRIPTACCESS_SetObjectAccess stays
    // valid in every later test.
    static const ScriptObjectAccess objects = MakeObjectAccess();
    SCRIPTACCESS_SetObjectAccess(&objects);
    // All five command sets are constructed first, and their handlers are installed afterwards.
    AISCRIPTCOMMAND_Construct();
    FACEACTIONSCRIPTCOMMAND_Construct();
    GAMESCRIPTCOMMAND_Construct();
    MAPSCRIPTCOMMAND_Construct();
    WEAPONSCRIPTCOMMAND_Construct();
    AISCRIPTCOMMAND_InstallHandlers();
    FACEACTIONSCRIPTCOMMAND_InstallHandlers();
    GAMESCRIPTCOMMAND_InstallHandlers();
    MAPSCRIPTCOMMAND_InstallHandlers();
    WEAPONSCRIPTCOMMAND_InstallHandlers();
    GAMESCRIPT_SetFreezeAction(0);
}

// Kept separate from SetUp so a fixture can decide whether and when the script sets are built;
// GameEventWorld calls it right after SetUp.
void ScriptWorld::BuildScriptSets()
{
    testing::internal::CaptureStdout();
    try {
        FACEACTIONSCRIPT_Construct();
        WEAPONSCRIPT_Construct();
        GAMESCRIPT_Construct();
        GAMESCRIPT_Start();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    testing::internal::GetCapturedStdout();
}

void ScriptWorld::TearDown()
{
    // Teardown runs roughly in reverse of setup. Map scripts and objects go before the script sets
    // and the spatial trees, and types are destroyed only after all objects are gone.
    MAPSCRIPT_UnloadMapScript();
    OBJECT_DeleteAllObjects();
    FACEACTIONSCRIPT_Destruct();
    WEAPONSCRIPT_Destruct();
    GAMESCRIPT_Destruct();
    OCTREE_Free();
    QUADTREE_Clear();
    COLLISION_ClearIgnoreList();
    COLLISION_ClearTouchedFaces();
    MAP_FreeMapRecords();
    OBJECTTYPE_Destruct();
    for (const char* kind : worldKinds)
        OBJECTTYPE_SetBuiltinClass(kind, nullptr);
    OBJECTTYPE_SetBuiltinClass("AmmoObject", nullptr);
    // DecalObject and FaceActionObject are cleared too, undoing the classes lent in SetUp.
    OBJECTTYPE_SetBuiltinClass("DecalObject", nullptr);
    OBJECTTYPE_SetBuiltinClass("FaceActionObject", nullptr);
    MAPSCRIPTPARSE_SetFaceActionTypeTest(nullptr);
    SCRIPTACCESS_SetObjectAccess(nullptr);
    // Compiled records are dropped only after the script sets and objects that might point at them
    // are gone. The mounted game goes last.
    m_scripts.clear();
    TEST_ClearFrontEnd();
    m_game.reset();
}

WorldObject* ScriptWorld::Spawn(const char* type, FixedVector position)
{
    ObjectType* record = OBJECTTYPE_FindType(type);
    // A non-fatal expectation, so the failure message names the missing type and the test goes on.
    EXPECT_NE(record, nullptr) << type;
    WorldObject* object = static_cast<WorldObject*>(OBJECT_CreateObject(record));
    // Position and origin start equal, so RestoreSelf returns the object to where it was spawned.
    // The box is left for PlaceBox or BuildMap to set.
    object->position = object->origin = position;
    return object;
}

const ScriptRecord& ScriptWorld::Compile(const std::string& text, const char* name)
{
    // Records are held through unique_ptr, so the returned reference stays valid when m_scripts
    // grows.
    auto record = std::make_unique<ScriptRecord>();
    TEXT_Copy(record->name, name);
    TEXT_Copy(record->folder, "aiscripts");
    // The compiler takes a writable, NUL-terminated copy of the text.
    char* source = static_cast<char*>(malloc(text.size() + 1));
    memcpy(source, text.c_str(), text.size() + 1);
    // Active during compilation, so compiler fatal errors are caught by the catcher.
    FatalErrorCatcher catcher;
    SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(SCRIPT_LANGUAGE_AI), *record, source);
    m_scripts.push_back(std::move(record));
    return *m_scripts.back();
}

const ScriptRecord& ScriptWorld::CompileAs(ScriptLanguageId language, const std::string& text, const char* name)
{
    // Indexed by ScriptLanguageId, so this order must match the enum's values.
    static const char* const folders[] = {"aiscripts", "faceactionscripts", "gamescripts", "mapscriptincludes",
                                          "weaponscripts"};
    auto record = std::make_unique<ScriptRecord>();
    TEXT_Copy(record->name, name);
    TEXT_Copy(record->folder, folders[language]);
    char* source = static_cast<char*>(malloc(text.size() + 1));
    memcpy(source, text.c_str(), text.size() + 1);
    FatalErrorCatcher catcher;
    SCRIPTCOMPILER_CompileText(SCRIPTCOMPILER_GetLanguage(language), *record, source);
    m_scripts.push_back(std::move(record));
    return *m_scripts.back();
}

const ScriptRecord& ScriptWorld::SampleScript(const char* name)
{
    // Compiles a sample AI script straight from the source tree, whatever the mounted archive
    // holds.
    return Compile(ReadSource(TEST_SourceFolder() / "data/scriptdefs/aiscripts" / name), name);
}

void ScriptWorld::Bind(WorldObject* object, const ScriptRecord& script, const char* state)
{
    object->script = &script;
    // Starts the object's script state at the named state. The format string is the message used
    // when no spawn state is found.
    SCRIPTSTATE_Bind(object->state, script, state, "ScriptWorld::Bind", "%s: No spawn state found in script \"%s\"!");
}

ScriptValue ScriptWorld::Command(WorldObject* object, const char* name, const std::vector<CommandArgument>& arguments)
{
    // A command needs a bound script. Objects without one get a minimal script with a spawn state
    // and a second state, so state-changing commands have a target.
    if (!object->script)
        Bind(object, Compile("state spawn { mainloop { delay(1); } }\nstate other { mainloop { } }", "command.txt"));
    const int32_t index = AISCRIPTCOMMAND_GetCommandIndex(name);
    EXPECT_GE(index, 0) << name;
    ScriptValueList& stack = object->state.stack;
    // The stack size before the arguments are pushed is the level the command must restore.
    const uint32_t before = stack.Size();
    for (const CommandArgument& argument : arguments) {
        ScriptValue& value = stack.Append();
        // Zeroing first leaves no stale payload bytes: an int fills four bytes, a bool only the
        // first, and any other argument is stored as a string.
        memset(&value, 0, sizeof(value));
        if (const int32_t* i = std::get_if<int32_t>(&argument)) {
            value.type = SCRIPT_TYPE_INT;
            memcpy(value.payload, i, 4);
        } else if (const bool* b = std::get_if<bool>(&argument)) {
            value.type = SCRIPT_TYPE_BOOL;
            value.payload[0] = *b;
        } else {
            SCRIPTVALUE_SetString(value, std::get<std::string>(argument).c_str());
        }
    }
    AISCRIPTCOMMAND_RunCommand(index, object, *object->script, object->state);
    ScriptValue result = {};
    // A value above the starting level is the command's result. If nothing was pushed, a zeroed
    // value is returned. For example, with two arguments from an empty stack, the command pops
    // both and pushes one result, so the size is 1, the result is popped, and the size is back to
    // 0.
    if (stack.Size() > before) {
        result = stack.Top();
        stack.Pop();
    }
    // Fails the test when a command leaves arguments behind or pops more than it was given.
    EXPECT_EQ(stack.Size(), before) << name << " left its arguments";
    return result;
}

void ScriptWorld::PlaceBox(WorldObject* object)
{
    const FixedVector& p = object->position;
    // Uses the same box formula as SetPosition but never touches the quadtree, so it suits objects
    // placed before the trees exist.
    object->box = {p.x - object->radius, p.y, p.z - object->radius, p.x + object->radius, p.y + object->height,
                   p.z + object->radius};
}

void ScriptWorld::BuildMap(const std::vector<TestVertex>& vertices, const std::vector<std::vector<uint32_t>>& faces)
{
    TEST_MakeMap(vertices, faces);
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        MAP_GetFace(i)->alpha = 255;
    CObjectIterator it("MapObject");
    while (CObject* object = it.Next())
        if (WorldObject* placed = dynamic_cast<WorldObject*>(object))
            PlaceBox(placed);
    testing::internal::CaptureStdout();
    // Tree-building console output is discarded.
    TEST_BuildTrees();
    testing::internal::GetCapturedStdout();
}

void ScriptWorld::BuildWall(int32_t units, bool floor)
{
    std::vector<std::vector<uint32_t>> faces = {{0, 1, 2, 3}};
    if (floor)
        faces.push_back({4, 5, 6, 7});
    // Face 0 is a square wall in the plane z = units, spanning x and y from -256 to 256. The
    // optional face 1 is a floor at y = -1 spanning x and z over the same range.
    BuildMap({{256, -256, units}, {-256, -256, units}, {-256, 256, units}, {256, 256, units}, {-256, -1, -256},
              {-256, -1, 256}, {256, -1, 256}, {256, -1, -256}},
             faces);
}

std::vector<std::string> ScriptWorld::Decals()
{
    std::vector<std::string> decals;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        for (CObject* decal : MAP_GetFace(i)->decals) {
            const DecalPiece* piece = DECAL_GetPiece(decal);
            double middle[3] = {};
            for (const MapRenderVertex& vertex : piece->vertices) {
                // Each decal is reported at the average of its piece's vertices, rounded, giving
                // lines such as "0 Scorch at 12 0 256" with the face index first.
                middle[0] += vertex.x / double(piece->vertices.size());
                middle[1] += vertex.y / double(piece->vertices.size());
                middle[2] += vertex.z / double(piece->vertices.size());
            }
            decals.push_back(std::to_string(i) + " " + decal->type->name + " at " +
                             std::to_string(std::lround(middle[0])) + " " + std::to_string(std::lround(middle[1])) +
                             " " + std::to_string(std::lround(middle[2])));
        }
    return decals;
}

std::string ScriptWorld::HudText(int32_t slot)
{
    const HudMessage message = HUD_GetState().slots[slot];
    // A slot in state 0 reads as empty. A shown message with no text reads "(none)", and a texture
    // adds " texture".
    if (message.state == 0)
        return "";
    return std::string(message.text[0] ? message.text : "(none)") + (message.texture ? " texture" : "");
}

void ScriptWorld::RunCutscene(bool run)
{
    if (run)
        CUTSCENE_Start("Scene");
    else
        CUTSCENE_Stop();
}

std::vector<std::string> ScriptWorld::ScreenFlashes()
{
    std::vector<std::string> flashes;
    for (int32_t i = 0; i < SCREENFLASH_GetNumFlashes(); ++i) {
        const ScreenFlash* flash = SCREENFLASH_GetFlash(i);
        char line[64];
        // Each flash prints as fade-out, a hex colour and duration. Channels are scaled to 0–255
        // and rounded, so red 1, green 0.5 and blue 0 print as "ff8000".
        snprintf(line, sizeof(line), "%u %02lx%02lx%02lx %u", flash->fadeOut, std::lround(flash->red * 255.0f),
                 std::lround(flash->green * 255.0f), std::lround(flash->blue * 255.0f), flash->duration);
        flashes.push_back(line);
    }
    return flashes;
}

bool ScriptWorld::Called(const std::string& line) const
{
    // Only an exact, whole-line match counts.
    for (const std::string& call : calls)
        if (call == line)
            return true;
    return false;
}

std::vector<DefFile> GameEventWorld::ExtraScripts()
{
    // Replaces the main game script with the recorder script, so game events are captured instead
    // of handled by the sample.
    return {{"gamescripts/main.txt", TEST_GameEventRecorder()}};
}

void GameEventWorld::SetUp()
{
    ScriptWorld::SetUp();
    BuildScriptSets();
    // Variable 0 of the game script state is zeroed after the scripts start.
    SCRIPTVALUE_SetWord(GAMESCRIPT_GetScriptState().variables[0], 0);
}

std::vector<std::string> GameEventWorld::GameEventsHeard()
{
    return TEST_GameEventsHeard();
}

// AI commands that look for the player, choose and test targets, read
// skill settings and random numbers, read and write the object's properties
// and flags, send events, and end or restore the object.
#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/play/ai_commands.h"
#include "game/play/map_object.h"
#include "game/play/map_object_access.h"
#include "game/play/player.h"
#include "game/play/script_commands.h"
#include "game/play/wave_missile_object.h"
#include "game/script/ai_script.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "game/world/map_object_base.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Set in an object's flags, this bit makes lookforplayer and settarget refuse it as a target.
constexpr uint32_t AICOMMAND_NOTARGET = 0x2000000;

// Fails early when there is no player, its health is zero or less, it carries AICOMMAND_NOTARGET,
// or the front test fails; these failures leave the current target untouched. Only after those
// checks does the sight result set the target to the player or clear it. Without a map body the
// target is not stored, but the result is still returned.
static void aiscriptcommand_LookForPlayer(CObject* object, MapScriptThread*)
{
    CPlayer* player = PLAYER_GetPlayer();
    if (!player || player->health <= 0 || (aicommand_GetFlags(player) & AICOMMAND_NOTARGET) ||
        !aicommand_InFront(player, object)) {
        aicommand_SetBool(false);
        return;
    }
    const bool seen = aicommand_Sees(object, player);
    if (CMapObject* self = MAPOBJECT_GetMapObject(object))
        self->target = seen ? player : nullptr;
    aicommand_SetBool(seen);
}

// True only when there is a target, it passes the front test, and it can see this object. The
// argument order of both calls is the reverse of canseetarget's.
static void aiscriptcommand_TargetCanSeeMe(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    aicommand_SetBool(target && aicommand_InFront(object, target) && aicommand_Sees(target, object));
}

static void aiscriptcommand_CanSeeTarget(CObject* object, MapScriptThread*)
{
    // Takes one argument. When it is false, only the front test is made, so the result can be true
    // without a clear line of sight.
    ScriptArguments args = aicommand_Args(1);
    const bool sight = args.Bool(0);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    aicommand_SetBool(target && aicommand_InFront(target, object) && (!sight || aicommand_Sees(object, target)));
}

static void aiscriptcommand_TargetInFront(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    aicommand_SetBool(target && aicommand_InFront(target, object));
}

static void aiscriptcommand_InFrontOfPlayer(CObject* object, MapScriptThread*)
{
    CObject* player = PLAYER_GetPlayerObject();
    aicommand_SetBool(player && aicommand_InFront(object, player));
}

// Gives the horizontal gap between the two bodies in world units, or 0 without a target. A target
// with no map body counts as the origin with radius 0.
static void aiscriptcommand_CalcRangeToTarget(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    float range = 0.0f;
    if (target) {
        const CMapObjectBase* other = MAPOBJECT_Get(target);
        const FixedVector d = aicommand_Sub(other ? other->position : FixedVector{}, self->position);
        const double radii = double(other ? other->radius : 0) + double(self->radius);
        // Positions and radii are 16.16 fixed, so both are divided by 65536. A horizontal distance
        // of 655360 with radii 131072 and 65536 gives 10 - 3 = 7; overlapping bodies give a
        // negative range.
        range = float(double(aicommand_Horizontal(d)) / 65536.0 - radii / 65536.0);
    }
    aicommand_Result().floatResult = range;
}

// Builds a box around this object that reaches attackRange out in x and z and spans its height in
// y, then tests that box against the target's box.
static void aiscriptcommand_TargetWithinAttackRange(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    bool within = false;
    if (target) {
        const FixedVector p = self->position;
        const int64_t range = self->attackRange;
        const int64_t height = self->GetHeight();
        // Clamps each 64-bit sum into int32, so a large range near the world's edge cannot wrap
        // around.
        auto at = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
        // A negative height makes the box reach downward from the position instead of upward.
        const Box box = {at(p.x - range), at(p.y + (height < 0 ? height : 0)), at(p.z - range),
                         at(p.x + range), at(p.y + (height > 0 ? height : 0)), at(p.z + range)};
        within = COLLISION_BoxesIntersect(box, aicommand_GetBox(target));
    }
    aicommand_SetBool(within);
}

// The x and z extents of an object: its position, a wave missile's base
// point, plus and minus its radius.
static void aicommand_Extents(CObject* object, int64_t extent[4])
{
    const CMapObjectBase* body = MAPOBJECT_Get(object);
    FixedVector p = body ? body->position : FixedVector{};
    if (aicommand_IsKind(object, BUILTIN_WAVEMISSILEOBJECT))
        p = WAVEMISSILE_GetWaveMissileMotion(object)->base;
    const int64_t r = body ? body->radius : 0;
    extent[0] = p.x - r;
    extent[1] = p.x + r;
    extent[2] = p.z - r;
    extent[3] = p.z + r;
}

// True when the two x/z rectangles overlap. The tests use <=, so edges that only touch count: x
// spans [0,10] and [10,20] pass.
static void aiscriptcommand_InTargetXZSpace(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    bool inside = false;
    if (target) {
        int64_t a[4], b[4];
        aicommand_Extents(object, a);
        aicommand_Extents(target, b);
        inside = a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3];
    }
    aicommand_SetBool(inside);
}

static void aiscriptcommand_HasTarget(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    aicommand_SetBool(self && self->GetTarget() != nullptr);
}

// The arguments are kind, tag and alive. Kind 0 picks the activator's top parent, 1 the player, 2
// the object with the tag; any other kind finds nothing and fails.
static void aiscriptcommand_SetTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t kind = args.Int(0), tag = args.Int(1);
    const bool alive = args.Bool(2);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* chosen = nullptr;
    if (kind == 0)
        chosen = aicommand_TopParent(self ? self->activator : nullptr);
    else if (kind == 1)
        chosen = PLAYER_GetPlayerObject();
    else if (kind == 2)
        chosen = MAPOBJECT_FindObjectByTag(tag);
    const CMapObject* other = MAPOBJECT_GetMapObject(chosen);
    // A rejected choice leaves the old target in place. Choices are rejected when nothing is
    // found, when alive is set and the choice is dead (an object without a map body counts as
    // health 0), when the choice is the object itself, or when it is flagged AICOMMAND_NOTARGET.
    if (!chosen || (alive && (other ? other->health : 0) <= 0) || chosen == object ||
        (aicommand_GetFlags(chosen) & AICOMMAND_NOTARGET)) {
        aicommand_SetBool(false);
        return;
    }
    if (self)
        self->target = chosen;
    aicommand_SetBool(true);
}

static void aiscriptcommand_TouchesTransparentSurface(CObject* object, MapScriptThread*)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    aicommand_SetBool(mapObject && COLLISION_TouchesTransparentFace(mapObject));
}

// Gives the struck face's normal as a 16-bit binary angle, with 65536 per turn, or -1 when no face
// has been struck.
static void aiscriptcommand_GetHitFaceAngle(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    int32_t angle = -1;
    if (self && self->lastStruckFace != -1) {
        const FixedVector n = self->lastStruckNormal;
        // Unit normals along the axes (0x10000 is 1.0 in 16.16) map straight to quarter turns
        // without the arctangent.
        if (n.z == 0x10000)
            angle = 0;
        else if (n.z == -0x10000)
            angle = 32768;
        else if (n.x == 0x10000)
            angle = 16384;
        else if (n.x == -0x10000)
            angle = 49152;
        else
            angle = int32_t((ANGLE_ArcTan(float(n.x), float(n.z)) >> 16) & 0xFFFF);
    }
    aicommand_SetInt(angle);
}

static void aiscriptcommand_GetDifficulty(CObject*, MapScriptThread*)
{
    aicommand_SetInt(int32_t(SKILL_GetDifficulty(GAME_GetSkill())));
}

static void aiscriptcommand_GetSkillSettingFlags(CObject*, MapScriptThread*)
{
    aicommand_SetInt(int32_t(SKILL_GetFlags(GAME_GetSkill())));
}

static void aiscriptcommand_Rand(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const int32_t low = args.Int(0), high = args.Int(1);
    args.Pop();
    // __func__ passes this handler's own name along with the two bounds.
    aicommand_SetInt(SCRIPTCOMMAND_Rand(__func__, low, high));
}

static void aiscriptcommand_GetArgument(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Only indices 0 to 4 read a property. Any other index gives null and so 0, and text that is
    // not a number also gives 0 through atoi.
    const char* text = index >= 0 && index <= 4 ? (self ? self->thingProperties[index] : "") : nullptr;
    aicommand_SetInt(text ? atoi(text) : 0);
}

static void aiscriptcommand_GetIntProperty(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    // The property name is read into a 128-byte buffer.
    char name[128];
    args.String(0, name);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    aicommand_SetInt(self ? self->GetIntProperty(name) : 0);
}

static void aiscriptcommand_GetStringProperty(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    const char* text = self ? self->GetStringProperty(name) : "";
    // A null property comes back as an empty string, never as null.
    TEXT_Copy(aicommand_Result().stringResult, text ? text : "");
}

static void aiscriptcommand_SetIntProperty(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    char name[128];
    args.String(0, name);
    const int32_t value = args.Int(1);
    args.Pop();
    // Without a map body the arguments are still popped, and the value is dropped.
    if (CMapObject* self = MAPOBJECT_GetMapObject(object))
        self->SetIntProperty(name, value);
}

// The first argument picks the receiver: 0 the object itself with no sender, 1 its activator, 2
// each child that is a map object, 3 its target, 4 the object it last struck. For kinds 1 to 4
// this object is the sender; a missing receiver or any other kind sends nothing.
static void aiscriptcommand_SendEvent(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const int32_t kind = args.Int(0);
    char name[128];
    args.String(1, name);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    switch (kind) {
    case 0:
        AISCRIPT_SendEvent(object, nullptr, name);
        break;
    case 1:
        if (CObject* attacker = self ? self->activator : nullptr)
            AISCRIPT_SendEvent(attacker, object, name);
        break;
    case 2: {
        // A copy: the events may change the children.
        const std::vector<CObject*> children = self ? self->children : std::vector<CObject*>{};
        for (CObject* child : children)
            if (aicommand_IsKind(child, BUILTIN_MAPOBJECT))
                AISCRIPT_SendEvent(child, object, name);
        break;
    }
    case 3:
        if (CObject* target = self ? self->GetTarget() : nullptr)
            AISCRIPT_SendEvent(target, object, name);
        break;
    case 4:
        if (CObject* struck = self ? self->struckObject : nullptr)
            AISCRIPT_SendEvent(struck, object, name);
        break;
    default:
        break;
    }
}

// The flags of addflag, clearflag and getflag: word and bit, and the extra
// work of a change.
enum FlagWork { FLAG_NONE, FLAG_GRAVITY, FLAG_QUADTREE };
// word 0 is the main flag word that aicommand_GetFlags reads, and word 1 is flags2; bit is the
// mask within that word.
struct AIFlag {
    int32_t word;
    uint32_t bit;
    FlagWork work;
};
// Script indices 0 to 17 select entries in this order, so inserting an entry renumbers every later
// flag as scripts see it.
static const AIFlag aicommand_flags[18] = {
    {0, 0x1, FLAG_GRAVITY},     {0, 0x2, FLAG_NONE},      {0, 0x4, FLAG_NONE},        {0, 0x8, FLAG_QUADTREE},
    {0, 0x10, FLAG_QUADTREE},   {0, 0x20, FLAG_NONE},     {0, 0x40, FLAG_NONE},       {1, 0x1, FLAG_NONE},
    {0, 0x4000, FLAG_NONE},     {0, 0x800, FLAG_NONE},    {0, 0x800000, FLAG_QUADTREE}, {1, 0x10, FLAG_NONE},
    {0, 0x2000, FLAG_NONE},     {0, 0x8000000, FLAG_NONE}, {0, 0x10000000, FLAG_NONE}, {0, 0x200000, FLAG_NONE},
    {0, 0x1000000, FLAG_NONE},  {0, 0x20000000, FLAG_NONE},
};

// Shared by addflag and clearflag. Indices outside 0 to 17 are ignored, but only after the
// argument has been popped.
static void aicommand_ChangeFlag(CObject* object, bool on)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    if (index < 0 || index > 17)
        return;
    const AIFlag& flag = aicommand_flags[index];
    MAPOBJECT_SetFlagBits(object, flag.word, flag.bit, on);
    if (flag.work == FLAG_GRAVITY) {
        // The gravity update is given the opposite of the new bit state.
        MAPOBJECT_UpdateGravity(object, !on);
    } else if (flag.work == FLAG_QUADTREE) {
        // Flags marked FLAG_QUADTREE need the object's quadtree listing refreshed after the
        // change.
        SCRIPTCOMMAND_UpdateQuadtreeListing(object);
    }
}

static void aiscriptcommand_ClearFlag(CObject* object, MapScriptThread*)
{
    aicommand_ChangeFlag(object, false);
}

static void aiscriptcommand_AddFlag(CObject* object, MapScriptThread*)
{
    aicommand_ChangeFlag(object, true);
}

static void aiscriptcommand_GetFlag(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    // No such flag: the result slot keeps what the last command put there.
    if (index < 0 || index > 17)
        return;
    const AIFlag& flag = aicommand_flags[index];
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Word 1 reads flags2 from the map body, so an object without one reports false for those
    // flags.
    const uint32_t word = flag.word == 0 ? aicommand_GetFlags(object) : self ? self->flags2 : 0;
    aicommand_SetBool((word & flag.bit) != 0);
}

// A dead object with bit 0x80 has its kill taken back before removal. The removed check keeps a
// second call from removing the object twice.
static void aiscriptcommand_DestroySelf(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    if ((aicommand_GetFlags(object) & 0x80) && (self ? self->health : 0) <= 0)
        INTERMISSION_RemoveKill();
    if (!(object->flags & OBJECT_FLAG_REMOVED))
        OBJECT_RemoveObject(object);
}

// Returns early without a map body. Otherwise it takes back a counted kill the same way
// destroyself does, then restores; the argument chooses whether script variables are kept.
static void aiscriptcommand_RestoreSelf(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const bool keepVariables = args.Bool(0);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    if ((self->GetFlags() & 0x80) && self->health <= 0)
        INTERMISSION_RemoveKill();
    MAPOBJECT_RestoreSelf(self, keepVariables);
}

// The health check makes this run once per life, so repeated calls neither fire the action again
// nor add the kill twice.
static void aiscriptcommand_Die(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self || self->health <= 0)
        return;
    self->health = 0;
    // Only objects whose thingByte is 1 fire their action on death; activatedeathaction makes the
    // same test without killing.
    if (self->thingByte == 1)
        MAPOBJECT_ActivateAction(self);
    const uint32_t flags = self->GetFlags();
    if (flags & 0x10000)
        GAMESCRIPT_SendEvent("boss killed");
    if (flags & 0x80)
        INTERMISSION_AddKill();
}

static void aiscriptcommand_ActivateDeathAction(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (self && self->thingByte == 1)
        MAPOBJECT_ActivateAction(self);
}

static void aiscriptcommand_DestroyChildren(CObject* object, MapScriptThread*)
{
    if (CMapObject* self = MAPOBJECT_GetMapObject(object))
        self->DestroyChildren();
}

static void aiscriptcommand_WasLevelSpawned(CObject* object, MapScriptThread*)
{
    // Reads bit 0x20000 of the main flag word.
    aicommand_SetBool(aicommand_GetFlags(object) & 0x20000);
}

static void aiscriptcommand_IsDormant(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Reads bit 0x80 of thingFlags, and is false without a map body.
    aicommand_SetBool(self && (self->thingFlags & 0x80));
}

static void aiscriptcommand_ShouldPlayIdleSounds(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Defaults to true without a map body; bit 0x100 of thingFlags turns idle sounds off.
    aicommand_SetBool(!self || !(self->thingFlags & 0x100));
}

static void aiscriptcommand_DecrementPickedUpTreasure(CObject*, MapScriptThread*)
{
    INTERMISSION_RemoveTreasure();
}

// Maps each lower-case command name to its handler; AICOMMAND_PerceptionHandlers hands out this
// array.
static const AICommandHandler aicommand_perception[] = {
    {"lookforplayer", aiscriptcommand_LookForPlayer},
    {"targetcanseeme", aiscriptcommand_TargetCanSeeMe},
    {"canseetarget", aiscriptcommand_CanSeeTarget},
    {"targetinfront", aiscriptcommand_TargetInFront},
    {"infrontofplayer", aiscriptcommand_InFrontOfPlayer},
    {"calcrangetotarget", aiscriptcommand_CalcRangeToTarget},
    {"targetwithinattackrange", aiscriptcommand_TargetWithinAttackRange},
    {"intargetxzspace", aiscriptcommand_InTargetXZSpace},
    {"hastarget", aiscriptcommand_HasTarget},
    {"settarget", aiscriptcommand_SetTarget},
    {"touchestransparentsurface", aiscriptcommand_TouchesTransparentSurface},
    {"gethitfaceangle", aiscriptcommand_GetHitFaceAngle},
    {"getdifficulty", aiscriptcommand_GetDifficulty},
    {"getskillsettingflags", aiscriptcommand_GetSkillSettingFlags},
    {"rand", aiscriptcommand_Rand},
    {"getargument", aiscriptcommand_GetArgument},
    {"getintproperty", aiscriptcommand_GetIntProperty},
    {"getstringproperty", aiscriptcommand_GetStringProperty},
    {"setintproperty", aiscriptcommand_SetIntProperty},
    {"sendevent", aiscriptcommand_SendEvent},
    {"clearflag", aiscriptcommand_ClearFlag},
    {"addflag", aiscriptcommand_AddFlag},
    {"getflag", aiscriptcommand_GetFlag},
    {"destroyself", aiscriptcommand_DestroySelf},
    {"restoreself", aiscriptcommand_RestoreSelf},
    {"die", aiscriptcommand_Die},
    {"activatedeathaction", aiscriptcommand_ActivateDeathAction},
    {"destroychildren", aiscriptcommand_DestroyChildren},
    {"waslevelspawned", aiscriptcommand_WasLevelSpawned},
    {"isdormant", aiscriptcommand_IsDormant},
    {"shouldplayidlesounds", aiscriptcommand_ShouldPlayIdleSounds},
    {"decrementpickeduptreasure", aiscriptcommand_DecrementPickedUpTreasure},
};

const AICommandHandler* AICOMMAND_PerceptionHandlers(int32_t& count)
{
    // The count comes from the array's size, so adding an entry needs no other change.
    count = int32_t(sizeof(aicommand_perception) / sizeof(aicommand_perception[0]));
    return aicommand_perception;
}

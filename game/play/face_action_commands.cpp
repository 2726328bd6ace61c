// The 30 commands of face-action scripts: moving, circling and scrolling the
// faces, the action's arguments, pushing and moving its activator, killing
// what blocks, sounds, flags of the action and of its faces, map exits,
// map script calls, checkpoints and zones.
#include "game/play/face_action_commands.h"

#include "core/angle.h"
#include "core/console.h"
#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/decal.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <cmath>
#include <cstdio>

using FaceActionCall = ScriptCall<SCRIPT_LANGUAGE_FACEACTION>;

// Unchecked cast: each handler here takes its object to be the face-action object running the
// script.
static CFaceActionObject* facommand_Action(CObject* object)
{
    return static_cast<CFaceActionObject*>(object);
}

// A whole-unit angle of degrees as a binary angle; the quarter turns exact.
static uint32_t facommand_DegreesToAngle(int32_t degrees)
{
    switch (degrees) {
    case 90:
    case -270:
        return 0x40000000u;
    case 180:
    case -180:
        return 0x80000000u;
    case 270:
    case -90:
        return 0xC0000000u;
    default:
        // 0xB60B60 is 11930464, one degree of binary angle rounded down: 45 gives 536870880, a
        // little short of an eighth turn, and 90 would give 1073741760, hence the exact cases
        // above. A negative value wraps through the unsigned multiply, so -45 lands an eighth
        // short of a full turn.
        return uint32_t(degrees) * 0xB60B60u;
    }
}

// Truncated toward zero, the 32-bit limits kept.
static int32_t facommand_Truncate(double value)
{
    const double truncated = std::trunc(value);
    // The negated test also catches NaN, which gives 0; a value at or past the 32-bit range, say
    // 3e9, gives INT32_MAX, or INT32_MIN when negative.
    if (!(std::fabs(truncated) < 2147483647.0))
        return value != value ? 0 : (value < 0 ? INT32_MIN : INT32_MAX);
    return int32_t(truncated);
}

// A component of an offset: truncated, and 0 below 4/65536 of a unit.
static int32_t facommand_Component(double value)
{
    const int32_t component = facommand_Truncate(value);
    // For instance 3.9 truncates to 3 and becomes 0, while -4.2 stays -4.
    return component > -4 && component < 4 ? 0 : component;
}

int32_t FACEACTIONCOMMAND_MoveFace(CFaceActionObject* action, int32_t speed, int32_t yaw, int32_t pitch,
                                   int32_t distance, int32_t ticks)
{
    if (action->faces.empty())
        return 1;
    const uint32_t a = facommand_DegreesToAngle(yaw), p = facommand_DegreesToAngle(pitch);
    // Speed is map units per 60 ticks, made 16.16, and 64 bits keep the product from overflowing.
    // Speed 30 for 120 ticks gives 60 units; with distance 50 the length stops at 50 units.
    const int64_t travelled = int64_t(speed) * 65536 * ticks / 60;
    const int64_t limit = int64_t(distance) * 65536;
    const double length = double(std::min(travelled, limit));
    // Yaw turns from +z toward +x and pitch lifts toward +y: yaw 90 with pitch 0 puts the whole
    // length on x. The offset is the whole travel since tick 0, not a step.
    const FixedVector offset = {facommand_Component(length * ANGLE_Cos(p) * ANGLE_Sin(a)),
                                facommand_Component(length * ANGLE_Sin(p)),
                                facommand_Component(length * ANGLE_Cos(p) * ANGLE_Cos(a))};
    if (action->MoveFaces(offset))
        return 2;
    // 2 when MoveFaces returns true; otherwise 1 once the travel has reached distance and 0 while
    // it is short.
    return travelled >= limit ? 1 : 0;
}

int32_t FACEACTIONCOMMAND_MoveFaceCircular(CFaceActionObject* action, int32_t xRadius, int32_t zRadius,
                                           int32_t yRadius, int32_t period, int32_t ticks)
{
    // Without faces, or without a period to go round in, nothing moves.
    if (action->faces.empty() || period == 0)
        return 0;
    // 6 x 11930464 is about a sixtieth of a turn per unit of ticks / period, so one turn takes 60
    // x period ticks: period 2 at tick 60 gives 2147483520, close to half a turn.
    const double turns = double(ticks) / double(period) * 6.0 * 11930464.0;
    // fmod keeps the angle within one turn before the cast; a negative result wraps into the
    // unsigned range through the 64-bit step.
    const uint32_t angle = uint32_t(int64_t(std::fmod(turns, 4294967296.0)));
    const double s = ANGLE_Sin(angle), c = ANGLE_Cos(angle);
    // x and y both follow the sine and z follows the cosine, so at angle 0 the faces sit zRadius
    // units along z.
    const FixedVector offset = {facommand_Component(double(xRadius) * 65536.0 * s),
                                facommand_Component(double(yRadius) * 65536.0 * s),
                                facommand_Component(double(zRadius) * 65536.0 * c)};
    // Never 1, because the motion has no end; 2 only when MoveFaces returns true.
    return action->MoveFaces(offset) ? 2 : 0;
}

static void faceactionscriptcommand_ChangeState(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    SCRIPTCOMMAND_ChangeState(__func__, FaceActionCall::State(), FaceActionCall::Script(), index);
}

static void faceactionscriptcommand_Delay(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    FaceActionCall::State().delay = uint32_t(args.Int(0));
    args.Pop();
}

static void faceactionscriptcommand_MoveFace(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(5);
    const int32_t speed = args.Int(0), yaw = args.Int(1), pitch = args.Int(2), distance = args.Int(3),
                  ticks = args.Int(4);
    args.Pop();
    // The 0, 1 or 2 from MoveFace goes back to the script as its integer result.
    FaceActionCall::SetInt(FACEACTIONCOMMAND_MoveFace(facommand_Action(object), speed, yaw, pitch, distance, ticks));
}

static void faceactionscriptcommand_MoveFaceCircular(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(5);
    // The script gives the z radius before the y radius, which is the order the function takes
    // them in.
    const int32_t x = args.Int(0), z = args.Int(1), y = args.Int(2), period = args.Int(3), ticks = args.Int(4);
    args.Pop();
    FaceActionCall::SetInt(FACEACTIONCOMMAND_MoveFaceCircular(facommand_Action(object), x, z, y, period, ticks));
}

static void faceactionscriptcommand_ScrollFace(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(3);
    const int32_t velocity[3] = {args.Int(0), args.Int(1), args.Int(2)};
    args.Pop();
    CFaceActionObject* action = facommand_Action(object);
    // Without faces the velocity is read and then dropped.
    if (!action->faces.empty())
        action->ScrollFaces(velocity);
}

// Argument n, 0 to 4; any other n is an error naming function.
static const char* facommand_Argument(CObject* object, const char* function)
{
    ScriptArguments args = FaceActionCall::Args(1);
    // The index is read and popped before it is checked, so a bad one has already left the
    // arguments when the error is thrown.
    const int32_t n = args.Int(0);
    args.Pop();
    if (n < 0 || n >= FACEACTION_NUM_ARGUMENTS)
        ERROR_ThrowError("%s: Bad argument, %d in face action, \"%s\"!", function, n, object->type->name);
    // The text belongs to the action; the two getters below either convert it or copy it.
    return facommand_Action(object)->arguments[n];
}

static void faceactionscriptcommand_GetArgument(CObject* object, MapScriptThread*)
{
    FaceActionCall::SetInt(SCRIPTVALUE_TextToInt(facommand_Argument(object, __func__)));
}

static void faceactionscriptcommand_GetStringArgument(CObject* object, MapScriptThread*)
{
    TEXT_Copy(FaceActionCall::Result().stringResult, facommand_Argument(object, __func__));
}

static void faceactionscriptcommand_GetIntProperty(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    FaceActionCall::SetInt(facommand_Action(object)->GetIntProperty(name));
}

static void faceactionscriptcommand_DestroySelf(CObject* object, MapScriptThread*)
{
    // The action removes itself, and nothing after this in the handler touches the object.
    OBJECT_RemoveObject(object);
}

static void faceactionscriptcommand_RestoreSelf(CObject* object, MapScriptThread*)
{
    CFaceActionObject* action = facommand_Action(object);
    // A zero offset, which is the offset MoveFace computes at tick 0.
    if (!action->faces.empty())
        action->MoveFaces({0, 0, 0});
}

static void facommand_ExitMap(bool special)
{
    ScriptArguments args = FaceActionCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    // The script's map name goes through SCRIPTCOMMAND_NextMap; the flag only picks which
    // intermission starts with the result.
    const char* next = SCRIPTCOMMAND_NextMap(name);
    if (special)
        INTERMISSION_StartSpecial(next);
    else
        INTERMISSION_Start(next);
}

static void faceactionscriptcommand_ExitMap(CObject*, MapScriptThread*)
{
    facommand_ExitMap(false);
}

static void faceactionscriptcommand_ExitMapSpecial(CObject*, MapScriptThread*)
{
    facommand_ExitMap(true);
}

static void faceactionscriptcommand_ExecuteMapScript(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(5);
    char texts[5][128];
    for (uint32_t i = 0; i < 5; ++i)
        args.String(i, texts[i]);
    args.Pop();
    // The activator is passed on as it stands, null included.
    MAPSCRIPT_ExecuteFunction(texts[0], texts[1], texts[2], texts[3], texts[4], facommand_Action(object)->activator);
}

// The activator's velocity: each given component x 4096 replaces it, or is
// added to it.
static void facommand_Thrust(CObject* activator, const int32_t* components, const bool* given, bool replace)
{
    CMapObject* pushed = MAPOBJECT_GetMapObject(activator);
    if (!pushed)
        return;
    FixedVector velocity = pushed->impulse;
    int32_t* v[3] = {&velocity.x, &velocity.y, &velocity.z};
    for (int i = 0; i < 3; ++i) {
        if (!given[i])
            continue;
        // Going through uint32_t makes the multiply and the add wrap instead of overflowing a
        // signed int; 4096 is a sixteenth of a unit in 16.16, so a component of 16 pushes one
        // unit.
        const int32_t push = int32_t(uint32_t(components[i]) * 4096u);
        *v[i] = replace ? push : int32_t(uint32_t(*v[i]) + uint32_t(push));
    }
    pushed->impulse = velocity;
}

static void faceactionscriptcommand_Thrust(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(4);
    const int32_t components[3] = {args.Int(0), args.Int(1), args.Int(2)};
    const bool replace = args.Int(3) != 0;
    args.Pop();
    static const bool all[3] = {true, true, true};
    // Nothing happens without an activator, or when the activator is not a map object.
    if (CObject* activator = facommand_Action(object)->activator)
        facommand_Thrust(activator, components, all, replace);
}

static void faceactionscriptcommand_ThrustY(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(2);
    const int32_t components[3] = {0, args.Int(0), 0};
    const bool replace = args.Int(1) != 0;
    args.Pop();
    // Only y is given, so x and z keep the velocity they had, whatever replace says.
    static const bool onlyY[3] = {false, true, false};
    if (CObject* activator = facommand_Action(object)->activator)
        facommand_Thrust(activator, components, onlyY, replace);
}

static void faceactionscriptcommand_ThrustTowardsObject(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(3);
    const int32_t tag = args.Int(0), speed = args.Int(1);
    const bool replace = args.Int(2) != 0;
    args.Pop();
    CObject* activator = facommand_Action(object)->activator;
    // Without an activator the tag is not looked up at all.
    CObject* target = activator ? MAPOBJECT_FindObjectByTag(tag) : nullptr;
    if (!target)
        return;
    // The activator may be of any class; the target is a map object.
    CMapObject* pushed = MAPOBJECT_GetMapObject(activator);
    if (!pushed)
        return;
    const FixedVector from = pushed->position, to = MAPOBJECT_GetMapObject(target)->position;
    // The differences are taken in 64 bits so far-apart positions cannot overflow; the angle
    // follows MoveFace's convention of sine on x and cosine on z, so a target straight along +z
    // gives yaw 0 and a push on z alone.
    const uint32_t yaw = ANGLE_ArcTan(float(int64_t(to.x) - from.x), float(int64_t(to.z) - from.z));
    const double force = double(speed) * 4096.0;
    const int32_t components[3] = {facommand_Truncate(force * ANGLE_Sin(yaw)), 0,
                                   facommand_Truncate(force * ANGLE_Cos(yaw))};
    // y is left as it was; x and z are replaced or added with the same wrap-around as Thrust.
    FixedVector velocity = pushed->impulse;
    velocity.x = replace ? components[0] : int32_t(uint32_t(velocity.x) + uint32_t(components[0]));
    velocity.z = replace ? components[2] : int32_t(uint32_t(velocity.z) + uint32_t(components[2]));
    pushed->impulse = velocity;
}

static void faceactionscriptcommand_Teleport(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(2);
    const int32_t tag = args.Int(0);
    const bool keepAngles = args.Bool(1);
    args.Pop();
    CObject* activator = facommand_Action(object)->activator;
    CObject* target = activator ? MAPOBJECT_FindObjectByTag(tag) : nullptr;
    if (!target)
        return;
    // The activator may be of any class; the target is a map object.
    const CMapObject* spot = MAPOBJECT_GetMapObject(target);
    if (CMapObject* moved = MAPOBJECT_GetMapObject(activator)) {
        moved->SetPositionFromVector(spot->position);
        if (!keepAngles)
            for (int32_t slot = 0; slot < 3; ++slot)
                moved->SetAngle(slot, spot->angles[slot]);
        // It arrives at rest: what it ran or fell with would carry it (and
        // a player's view) on past the spot.
        moved->velocity = {0, 0, 0};
        moved->impulse = {0, 0, 0};
    }
    // The player check stands apart from the move, so the player still gets the still view and the
    // sound even when no map object was found to move.
    if (CPlayer* player = PLAYER_GetPlayer(); player && activator == player) {
        // After a teleport the view sits still: no landing dip, no bob.
        player->landingDip = player->landingDipSpeed = 0;
        player->bobSide = player->bobVertical = 0;
        SOUND_PlaySoundEffect("teleport.wav", nullptr, 1.0f, 0, 7, 0, 0);
    }
}

static void faceactionscriptcommand_DoScreenShake(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(4);
    const int32_t kind = args.Int(0), amplitude = args.Int(1), angle = args.Int(2), ticks = args.Int(3);
    args.Pop();
    SCRIPTCOMMAND_ShakeCameras(kind, amplitude, angle, ticks, true);
}

static void facommand_Kill(CObject* victim, uint32_t flags)
{
    // Objects without a type or a Damage handler are skipped; the source is null and -1 is passed
    // as Damage's third argument.
    if (victim && victim->type && victim->type->Damage)
        victim->type->Damage(victim, nullptr, -1, flags);
}

static void faceactionscriptcommand_KillBlockedObjects(CObject* object, MapScriptThread*)
{
    // Walks a copy, so the loop holds even if damaging a victim changes the blocked list; the
    // impulse is then zeroed whether or not the victim survived.
    for (CObject* blocked : std::vector<CObject*>(facommand_Action(object)->blocked)) {
        facommand_Kill(blocked, 2);
        if (CMapObject* body = MAPOBJECT_GetMapObject(blocked))
            body->impulse = {0, 0, 0};
    }
}

static void faceactionscriptcommand_KillActivator(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const bool gib = args.Bool(0);
    args.Pop();
    // Gib passes flags 6, which is 2 with bit 4 added.
    facommand_Kill(facommand_Action(object)->activator, gib ? 6 : 2);
}

static void faceactionscriptcommand_PlaySound(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(4);
    char name[128];
    args.String(0, name);
    const int32_t volume = args.Int(1), flags = args.Int(2), group = args.Int(3);
    args.Pop();
    // Volume is a percentage, so 50 gives 0.5; the 8 here matches the 8 that StopSounds passes for
    // the same object.
    if (!facommand_Action(object)->faces.empty())
        SOUND_PlaySoundEffect(name, object, float(volume / 100.0), uint32_t(flags), 8, uint32_t(group), 0);
}

static void faceactionscriptcommand_StopSounds(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const bool looping = args.Bool(0);
    args.Pop();
    SOUND_StopSounds(object, looping, 8);
}

static void faceactionscriptcommand_GetSoundLength(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    const int32_t ticks = SOUND_GetSoundLength(name);
    // A length of -1 from SOUND_GetSoundLength reaches the script as 0.
    FaceActionCall::SetInt(ticks == -1 ? 0 : ticks);
}

static void facommand_ChangeFlag(CObject* object, bool on)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const int32_t n = args.Int(0);
    args.Pop();
    // Only n from 1 to 4 is used, each as its own bit, so n = 3 sets or clears 0x8 and bit 0 is
    // never touched; any other n is ignored without an error.
    if (n < 1 || n > 4)
        return;
    uint32_t& flags = facommand_Action(object)->actionFlags;
    flags = on ? flags | (1u << n) : flags & ~(1u << n);
}

static void faceactionscriptcommand_AddFlag(CObject* object, MapScriptThread*)
{
    facommand_ChangeFlag(object, true);
}

static void faceactionscriptcommand_ClearFlag(CObject* object, MapScriptThread*)
{
    facommand_ChangeFlag(object, false);
}

static void faceactionscriptcommand_SetFaceAlpha(CObject* object, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    // Only the low byte counts: 300 gives 44.
    const uint8_t alpha = uint8_t(args.Int(0) & 0xFF);
    args.Pop();
    for (uint32_t index : facommand_Action(object)->faces)
        MAP_GetFace(index)->alpha = alpha;
}

static void facommand_ChangeFaceFlag(CObject* object, bool on)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const int32_t n = args.Int(0);
    args.Pop();
    if (n < 1 || n > 13)
        return;
    // Here n counts from bit 0, so n = 1 is 0x1 and n = 13 is 0x1000.
    const uint32_t bit = 1u << (n - 1);
    for (uint32_t index : facommand_Action(object)->faces) {
        MapFace* face = MAP_GetFace(index);
        const bool had = (face->flags & bit) != 0;
        // The rider loop below walks a copy of riders, so it holds if clearing a standing face
        // takes a rider off the list.
        face->flags = on ? face->flags | bit : face->flags & ~bit;
        // A face that objects may now pass through holds none of them up.
        if (on && !had && n <= 3)
            for (CObject* rider : std::vector<CObject*>(face->riders))
                if (CMapObject* body = MAPOBJECT_GetMapObject(rider)) {
                    body->ClearStandingFace();
                    body->standingObject = nullptr;
                }
    }
}

static void faceactionscriptcommand_AddFaceFlag(CObject* object, MapScriptThread*)
{
    facommand_ChangeFaceFlag(object, true);
}

static void faceactionscriptcommand_ClearFaceFlag(CObject* object, MapScriptThread*)
{
    facommand_ChangeFaceFlag(object, false);
}

// The score with thousands separators: 1234567 as "1,234,567".
static void facommand_WithCommas(char* text, size_t size, int32_t value)
{
    char digits[16];
    // The magnitude is taken as unsigned, so even INT32_MIN gives all ten digits: -2147483648
    // becomes -2,147,483,648.
    snprintf(digits, sizeof(digits), "%u", value < 0 ? 0u - uint32_t(value) : uint32_t(value));
    const size_t count = strlen(digits);
    size_t at = 0;
    if (value < 0 && at + 1 < size)
        text[at++] = '-';
    for (size_t i = 0; i < count && at + 1 < size; ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: for 1234567 it
        // goes before the 2 (six left) and before the 5 (three left). The comma needs room for
        // itself and the digit after it, and a short buffer cuts the text while keeping room for
        // the terminator.
        if (i > 0 && (count - i) % 3 == 0 && at + 2 < size)
            text[at++] = ',';
        text[at++] = digits[i];
    }
    text[at] = 0;
}

void FACEACTIONCOMMAND_ActivateCheckpoint(int32_t tag)
{
    // A skill whose flags carry 0x200 takes no checkpoint at all: no message and nothing stored.
    if (SKILL_GetFlags(GAME_GetSkill()) & 0x200)
        return;
    const uint32_t mode = GAME_GetGameMode();
    char text[256];
    // Modes 1 and 3 only show the time and return, storing nothing. At 60 ticks a second, 7530
    // ticks read 02:05.50: 2 minutes, 5 seconds, and 30 ticks as 50 hundredths; 59 ticks round to
    // 98, so the field never reaches 100.
    if (mode == 1 || mode == 3) {
        const uint32_t time = MAP_GetMapTime();
        snprintf(text, sizeof(text), "Checkpoint time: %02d:%02d.%02d", int(time / 3600), int(time / 60 % 60),
                 int(std::lround(double(time % 60) / 60.0 * 100.0)));
        HUD_ShowMessage(text, nullptr, 2, 0);
        return;
    }
    // Modes 2 and 4 likewise only show the score and return.
    if (mode == 2 || mode == 4) {
        char score[32];
        facommand_WithCommas(score, sizeof(score), PLAYER_GetScore());
        snprintf(text, sizeof(text), "Checkpoint score: %s", score);
        HUD_ShowMessage(text, nullptr, 2, 0);
        return;
    }
    CObject* spot = MAPOBJECT_FindObjectByTag(tag);
    // Only the first PlayerStart that the iterator returns is moved.
    CObjectIterator starts("PlayerStart");
    CObject* start = starts.Next();
    // In any other mode the checkpoint needs both the tagged spot and a player start; without
    // either, nothing is stored and no message shows.
    if (!spot || !start)
        return;
    // The spot is a map object; the start is one only if its class is.
    const CMapObject* place = MAPOBJECT_GetMapObject(spot);
    if (CMapObject* moved = MAPOBJECT_GetMapObject(start)) {
        moved->SetPositionFromVector(place->position);
        moved->SetAngle(0, place->angles[0]);
        moved->SetAngle(1, place->angles[1]);
    }
    // After the start is moved, in this order: every map object and face action gets the event,
    // every decal is cleared for revive, the player and the section are stored, and faces in state
    // 1 move to state 2.
    CObjectIterator mapObjects("MapObject");
    for (CObject* other = mapObjects.Next(); other; other = mapObjects.Next())
        AISCRIPT_SendEvent(other, nullptr, "player reached checkpoint");
    CObjectIterator faceActions("FaceActionObject");
    for (CObject* other = faceActions.Next(); other; other = faceActions.Next())
        if (CFaceActionObject* action = FACEACTION_Get(other))
            FACEACTIONSCRIPT_SendEvent(action->script, action->state, action, "player reached checkpoint");
    CObjectIterator decals("DecalObject");
    for (CObject* decal = decals.Next(); decal; decal = decals.Next())
        DECAL_ClearRemoveOnRevive(decal);
    if (CPlayer* player = PLAYER_GetPlayer())
        PLAYER_StoreCheckpoint(*player);
    // Every face in state 1 now reads 2; faces in any other state keep it.
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (MapFace* face = MAP_GetFace(i); face->faceActionState == 1)
            face->faceActionState = 2;
    MAP_StoreSectionCheckpoint();
    HUD_ShowMessage("Checkpoint reached.", nullptr, 2, 0);
}

static void faceactionscriptcommand_ActivateCheckpoint(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    FACEACTIONCOMMAND_ActivateCheckpoint(tag);
}

static void faceactionscriptcommand_SetZoneType(CObject*, MapScriptThread*)
{
    ScriptArguments args = FaceActionCall::Args(2);
    const int32_t tag = args.Int(0), type = args.Int(1);
    args.Pop();
    // Every zone with the tag takes the type, however many there are; a tag that no zone has
    // changes nothing.
    for (uint32_t i = 0; i < MAP_GetNumZones(); ++i)
        if (MapZone* zone = MAP_GetZone(i); zone->tag == tag)
            zone->type = uint32_t(type);
}

// Script command names and their handlers; the count given at install comes from the array's size,
// so a new row needs no other change here.
static const ScriptHandlerRow facommand_handlers[] = {
    {"changestate", faceactionscriptcommand_ChangeState},
    {"delay", faceactionscriptcommand_Delay},
    {"moveface", faceactionscriptcommand_MoveFace},
    {"movefacecircular", faceactionscriptcommand_MoveFaceCircular},
    {"scrollface", faceactionscriptcommand_ScrollFace},
    {"getargument", faceactionscriptcommand_GetArgument},
    {"getstringargument", faceactionscriptcommand_GetStringArgument},
    {"getintproperty", faceactionscriptcommand_GetIntProperty},
    {"destroyself", faceactionscriptcommand_DestroySelf},
    {"restoreself", faceactionscriptcommand_RestoreSelf},
    {"exitmap", faceactionscriptcommand_ExitMap},
    {"exitmapspecial", faceactionscriptcommand_ExitMapSpecial},
    {"executemapscript", faceactionscriptcommand_ExecuteMapScript},
    {"thrust", faceactionscriptcommand_Thrust},
    {"thrusty", faceactionscriptcommand_ThrustY},
    {"thrusttowardsobject", faceactionscriptcommand_ThrustTowardsObject},
    {"teleport", faceactionscriptcommand_Teleport},
    {"doscreenshake", faceactionscriptcommand_DoScreenShake},
    {"killblockedobjects", faceactionscriptcommand_KillBlockedObjects},
    {"killactivator", faceactionscriptcommand_KillActivator},
    {"playsound", faceactionscriptcommand_PlaySound},
    {"stopsounds", faceactionscriptcommand_StopSounds},
    {"getsoundlength", faceactionscriptcommand_GetSoundLength},
    {"addflag", faceactionscriptcommand_AddFlag},
    {"clearflag", faceactionscriptcommand_ClearFlag},
    {"setfacealpha", faceactionscriptcommand_SetFaceAlpha},
    {"addfaceflag", faceactionscriptcommand_AddFaceFlag},
    {"clearfaceflag", faceactionscriptcommand_ClearFaceFlag},
    {"activatecheckpoint", faceactionscriptcommand_ActivateCheckpoint},
    {"setzonetype", faceactionscriptcommand_SetZoneType},
};

void FACEACTIONSCRIPTCOMMAND_InstallHandlers()
{
    SCRIPTCOMMAND_Install("FACEACTIONSCRIPTCOMMAND_InstallHandlers", FACEACTIONSCRIPTCOMMAND_GetCommandIndex,
                          FACEACTIONSCRIPTCOMMAND_GetCommand, facommand_handlers,
                          sizeof(facommand_handlers) / sizeof(facommand_handlers[0]));
}

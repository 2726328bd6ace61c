// AI commands that spawn particles, decals and dynamic lights, switch
// lights, change how the object is drawn, play sounds and music, flash and
// shake the screen, signal the game script, call map script functions, end
// the kill chain and build console output lines.
#include "core/console.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/ai_commands.h"
#include "game/play/camera.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/sound_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Upper bound on one command's particle count; exactly 1024 is still allowed.
constexpr int32_t AICOMMAND_MAX_PARTICLES = 1024;

// The output line of addoutput... and printoutput, shared by all objects.
static char aicommand_outputLine[1024];

// Writing the terminator alone empties the line without touching the rest of the buffer.
void AICOMMAND_ClearOutputLine()
{
    aicommand_outputLine[0] = 0;
}

// The point where an object struck: moved by its radius against the struck
// normal in x and z, raised by its height when the normal points down (up
// under inverted gravity) or by half its height when the normal is level.
static FixedVector aicommand_ImpactPoint(const CMapObject& object)
{
    const FixedVector p = object.position;
    const FixedVector n = object.lastStruckNormal;
    const int64_t radius = object.radius;
    const int64_t height = object.GetHeight();
    // Works in int64 so adding the radius and height cannot overflow before narrowing back at the
    // end. For example, normal (1, 0, 0) with radius 20 moves x by -20 and raises y by half the
    // height.
    int64_t x = p.x, y = p.y, z = p.z;
    x += n.x > 0 ? -radius : n.x < 0 ? radius : 0;
    z += n.z > 0 ? -radius : n.z < 0 ? radius : 0;
    const bool inverted = object.gravityMode == 2;
    if (inverted ? n.y > 0 : n.y < 0)
        y += height;
    else if (n.y == 0)
        y += height / 2;
    return {int32_t(x), int32_t(y), int32_t(z)};
}

static void aicommand_CheckParticles(int32_t count, const char* function)
{
    // ERROR_ThrowError ends the command; counts between 0 and the cap pass.
    if (count > AICOMMAND_MAX_PARTICLES)
        ERROR_ThrowError("%s: Too many particles, %d!", function, count);
}

static void aiscriptcommand_DoExplosionParticles(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    char name[32];
    args.Name(0, name);
    const int32_t count = args.Int(1);
    // Arguments are read and popped before any early return, so the script stack stays balanced on
    // every path.
    args.Pop();
    // A negative count spawns nothing; a count of 0 still reaches PARTICLE_SpawnParticles.
    if (count < 0)
        return;
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        ERROR_FatalError("%s: Unknown particle type, \"%s\"!", __func__, name);
        return;
    }
    aicommand_CheckParticles(count, __func__);
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    const FixedVector n = self->lastStruckNormal;
    // Yaw and pitch come from the last struck normal, so the burst faces out from the surface that
    // was hit.
    const uint32_t yaw = ANGLE_ArcTan(float(n.x), float(n.z));
    const uint32_t pitch = aicommand_PitchOf(n);
    const double toRadians = 0.01745329238474369 / 11930464.0;
    // The pitch is read as signed, so a pitch past half a turn, such as 0xC0000000, becomes a
    // negative angle before conversion.
    const double y = double(yaw) * toRadians, p = double(int32_t(pitch)) * toRadians;
    const FixedVector direction = {aicommand_ToInt(std::cos(p) * std::sin(y) * 65536.0),
                                   aicommand_ToInt(std::sin(p) * 65536.0),
                                   aicommand_ToInt(std::cos(p) * std::cos(y) * 65536.0)};
    const FixedVector point = aicommand_ImpactPoint(*self);
    // The particles stay in front of the struck surface.
    Plane plane = {direction.x, direction.y, direction.z, 0};
    PLANE_SetPoint(plane, point);
    PARTICLE_SpawnParticles(type, point, yaw, pitch, &plane, count, false);
}

static void aiscriptcommand_SpawnParticles(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(5);
    char name[32];
    args.Name(0, name);
    // Argument order is name, count, absolute flag, yaw, pitch.
    const int32_t count = args.Int(1), yaw = args.Int(3), pitch = args.Int(4);
    const bool absolute = args.Bool(2);
    args.Pop();
    if (count < 0)
        return;
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        ERROR_FatalError("%s: Tried to spawn invalid particle type \"%s\" from map object \"%s\"!", __func__, name,
                         object->type->name);
        return;
    }
    aicommand_CheckParticles(count, __func__);
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    uint32_t launchYaw = uint32_t(aicommand_Shift(yaw)), launchPitch = uint32_t(aicommand_Shift(pitch));
    // Unless absolute is set, the given angles are offsets added to the object's own yaw and
    // pitch, wrapping as unsigned.
    if (!absolute) {
        launchYaw += self->angles[0];
        launchPitch += self->angles[1];
    }
    PARTICLE_SpawnParticles(type, self->vectorA, launchYaw, launchPitch, nullptr, count, false);
}

// The decal type named by the argument; an unknown name ends the program.
static ObjectType* aicommand_DecalType(const char* name, const char* function, const CObject* object)
{
    ObjectType* type = OBJECTTYPE_FindType(name);
    // Callers still check for null in case ERROR_FatalError returns.
    if (!type)
        ERROR_FatalError("%s: Tried to spawn invalid decal type \"%s\" from map object \"%s\"!", function, name,
                         object->type->name);
    return type;
}

static void aiscriptcommand_SpawnImpactDecal(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[32];
    args.Name(0, name);
    args.Pop();
    ObjectType* type = aicommand_DecalType(name, __func__, object);
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // -1 stands for "nothing struck"; aicommand_SpawnDecal rejects any other out-of-range face.
    if (self && type && self->lastStruckFace != -1)
        aicommand_SpawnDecal(self->lastStruckFace, type, aicommand_ImpactPoint(*self));
}

static void aiscriptcommand_SpawnFloorDecal(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[32];
    args.Name(0, name);
    args.Pop();
    ObjectType* type = aicommand_DecalType(name, __func__, object);
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // The decal goes on the face the object stands on, at its position.
    if (self && type && self->standingFace != -1)
        aicommand_SpawnDecal(self->standingFace, type, self->position);
}

static void aiscriptcommand_SpawnDirectionalDecal(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    char name[32];
    args.Name(0, name);
    const int32_t yaw = args.Int(1), pitch = args.Int(2), length = args.Int(3);
    args.Pop();
    ObjectType* type = aicommand_DecalType(name, __func__, object);
    if (!type)
        return;
    const FixedVector start = aicommand_Centre(object);
    const FixedVector direction =
        aicommand_Direction(uint32_t(aicommand_Shift(yaw)), uint32_t(aicommand_Shift(pitch)), 65536.0);
    CollisionSegment ray;
    // The ray starts at the object's centre and has the given length; the object is ignored so it
    // cannot hit itself.
    COLLISION_SetupRay(ray, start, direction, length);
    TraceResult trace = {};
    COLLISION_IgnoreObject(MAPOBJECT_Get(object));
    COLLISION_TraceSegment(trace, ray, 8);
    COLLISION_ClearIgnoreList();
    // A miss or a hit with no map face spawns nothing.
    if (!trace.hit || trace.face < 0)
        return;
    // The direction is a unit vector scaled by 65536, so the product shifted right by 16 gives the
    // hit point; for example, direction.x 65536 and distance 100 move x by 100.
    const FixedVector point = {int32_t(start.x + ((int64_t(direction.x) * trace.distance) >> 16)),
                               int32_t(start.y + ((int64_t(direction.y) * trace.distance) >> 16)),
                               int32_t(start.z + ((int64_t(direction.z) * trace.distance) >> 16))};
    aicommand_SpawnDecal(trace.face, type, point);
}

static void aiscriptcommand_DoDynamicLight(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    const int32_t radius = args.Int(0), intensity = args.Int(1), heightMode = args.Int(2), counter = args.Int(3);
    args.Pop();
    // The light is placed at the caster's raised point according to heightMode.
    CObject* light = OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_DYNAMICLIGHT));
    if (!light)
        return;
    if (CMapObject* lamp = MAPOBJECT_GetMapObject(light))
        lamp->SetPositionFromVector(aicommand_RaisedPoint(object, heightMode));
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    float color[3] = {};
    // Without a body the light is black and is not attached to the caster.
    if (self)
        std::copy(self->dynamicLightColor, self->dynamicLightColor + 3, color);
    // Intensity is given in percent, so 150 becomes 1.5.
    LIGHT_SetupDynamicLight(light, float(radius), float(intensity / 100.0), counter, object, color);
    if (self)
        self->children.push_back(light);
}

static void aicommand_SwitchLight(CObject* object, bool on)
{
    // Only dynamic lights and dynamic spotlights switch; on any other object these commands do
    // nothing.
    if (aicommand_IsKind(object, BUILTIN_DYNAMICLIGHT) || aicommand_IsKind(object, BUILTIN_DYNAMICSPOTLIGHT))
        LIGHT_SwitchLight(object, on);
}

static void aiscriptcommand_TurnLightOn(CObject* object, MapScriptThread*)
{
    aicommand_SwitchLight(object, true);
}

static void aiscriptcommand_TurnLightOff(CObject* object, MapScriptThread*)
{
    aicommand_SwitchLight(object, false);
}

static void aiscriptcommand_SetAlpha(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t alpha = args.Int(0);
    args.Pop();
    if (CMapObject* self = MAPOBJECT_GetMapObject(object))
        self->alpha = uint8_t(alpha);
}

static void aiscriptcommand_SetMaterialVisibility(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    char material[128];
    args.String(0, material);
    const bool visible = args.Bool(1);
    args.Pop();
    // Material commands act only on mesh map objects.
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT))
        RENDERER_SetMaterialVisibility(MAPOBJECT_GetMapObject(object), material, visible);
}

static void aiscriptcommand_SetMaterialTexture(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    char material[128], texture[128];
    args.String(0, material);
    args.String(1, texture);
    args.Pop();
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT))
        RENDERER_SetMaterialTexture(MAPOBJECT_GetMapObject(object), material, texture);
}

static void aiscriptcommand_FadeOutShadow(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    if (CMeshMapObject* self = aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT) ? MESHMAPOBJECT_Get(object) : nullptr)
        self->FadeOutShadow(ticks);
}

static void aiscriptcommand_PlaySound(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    char name[128];
    args.String(0, name);
    const int32_t volume = args.Int(1), a = args.Int(2), b = args.Int(3);
    args.Pop();
    // Volume is given in percent, so 50 becomes 0.5; a and b are passed through unchanged.
    SOUND_PlaySoundEffect(name, object, float(volume / 100.0), uint32_t(a), 8, uint32_t(b), 0);
}

static void aiscriptcommand_StopSounds(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const bool all = args.Bool(0);
    args.Pop();
    SOUND_StopSounds(object, all, 8);
}

static void aiscriptcommand_GetSoundLength(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    const int32_t ticks = SOUND_GetSoundLength(name);
    // A length of -1 is reported to the script as 0.
    aicommand_SetInt(ticks == -1 ? 0 : ticks);
}

static void aiscriptcommand_GetSound(CObject* object, MapScriptThread*)
{
    // Objects that are not sound objects, or that have no sound name, give an empty string.
    const char* name = aicommand_IsKind(object, BUILTIN_SOUNDOBJECT) ? SOUNDOBJECT_GetSoundName(object) : "";
    TEXT_Copy(aicommand_Result().stringResult, name ? name : "");
}

static void aiscriptcommand_StopMusic(CObject*, MapScriptThread*)
{
    SOUND_StopMusic();
}

static void aiscriptcommand_PlayBossMusic(CObject*, MapScriptThread*)
{
    const MapListEntry* map = MAP_GetMapInfo();
    // Only a map with a non-empty boss music name plays anything.
    if (map && map->info.bossMusic[0])
        SOUND_PlayMusic(map->info.bossMusic, 1, 3);
}

static void aiscriptcommand_FadeOutMusic(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    SOUND_StartFade(0, 1, 0, uint32_t(ticks));
}

static void aicommand_Fade(uint32_t fadeOut)
{
    ScriptArguments args = aicommand_Args(4);
    // Each colour argument keeps its low 8 bits and is packed under a fixed top byte, so (255,
    // 128, 0) gives 0xFFFF8000.
    const uint32_t color = 0xFF000000u | uint32_t(args.Int(0) & 0xFF) << 16 | uint32_t(args.Int(1) & 0xFF) << 8 |
                           uint32_t(args.Int(2) & 0xFF);
    const int32_t ticks = args.Int(3);
    args.Pop();
    SCREENFLASH_AddFlash(fadeOut, color, uint32_t(ticks));
}

static void aiscriptcommand_FadeToColor(CObject*, MapScriptThread*)
{
    // FadeToColor passes 0 and FadeFromColor passes 1 as the first SCREENFLASH_AddFlash argument.
    aicommand_Fade(0);
}

static void aiscriptcommand_FadeFromColor(CObject*, MapScriptThread*)
{
    aicommand_Fade(1);
}

static void aiscriptcommand_DoScreenShake(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    const int32_t ticks = args.Int(0), amplitude = args.Int(1), angular = args.Int(2), fade = args.Int(3);
    args.Pop();
    // The amplitude argument is fixed-point, so 131072 gives a strength of 2.0.
    const float strength = float(amplitude / 65536.0);
    CObjectIterator cameras("Camera");
    for (CObject* camera = cameras.Next(); camera; camera = cameras.Next()) {
        CameraShake& shake = CAMERA_Get(camera)->shake;
        // A camera that is still shaking at least as strongly keeps its shake; weaker or finished
        // shakes are replaced, and the start values are set alongside the current ones.
        if (shake.ticks != 0 && shake.amplitude >= strength)
            continue;
        shake.ticks = uint32_t(ticks);
        shake.amplitude = shake.startAmplitude = strength;
        shake.angular = shake.startAngular = uint32_t(aicommand_Shift(angular));
        shake.fade = shake.startFade = fade;
    }
}

static void aiscriptcommand_BeginBossIntroSequence(CObject*, MapScriptThread*)
{
    GAMESCRIPT_SendEvent("begin boss intro sequence");
}

static void aiscriptcommand_BeginBossDeathSequence(CObject*, MapScriptThread*)
{
    GAMESCRIPT_SendEvent("begin boss death sequence");
}

static void aiscriptcommand_BossDeathSequenceComplete(CObject*, MapScriptThread*)
{
    GAMESCRIPT_SendEvent("boss death sequence complete");
}

static void aiscriptcommand_AllowCutscenes(CObject*, MapScriptThread*)
{
    aicommand_SetBool(CUTSCENE_AreCutscenesAllowed());
}

static void aiscriptcommand_IsCutsceneActive(CObject*, MapScriptThread*)
{
    aicommand_SetBool(CUTSCENE_GetState() != 0);
}

static void aiscriptcommand_ExecuteMapScript(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(5);
    char function[128];
    args.String(0, function);
    char texts[4][128];
    // The four integer arguments reach the map script function as decimal text, such as 42
    // becoming "42".
    for (uint32_t i = 0; i < 4; ++i)
        TEXT_Format(texts[i], sizeof(texts[i]), "%d", args.Int(i + 1));
    args.Pop();
    MAPSCRIPT_ExecuteFunction(function, texts[0], texts[1], texts[2], texts[3], object);
}

static void aiscriptcommand_FreezeAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const uint32_t mask = uint32_t(args.Int(0));
    args.Pop();
    // The mask is inverted and limited to the six low bits, so 0x05 becomes 0x3A.
    GAMESCRIPT_SetFreezeAction(~mask & 0x3F);
}

static void aiscriptcommand_DisplayBindingString(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t control = args.Int(0);
    args.Pop();
    HUD_ShowControlHint(control);
}

static void aiscriptcommand_EndKillChain(CObject* object, MapScriptThread*)
{
    CObjectIterator objects("MapObject");
    // If any other map object still carries flag 0x20000000, nothing happens; the chain ends only
    // when no other map object has that flag.
    for (CObject* other = objects.Next(); other; other = objects.Next())
        if (other != object && (aicommand_GetFlags(other) & 0x20000000))
            return;
    CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    SCRIPTCOMMAND_EndKillChain(*player);
}

static void aiscriptcommand_AddOutputInt(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char text[16];
    // Sixteen bytes hold any int32 in decimal, including "-2147483648". Values are appended with
    // no separator.
    snprintf(text, sizeof(text), "%d", args.Int(0));
    args.Pop();
    TEXT_Append(aicommand_outputLine, text);
}

static void aiscriptcommand_AddOutputBool(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const bool value = args.Bool(0);
    args.Pop();
    TEXT_Append(aicommand_outputLine, value ? "true" : "false");
}

static void aiscriptcommand_AddOutputString(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char text[128];
    args.String(0, text);
    args.Pop();
    TEXT_Append(aicommand_outputLine, text);
}

static void aiscriptcommand_PrintOutput(CObject*, MapScriptThread*)
{
    // The line is printed and then emptied, so the next line starts fresh; because the line is
    // shared, output built by several objects ends up in one line.
    CONSOLE_Printf(2, "%s", aicommand_outputLine);
    aicommand_outputLine[0] = 0;
}

// Maps each script command name to its handler; AISCRIPTCOMMAND_InstallHandlers installs the table
// through AICOMMAND_EffectHandlers.
static const AICommandHandler aicommand_effects[] = {
    {"doexplosionparticles", aiscriptcommand_DoExplosionParticles},
    {"spawnparticles", aiscriptcommand_SpawnParticles},
    {"spawnimpactdecal", aiscriptcommand_SpawnImpactDecal},
    {"spawnfloordecal", aiscriptcommand_SpawnFloorDecal},
    {"spawndirectionaldecal", aiscriptcommand_SpawnDirectionalDecal},
    {"dodynamiclight", aiscriptcommand_DoDynamicLight},
    {"turnlighton", aiscriptcommand_TurnLightOn},
    {"turnlightoff", aiscriptcommand_TurnLightOff},
    {"setalpha", aiscriptcommand_SetAlpha},
    {"setmaterialvisibility", aiscriptcommand_SetMaterialVisibility},
    {"setmaterialtexture", aiscriptcommand_SetMaterialTexture},
    {"fadeoutshadow", aiscriptcommand_FadeOutShadow},
    {"playsound", aiscriptcommand_PlaySound},
    {"stopsounds", aiscriptcommand_StopSounds},
    {"getsoundlength", aiscriptcommand_GetSoundLength},
    {"getsound", aiscriptcommand_GetSound},
    {"stopmusic", aiscriptcommand_StopMusic},
    {"playbossmusic", aiscriptcommand_PlayBossMusic},
    {"fadeoutmusic", aiscriptcommand_FadeOutMusic},
    {"fadetocolor", aiscriptcommand_FadeToColor},
    {"fadefromcolor", aiscriptcommand_FadeFromColor},
    {"doscreenshake", aiscriptcommand_DoScreenShake},
    {"beginbossintrosequence", aiscriptcommand_BeginBossIntroSequence},
    {"beginbossdeathsequence", aiscriptcommand_BeginBossDeathSequence},
    {"bossdeathsequencecomplete", aiscriptcommand_BossDeathSequenceComplete},
    {"allowcutscenes", aiscriptcommand_AllowCutscenes},
    {"iscutsceneactive", aiscriptcommand_IsCutsceneActive},
    {"executemapscript", aiscriptcommand_ExecuteMapScript},
    {"freezeaction", aiscriptcommand_FreezeAction},
    {"displaybindingstring", aiscriptcommand_DisplayBindingString},
    {"endkillchain", aiscriptcommand_EndKillChain},
    {"addoutputint", aiscriptcommand_AddOutputInt},
    {"addoutputbool", aiscriptcommand_AddOutputBool},
    {"addoutputstring", aiscriptcommand_AddOutputString},
    {"printoutput", aiscriptcommand_PrintOutput},
};

const AICommandHandler* AICOMMAND_EffectHandlers(int32_t& count)
{
    // The count comes from the array size, so adding an entry to the table updates it without
    // further changes.
    count = int32_t(sizeof(aicommand_effects) / sizeof(aicommand_effects[0]));
    return aicommand_effects;
}

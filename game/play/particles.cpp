/*
 * Gives a particle type its behaviour: the definition keys, its object and the object's life
 * cycle. Definition keys land in a ParticleDefaults block built in the type's default instance.
 * Creating an object copies and randomises those parameters through the shared core with the
 * game's generator. After that the object waits one tick, advances each tick under the freeze
 * rules, and removes itself once the core reports it finished. Save and Load write and read the
 * same fields in the same order. PARTICLE_LendClass installs every callback on the built-in
 * "ParticleObject" type, and PARTICLE_SpawnParticles creates bursts and places them around an
 * origin.
 */
#include "game/play/particles.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/definition_file.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/random.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Adapts RANDOM_Rand to the ParticleRandom signature and ignores the context pointer.
static int32_t particle_Rand(void*)
{
    return RANDOM_Rand();
}

// The game's particles draw from the game's generator, so that a replay
// spawns the same particles again.
static const ParticleRandom particle_random = {particle_Rand, nullptr};

// Yields null for any object that is not a CParticleObject, and for a null object.
CParticleObject* PARTICLE_GetParticle(CObject* object)
{
    return dynamic_cast<CParticleObject*>(object);
}

ParticleDefaults* PARTICLE_GetDefaults(const ObjectType* type)
{
    // The cast relies on particle_SetDefaults having constructed a ParticleDefaults in the type's
    // default block.
    return type && type->defaultInstance ? reinterpret_cast<ParticleDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

void CParticleObject::Initialize()
{
    CObject::Initialize();
    const ParticleDefaults* defaults = PARTICLE_GetDefaults(type);
    // Without defaults only the state is reset. birthTick, spreadDistance and texture keep
    // whatever they held.
    if (!defaults) {
        state = ParticleState{};
        return;
    }
    PARTICLE_Create(state, defaults->params, particle_random, PARTICLE_GAME_RULES);
    // particle_Tick skips a particle while the tick count is below birthTick. A particle created
    // at tick 100 first advances at tick 101.
    birthTick = GAME_GetTicks() + 1;
    spreadDistance = defaults->params.spreadDistance;
    // An empty texture name leaves the texture null instead of searching for it.
    texture = defaults->textureName[0] ? TEXTURE_FindTexture(defaults->textureName, 0) : nullptr;
}

static CObject* particle_Create(ObjectType* type)
{
    CParticleObject* particle = new CParticleObject;
    // The type is set before Initialize, because Initialize reads the defaults through it.
    particle->type = type;
    particle->Initialize();
    return particle;
}

static void particle_Delete(CObject* object)
{
    // For an object that is not a particle the cast gives null, and deleting null does nothing.
    delete PARTICLE_GetParticle(object);
}

static void particle_Init(CObject* object)
{
    if (CParticleObject* particle = PARTICLE_GetParticle(object))
        particle->Initialize();
    else
        object->Initialize();
}

static void particle_Tick(CObject* object)
{
    CParticleObject* particle = PARTICLE_GetParticle(object);
    if (!particle)
        return;
    // The checks run in order: time freeze, then birth, then the weapon freeze cheat. Weapon
    // particles pass the time freeze, but the cheat can still hold them.
    const bool weapon = (particle->state.flags & PARTICLE_FLAG_WEAPON) != 0;
    // The time freezer stops everything but the weapon's own particles.
    if (MAP_GetTimeScale() == 0.0f && !weapon)
        return;
    if (GAME_GetTicks() < particle->birthTick)
        return;
    if (weapon && cht_freezeweaponparticles.GetValue())
        return;
    // The object is removed on the first tick the core reports the particle finished.
    if (!PARTICLE_Tick(particle->state, PARTICLE_GAME_RULES))
        OBJECT_RemoveObject(particle);
}

static void particle_Save(CObject* object, CMemoryFile& stream)
{
    const CParticleObject* particle = PARTICLE_GetParticle(object);
    if (!particle)
        return;
    const ParticleState& s = particle->state;
    // The record holds three channel bytes, then seven words, then the acceleration, position and
    // velocity vectors, nine words in all. Flags, birthTick, spreadDistance and texture are not in
    // it, and Load leaves them as the object already had them.
    STREAM_WriteU8(stream, s.blue);
    STREAM_WriteU8(stream, s.green);
    STREAM_WriteU8(stream, s.red);
    for (const uint32_t value : {s.colour, uint32_t(s.pitchOffset), uint32_t(s.fadeOut), uint32_t(s.lifetime),
                                 uint32_t(s.yawOffset), uint32_t(s.speed), uint32_t(s.age)})
        STREAM_WriteU32(stream, value);
    for (const int32_t* vector : {s.acceleration, s.position, s.velocity})
        for (int axis = 0; axis < 3; ++axis)
            STREAM_WriteU32(stream, uint32_t(vector[axis]));
}

static void particle_Load(CObject* object, CMemoryFile& stream)
{
    CParticleObject* particle = PARTICLE_GetParticle(object);
    if (!particle)
        return;
    ParticleState& s = particle->state;
    // Reads back in exactly the order particle_Save wrote. Signed fields are recovered from their
    // unsigned patterns.
    s.blue = STREAM_ReadU8(stream);
    s.green = STREAM_ReadU8(stream);
    s.red = STREAM_ReadU8(stream);
    s.colour = STREAM_ReadU32(stream);
    s.pitchOffset = int32_t(STREAM_ReadU32(stream));
    s.fadeOut = int32_t(STREAM_ReadU32(stream));
    s.lifetime = int32_t(STREAM_ReadU32(stream));
    s.yawOffset = int32_t(STREAM_ReadU32(stream));
    s.speed = int32_t(STREAM_ReadU32(stream));
    s.age = int32_t(STREAM_ReadU32(stream));
    for (int32_t* vector : {s.acceleration, s.position, s.velocity})
        for (int axis = 0; axis < 3; ++axis)
            vector[axis] = int32_t(STREAM_ReadU32(stream));
}

static uint8_t particle_Channel(const char* text)
{
    // "300" gives 255, "-4" gives 0, and text atoi cannot read gives 0.
    return uint8_t(std::clamp(atoi(text), 0, 255));
}

// "+" or "-" and a flag word: the word is taken only when it is one of the
// three.
static bool particle_ParseFlag(ParticleParams& params, bool set)
{
    static const struct {
        const char* name;
        uint32_t flag;
    } words[] = {{"additive", PARTICLE_FLAG_ADDITIVE}, {"rises", PARTICLE_FLAG_RISES},
                 {"randomroll", PARTICLE_FLAG_RANDOMROLL}};
    const char* next = PARSER_PeekToken();
    // With no following token the entry still counts as handled.
    if (!next)
        return true;
    for (const auto& word : words) {
        if (TEXT_EqualNoCase(next, word.name)) {
            PARSER_NextToken();
            // "+ rises" sets PARTICLE_FLAG_RISES and "- rises" clears it. A word not in the table
            // is left unconsumed, and the entry still reports success.
            params.flags = set ? params.flags | word.flag : params.flags & ~word.flag;
            break;
        }
    }
    return true;
}

static bool particle_ParseEntry(ObjectType* type, const char* key, const char* value, bool)
{
    ParticleDefaults* defaults = PARTICLE_GetDefaults(type);
    if (!defaults)
        return false;
    ParticleParams& p = defaults->params;
    if (strcmp(key, "+") == 0 || strcmp(key, "-") == 0)
        return particle_ParseFlag(p, key[0] == '+');
    if (TEXT_EqualNoCase(key, "color") || TEXT_EqualNoCase(key, "randcolor")) {
        // "randcolor" fills the random channels in place of the base ones. Red comes from the
        // value and the other two from the next definition tokens, as in "color 255 128 0".
        const bool range = TEXT_EqualNoCase(key, "randcolor");
        const uint8_t red = particle_Channel(value);
        const uint8_t green = particle_Channel(DEFINITION_NextToken());
        const uint8_t blue = particle_Channel(DEFINITION_NextToken());
        (range ? p.randRed : p.red) = red;
        (range ? p.randGreen : p.green) = green;
        (range ? p.randBlue : p.blue) = blue;
        return true;
    }
    if (TEXT_EqualNoCase(key, "texture")) {
        TEXT_Copy(defaults->textureName, value);
        return true;
    }
    // Both readings are taken before the key is known. "1.5" gives 1.5 to the scaled and float
    // keys and 1 to the count keys.
    const double number = atof(value);
    const int32_t whole = atoi(value);
    static const struct {
        const char* key;
        float ParticleParams::*field;
    } floats[] = {{"size", &ParticleParams::size},
                  {"randsize", &ParticleParams::randSize},
                  {"growth", &ParticleParams::growth},
                  {"randgrowth", &ParticleParams::randGrowth}};
    for (const auto& entry : floats) {
        if (TEXT_EqualNoCase(key, entry.key)) {
            // Size and growth values are stored unscaled.
            p.*entry.field = float(number);
            return true;
        }
    }
    // Scaled values: lengths and speeds x 65536, gravity x -12288, angles in
    // degrees, counts and ticks as they stand.
    enum Kind { FIXED, GRAVITY, ANGLE, WHOLE };
    static const struct {
        const char* key;
        int32_t ParticleParams::*field;
        Kind kind;
    } ints[] = {{"gravity", &ParticleParams::gravity, GRAVITY},
                {"speed", &ParticleParams::speed, FIXED},
                {"randspeed", &ParticleParams::randSpeed, FIXED},
                {"spreaddistance", &ParticleParams::spreadDistance, FIXED},
                {"randangle", &ParticleParams::randAngle, ANGLE},
                {"randpitch", &ParticleParams::randPitch, ANGLE},
                {"spin", &ParticleParams::spin, ANGLE},
                {"randspin", &ParticleParams::randSpin, ANGLE},
                {"lifetime", &ParticleParams::lifetime, WHOLE},
                {"randlifetime", &ParticleParams::randLifetime, WHOLE},
                {"fadeouttime", &ParticleParams::fadeOut, WHOLE},
                {"randfadeouttime", &ParticleParams::randFadeOut, WHOLE},
                {"numframes", &ParticleParams::numFrames, WHOLE},
                {"numhorizontaldivisions", &ParticleParams::horizontalDivisions, WHOLE},
                {"numverticaldivisions", &ParticleParams::verticalDivisions, WHOLE},
                {"framedelay", &ParticleParams::frameDelay, WHOLE}};
    for (const auto& entry : ints) {
        if (!TEXT_EqualNoCase(key, entry.key))
            continue;
        switch (entry.kind) {
        // Following the scale comment above, "speed 2.5" stores 163840 and "gravity 1" stores
        // -12288.
        case FIXED: p.*entry.field = PARTICLE_Scale(number, 65536.0); break;
        case GRAVITY: p.*entry.field = PARTICLE_Scale(number, -12288.0); break;
        case ANGLE: p.*entry.field = int32_t(PARTICLE_AngleFromDegrees(number)); break;
        // A fractional count is truncated: "lifetime 30.7" stores 30.
        case WHOLE: p.*entry.field = whole; break;
        }
        return true;
    }
    // An unknown key reports failure, with no search of ancestor types here.
    return false;
}

static void particle_SetCallbacks(ObjectType& type)
{
    type.ParseEntry = particle_ParseEntry;
    type.Create = particle_Create;
    type.Delete = particle_Delete;
    type.Init = particle_Init;
    type.Tick = particle_Tick;
    type.Save = particle_Save;
    type.Load = particle_Load;
    // The default block holds the parameters, which may be larger than the
    // object itself.
    // Nothing to do off the main thread, and no pointers to other objects:
    // the slots stay empty, so the object tick passes over them cheaply.
    type.ThreadedTick = nullptr;
    type.ObjectRemoved = nullptr;
    type.instanceSize = uint32_t(std::max(sizeof(CParticleObject), sizeof(ParticleDefaults)));
}

static void particle_SetDefaults(ObjectType& type)
{
    ParticleDefaults* defaults = PARTICLE_GetDefaults(&type);
    // Value-initialising the block zeroes every parameter and empties the texture name. Keys
    // absent from the definition therefore stay zero, and Initialize skips the texture lookup.
    new (defaults) ParticleDefaults{};
}

void PARTICLE_LendClass()
{
    // Only the built-in "ParticleObject" type receives this class.
    static const ObjectTypeClass particleClass = {particle_SetCallbacks, particle_SetDefaults};
    OBJECTTYPE_SetBuiltinClass("ParticleObject", &particleClass);
}

void PARTICLE_SpawnParticles(ObjectType* type, const FixedVector& origin, uint32_t yaw, uint32_t pitch,
                             const Plane* plane, int32_t count, bool weapon)
{
    // With a count of 0 or less the loop never runs.
    for (int32_t i = 0; i < count; ++i) {
        CObject* object = OBJECT_CreateObject(type);
        // A creation that fails skips that one particle and the burst goes on.
        if (!object)
            continue;
        CParticleObject* particle = PARTICLE_GetParticle(object);
        if (!particle) {
            // A type of another class makes no particles.
            OBJECT_RemoveObject(object);
            // A type of another class ends the whole burst after removing the one object it made.
            return;
        }
        int32_t offset[3];
        // The plane's a, b and c form the normal, which is passed only when a plane is given.
        const int32_t normal[3] = {plane ? plane->a : 0, plane ? plane->b : 0, plane ? plane->c : 0};
        PARTICLE_Spread(offset, particle->spreadDistance, plane ? normal : nullptr, particle_random);
        // The sum is taken in unsigned arithmetic, so an offset past the 32-bit range wraps
        // instead of overflowing a signed value.
        particle->state.position[0] = int32_t(uint32_t(origin.x) + uint32_t(offset[0]));
        particle->state.position[1] = int32_t(uint32_t(origin.y) + uint32_t(offset[1]));
        particle->state.position[2] = int32_t(uint32_t(origin.z) + uint32_t(offset[2]));
        // Launched after the position is set.
        PARTICLE_Launch(particle->state, yaw, pitch);
        if (weapon)
            particle->state.flags |= PARTICLE_FLAG_WEAPON;
    }
}

void PARTICLE_SpawnGibBonusParticle(const FixedVector& point)
{
    // Without the type the creation refuses, as every creation without a
    // type does.
    ObjectType* type = OBJECTTYPE_FindType("GibBonusParticle");
    // 12u << 16 is 786432, which is 12 units in 16.16. It is added without signed overflow.
    const FixedVector above = {point.x, int32_t(uint32_t(point.y) + (12u << 16)), point.z};
    // One particle with yaw 0, pitch a quarter turn, no plane, and not marked as a weapon
    // particle.
    PARTICLE_SpawnParticles(type, above, 0, ANGLE_QUARTER_TURN, nullptr, 1, false);
}

/*
 * Fires a beam of light from a point along a yaw and pitch, and each tick ages it, fades and
 * thickens it, traces it through the world and damages every object it passes through. A laser
 * type's default instance holds a LaserDefaults block, which the definition keys fill through
 * laser_ParseEntry. Initialize copies that block into each new laser. LASER_LendClass installs the
 * create, delete, init, tick, save and load callbacks on the "LaserObject" class. Scripts then
 * place the beam and set its length through LASER_PlaceLaser and LASER_SetLaserLength.
 */
#include "game/play/laser_object.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/game.h"
#include "core/parser.h"
#include "core/skill.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/map_object.h"
#include "game/play/saved_record.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// The default instance is allocated at the type's instanceSize, which is sizeof(CLaserObject), and
// is then read as a LaserDefaults. It must therefore be at least that large.
static_assert(sizeof(CLaserObject) >= sizeof(LaserDefaults), "the default instance holds the laser's defaults");

static const char* const laser_PARSE = "CLaserObject::ParseEntry";

// How far a beam reaches at most: 8192 units.
constexpr int32_t LASER_REACH = 0x20000000;

CLaserObject* LASER_Get(CObject* object)
{
    return dynamic_cast<CLaserObject*>(object);
}

static LaserDefaults* laser_GetDefaults(const ObjectType* type)
{
    // A type with no default instance gives null, and every caller then skips the defaults.
    return type && type->defaultInstance ? reinterpret_cast<LaserDefaults*>(type->defaultInstance.get()) : nullptr;
}

void CLaserObject::Initialize()
{
    CObject::Initialize();
    // Copying needs type to be set first; laser_Create sets it before calling Initialize.
    if (const LaserDefaults* defaults = laser_GetDefaults(type)) {
        red = defaults->red;
        green = defaults->green;
        blue = defaults->blue;
        thickness = defaults->thickness;
        growth = defaults->growth;
        lifetime = defaults->lifetime;
        fadeOutTime = defaults->fadeOutTime;
        TEXT_Copy(textureName, defaults->textureName);
        memcpy(damage, defaults->damage, sizeof(damage));
    }
    // An empty texture name gives no lookup and a null texture.
    texture = textureName[0] ? TEXTURE_FindTexture(textureName, TEXTURE_GENERAL) : nullptr;
    length = 0.0f;
    age = 0;
    // Seen at full strength until it starts to fade (a laser without a
    // lifetime never does).
    SetAlpha(255);
}

void CLaserObject::SetAlpha(uint32_t alpha)
{
    // Alpha goes in the top byte, above red, green and blue. For example, alpha 255 with the
    // colour 255, 0, 0 packs to 0xFFFF0000.
    colour = (alpha & 0xFF) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// The damage of the skill being played.
static int32_t laser_Damage(const CLaserObject& laser)
{
    const uint32_t skill = SKILL_GetFlags(GAME_GetSkill());
    // Very high damage wins over high damage. The damage table is indexed 2, 1 or 0, in that order
    // of checks.
    return laser.damage[(skill & SKILL_VERYHIGHDAMAGE) ? 2 : (skill & SKILL_HIGHDAMAGE) ? 1 : 0];
}

// The unit vector (16.16) of the beam: straight ahead (+z) turned by the
// yaw and raised by the pitch.
static FixedVector laser_Direction(const CLaserObject& laser)
{
    // Turns an angle word into radians. An angle word of 11930464 becomes 0.0174532924 radians,
    // which is one degree.
    const double toRadians = 0.0174532924 / 11930464.0;
    const double yaw = double(laser.angles[0]) * toRadians, pitch = double(laser.angles[1]) * toRadians;
    // Yaw 0 and pitch 0 give (0, 0, 65536), straight along +z. Normalizing then corrects the error
    // that truncating to integers leaves.
    int32_t direction[3] = {int32_t(std::cos(pitch) * std::sin(yaw) * 65536.0), int32_t(std::sin(pitch) * 65536.0),
                            int32_t(std::cos(pitch) * std::cos(yaw) * 65536.0)};
    COLLISION_NormalizeVector(direction);
    return {direction[0], direction[1], direction[2]};
}

void CLaserObject::Tick()
{
    // While time stands still the laser neither ages nor does damage.
    if (MAP_GetTimeScale() == 0.0f)
        return;
    // A lifetime of 0 skips all ageing, so the beam never fades, grows or expires.
    if (lifetime != 0) {
        ++age;
        // The sum is taken in 64 bits so that lifetime plus fadeOutTime cannot overflow. With
        // fadeOutTime 0 the laser is removed as soon as age reaches lifetime, so the division
        // below never sees zero.
        if (int64_t(age) >= int64_t(lifetime) + fadeOutTime) {
            OBJECT_RemoveObject(this);
            return;
        }
        const uint32_t alpha =
            age < lifetime ? 255 : uint32_t(float(int64_t(lifetime) + fadeOutTime - age) / float(fadeOutTime) * 255.0f);
        SetAlpha(alpha);
        // Adding as unsigned makes the 16.16 thickness wrap instead of overflowing a signed int.
        thickness = int32_t(uint32_t(thickness) + uint32_t(growth));
    }
    const int32_t amount = laser_Damage(*this);
    // With no damage for this skill there is no trace at all, and length keeps its last value.
    if (amount <= 0)
        return;
    CollisionSegment beam;
    COLLISION_SetupRay(beam, origin, laser_Direction(*this), LASER_REACH);
    TraceResult trace = {};
    COLLISION_TraceSegment(trace, beam, 0x88);
    // The hit distance is divided by 65536 to give map units; a miss gives the full reach.
    length = trace.hit ? float(trace.distance / 65536.0) : 8192.0f;
    // Damage may run scripts that trace again: the list as this trace left it.
    const std::vector<CMapObjectBase*> passed = COLLISION_GetHitObjects();
    // Skips null entries, objects an earlier hit in this loop removed, and types that have no
    // Damage callback.
    for (CMapObjectBase* object : passed)
        if (object && !(object->flags & OBJECT_FLAG_REMOVED) && object->type && object->type->Damage)
            object->type->Damage(object, nullptr, amount, DAMAGE_ENVIRONMENT);
}

// ---------------------------------------------------------------------------
// Definition keys.

static uint8_t laser_Channel(const char* text)
{
    // Text that is not a number gives 0, and values above 255 wrap: 300 becomes 44.
    return uint8_t(atoi(text));
}

// "{" a "," b "," c "}", the "{" being the value.
static void laser_ParseDamage(ObjectType* type, const char* key, const char* value, int32_t damage[3])
{
    char numbers[3][PARSER_TOKEN_SIZE];
    // A non-zero result is the character that was missing. The error names that character, and the
    // damage table is left as it was.
    if (const char wanted = MAPOBJECT_ReadTriple(value, numbers)) {
        OBJECTTYPE_ParseError(type->name, "%s: Expected '%c' in \"%s\" definition.", laser_PARSE, wanted, key);
        return;
    }
    for (int i = 0; i < 3; ++i)
        damage[i] = atoi(numbers[i]);
}

static bool laser_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    LaserDefaults* defaults = laser_GetDefaults(type);
    // A type without a default instance does not take laser keys.
    if (!defaults)
        return false;
    const auto is = [key](const char* name) { return TEXT_EqualNoCase(key, name); };
    if (is("color")) {
        // Three numbers without commas: the value and the next two tokens.
        defaults->red = laser_Channel(value);
        // Each call consumes the next token of the definition.
        defaults->green = laser_Channel(DEFINITION_NextToken());
        defaults->blue = laser_Channel(DEFINITION_NextToken());
    } else if (is("thickness")) {
        defaults->thickness = MAPOBJECT_ToFixed(atof(value));
    } else if (is("growth")) {
        defaults->growth = MAPOBJECT_ToFixed(atof(value));
    } else if (is("lifetime")) {
        defaults->lifetime = atoi(value);
    } else if (is("fadeouttime")) {
        defaults->fadeOutTime = atoi(value);
    } else if (is("texture")) {
        TEXT_Copy(defaults->textureName, value);
    } else if (is("damage")) {
        laser_ParseDamage(type, key, value, defaults->damage);
    } else {
        // Keys the laser does not know are tried on the type's ancestors, with this function as
        // the parser, but only when tryParents is set.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, laser_ParseEntry);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Type callbacks.

static CObject* laser_Create(ObjectType* type)
{
    // The type is set before Initialize, which reads that type's defaults.
    CLaserObject* laser = new CLaserObject;
    laser->type = type;
    laser->Initialize();
    return laser;
}

static void laser_Delete(CObject* object)
{
    // Only lasers are deleted here; any other non-null object goes to the generic delete.
    if (CLaserObject* laser = LASER_Get(object))
        delete laser;
    else if (object)
        OBJECT_DeleteGenericObject(object);
}

static void laser_Init(CObject* object)
{
    if (CLaserObject* laser = LASER_Get(object))
        laser->Initialize();
    else
        object->Initialize();
}

static void laser_Tick(CObject* object)
{
    if (CLaserObject* laser = LASER_Get(object))
        laser->Tick();
}

static void laser_Save(CObject* object, CMemoryFile& stream)
{
    CLaserObject* laser = LASER_Get(object);
    if (!laser)
        return;
    // The order must match laser_Load: length, each angle word, then the origin.
    STREAM_WriteF32(stream, laser->length);
    for (const uint32_t angle : laser->angles)
        STREAM_WriteU32(stream, angle);
    SAVEDRECORD_WriteVector(stream, laser->origin);
}

static void laser_Load(CObject* object, CMemoryFile& stream)
{
    CLaserObject* laser = LASER_Get(object);
    if (!laser)
        return;
    CSavedRecord read(stream, *object, "CLaserObject::Load");
    laser->length = read.F32();
    for (uint32_t& angle : laser->angles)
        angle = read.U32();
    laser->origin = read.Vector();
}

static void laser_SetDefaults(ObjectType& type)
{
    laser_GetDefaults(&type)->thickness = 0x80000; // 8 units
}

void LASER_LendClass()
{
    // The class is static so that the pointer handed to the registry stays valid after this
    // function returns.
    static const ObjectTypeClass laserClass = {
        [](ObjectType& type) {
            type.ParseEntry = laser_ParseEntry;
            type.Create = laser_Create;
            type.Delete = laser_Delete;
            type.Init = laser_Init;
            type.Save = laser_Save;
            type.Load = laser_Load;
            type.Tick = laser_Tick;
            type.instanceSize = sizeof(CLaserObject);
        },
        laser_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("LaserObject", &laserClass);
}

void LASER_PlaceLaser(CObject* object, const FixedVector& start, uint32_t yaw, uint32_t pitch)
{
    // Non-lasers are ignored, and the third angle word is left as it is.
    if (CLaserObject* laser = LASER_Get(object)) {
        laser->origin = start;
        laser->angles[0] = yaw;
        laser->angles[1] = pitch;
    }
}

void LASER_SetLaserLength(CObject* object, float length)
{
    if (CLaserObject* laser = LASER_Get(object))
        laser->length = length;
}

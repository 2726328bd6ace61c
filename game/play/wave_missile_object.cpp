/*
 * Gives the "WaveMissileObject" type its callbacks. The parser stores the amplitude and frequency
 * keys in the type's default instance, and creation and Initialize copy them into each missile's
 * wave. The tick advances the missile's clock, and save and load carry the wave after the mesh
 * record. The default instance's memory is read as WaveMissileDefaults. Save and Load keep one
 * order: frequency, clock, the three amplitudes, the three heading angles, then the base point.
 */
#include "game/play/wave_missile_object.h"

#include "core/text.h"
#include "game/play/saved_record.h"
#include "game/play/sentry_object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The defaults are read out of the default instance, and the class size is set to
// sizeof(CWaveMissileObject) below, so the defaults record has to fit inside that size.
static_assert(sizeof(CWaveMissileObject) >= sizeof(WaveMissileDefaults),
              "the default instance holds the wave missile's defaults");

// Null for any object that is not a wave missile; every callback here checks for that before it
// touches the wave.
static CWaveMissileObject* wavemissile_Get(CObject* object)
{
    return dynamic_cast<CWaveMissileObject*>(object);
}

// Null when there is no type or no default instance; the parser then passes the key on to the
// ancestors.
static WaveMissileDefaults* wavemissile_GetDefaults(const ObjectType* type)
{
    return type && type->defaultInstance ? reinterpret_cast<WaveMissileDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

void CWaveMissileObject::Initialize()
{
    CMeshMapObject::Initialize();
    // Without defaults, the amplitudes and frequency keep whatever they hold. The clock, base and
    // heading below are reset on every call.
    if (const WaveMissileDefaults* defaults = wavemissile_GetDefaults(type)) {
        memcpy(wave.amplitude, defaults->amplitude, sizeof(wave.amplitude));
        wave.frequency = defaults->frequency;
    }
    wave.clock = 0.0f;
    wave.base = {};
    memset(wave.heading, 0, sizeof(wave.heading));
}

static bool wavemissile_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    WaveMissileDefaults* defaults = wavemissile_GetDefaults(type);
    static const char* const axes[3] = {"xamplitude", "yamplitude", "zamplitude"};
    for (int axis = 0; defaults && axis < 3; ++axis) {
        if (!TEXT_EqualNoCase(key, axes[axis]))
            continue;
        // Stored as 16.16: "1.5" gives 98304. Values past the int32 range clamp to its ends, and
        // NaN gives 0.
        const double scaled = atof(value) * 65536.0;
        defaults->amplitude[axis] =
            std::isnan(scaled) ? 0 : int32_t(std::fmax(std::fmin(scaled, double(INT32_MAX)), double(INT32_MIN)));
        return true;
    }
    if (defaults && TEXT_EqualNoCase(key, "frequency")) {
        defaults->frequency = float(atof(value));
        return true;
    }
    // Unknown keys, and every key of a type without defaults, go to the ancestors only when
    // tryParents is set, with this parser passed along.
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, wavemissile_ParseEntry);
}

static CObject* wavemissile_Create(ObjectType* type)
{
    CWaveMissileObject* missile = new CWaveMissileObject;
    // The type must be set before Initialize, which reads the type's defaults.
    missile->type = type;
    missile->Initialize();
    return missile;
}

static void wavemissile_Tick(CObject* object)
{
    if (CWaveMissileObject* missile = wavemissile_Get(object))
        SENTRY_TickClock(missile, missile->wave.clock);
}

static void wavemissile_Save(CObject* object, CMemoryFile& stream)
{
    // The mesh record comes first; an object that is no wave missile writes only that record.
    SENTRY_SaveMeshRecord(object, stream);
    CWaveMissileObject* missile = wavemissile_Get(object);
    if (!missile)
        return;
    const WaveMissileMotion& wave = missile->wave;
    STREAM_WriteF32(stream, wave.frequency);
    STREAM_WriteF32(stream, wave.clock);
    for (const int32_t amplitude : wave.amplitude)
        STREAM_WriteU32(stream, uint32_t(amplitude));
    for (const uint32_t angle : wave.heading)
        STREAM_WriteU32(stream, angle);
    SAVEDRECORD_WriteVector(stream, wave.base);
}

static void wavemissile_Load(CObject* object, CMemoryFile& stream)
{
    SENTRY_LoadMeshRecord(object, stream);
    CWaveMissileObject* missile = wavemissile_Get(object);
    if (!missile)
        return;
    CSavedRecord read(stream, *object, "CWaveMissileObject::Load");
    WaveMissileMotion& wave = missile->wave;
    wave.frequency = read.F32();
    wave.clock = read.F32();
    for (int32_t& amplitude : wave.amplitude)
        amplitude = read.I32();
    for (uint32_t& angle : wave.heading)
        angle = read.U32();
    wave.base = read.Vector();
}

void WAVEMISSILE_LendClass()
{
    static const ObjectTypeClass waveClass = {
        [](ObjectType& type) {
            type.ParseEntry = wavemissile_ParseEntry;
            type.Create = wavemissile_Create;
            type.Save = wavemissile_Save;
            type.Load = wavemissile_Load;
            type.Tick = wavemissile_Tick;
            type.instanceSize = sizeof(CWaveMissileObject);
        },
        SENTRY_CopyParentDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("WaveMissileObject", &waveClass);
}

WaveMissileMotion* WAVEMISSILE_GetWaveMissileMotion(CObject* object)
{
    CWaveMissileObject* missile = wavemissile_Get(object);
    return missile ? &missile->wave : nullptr;
}

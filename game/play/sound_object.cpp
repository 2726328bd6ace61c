/*
 * Implements the SoundObject class, an emitter whose type keys "sound" and "volume" fill the
 * default instance. Each new object copies them in Initialize. Each tick first replays the sounds
 * queued in soundsToRestart, then runs the object's AI script. A script that leaves its stack
 * non-empty is a fatal error. SOUNDOBJECT_LendClass hooks the parse, create and tick callbacks
 * onto the type, on top of the map object's.
 */
#include "game/play/sound_object.h"

#include "core/error.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/script/ai_script.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The default instance is sized as a CSoundObject, so this check is what makes the
// reinterpret_cast in soundobject_GetDefaults fit.
static_assert(sizeof(CSoundObject) >= sizeof(SoundObjectDefaults), "the default instance holds the sound's defaults");

static SoundObjectDefaults* soundobject_GetDefaults(const ObjectType* type)
{
    return type && type->defaultInstance ? reinterpret_cast<SoundObjectDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

static CSoundObject* soundobject_Get(CObject* object)
{
    return dynamic_cast<CSoundObject*>(object);
}

void CSoundObject::Initialize()
{
    CMapObject::Initialize();
    // Without a default instance, the sound stays "" and the volume stays 0.
    if (const SoundObjectDefaults* defaults = soundobject_GetDefaults(type)) {
        TEXT_Copy(sound, defaults->sound);
        volume = defaults->volume;
    }
}

int32_t CSoundObject::GetIntProperty(const char* name)
{
    if (TEXT_EqualNoCase(name, "volume"))
        return volume;
    return CMapObject::GetIntProperty(name);
}

void CSoundObject::SetIntProperty(const char* name, int32_t value)
{
    if (TEXT_EqualNoCase(name, "volume"))
        volume = value;
    else
        CMapObject::SetIntProperty(name, value);
}

void CSoundObject::Tick()
{
    std::vector<EmitterSound> restart;
    // Swapping empties the member list first, so sounds queued again while this loop plays them
    // wait for the next tick.
    restart.swap(soundsToRestart);
    for (const EmitterSound& resumed : restart)
        SOUND_PlaySoundEffect(resumed.name, this, resumed.volume, resumed.flags, 8, resumed.group,
                              resumed.samplesPlayed);
    if (!script)
        return;
    AISCRIPT_TickScript(script, scriptState, this);
    // The check runs after every script tick; leftover stack entries end the program instead of
    // throwing.
    if (!scriptState.stack.Empty())
        ERROR_FatalError("%s: Stack not properly freed for object \"%s\"!", "CSoundObject::Tick",
                         type ? type->name : "");
}

static bool soundobject_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    SoundObjectDefaults* defaults = soundobject_GetDefaults(type);
    if (defaults && TEXT_EqualNoCase(key, "sound")) {
        TEXT_Copy(defaults->sound, value);
        return true;
    }
    if (defaults && TEXT_EqualNoCase(key, "volume")) {
        // An out-of-range value is clamped rather than refused: "150" gives 100. Text atoi cannot
        // read gives 0.
        defaults->volume = std::clamp(atoi(value), 0, 100);
        return true;
    }
    // The function passes itself to the ancestor search, so the same key rules apply to each
    // parent type.
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, soundobject_ParseEntry);
}

static CObject* soundobject_Create(ObjectType* type)
{
    CSoundObject* object = new CSoundObject;
    object->type = type;
    object->Initialize();
    return object;
}

static void soundobject_Tick(CObject* object)
{
    if (CSoundObject* emitter = soundobject_Get(object))
        emitter->Tick();
}

void SOUNDOBJECT_LendClass()
{
    // The default instance stays all zero: no size, no mass.
    static const ObjectTypeClass soundClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.ParseEntry = soundobject_ParseEntry;
            type.Create = soundobject_Create;
            type.Tick = soundobject_Tick;
            type.instanceSize = sizeof(CSoundObject);
        },
        nullptr,
    };
    OBJECTTYPE_SetBuiltinClass("SoundObject", &soundClass);
}

const char* SOUNDOBJECT_GetSoundName(const CObject* object)
{
    // Any other object, and a null one, yields "".
    const CSoundObject* emitter = dynamic_cast<const CSoundObject*>(object);
    return emitter ? emitter->sound : "";
}

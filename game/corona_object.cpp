/*
 * Corona objects: a map object with a texture and size from its type's defaults, a colour read
 * from the map record, and an alpha that each tick moves toward its target while visible and
 * toward zero when not. Parsing the type's entries writes texture and size into the default
 * instance, which Initialize copies. A renderer query is created at initialization and released on
 * removal and on destruction.
 */
#include "game/corona_object.h"

#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "platform/gfx/types.h"
#include "world/object_type.h"
#include "world/stream.h"

#include <algorithm>
#include <cstdlib>

// The default instance is sized as a whole corona, so reading it as CoronaDefaults must stay
// within that buffer.
static_assert(sizeof(CCoronaObject) >= sizeof(CoronaDefaults), "the default instance holds the corona's defaults");

static CoronaDefaults* corona_GetDefaults(const ObjectType* type)
{
    // Null when there is no type or the type has no default instance; callers then keep their own
    // values.
    return type && type->defaultInstance ? reinterpret_cast<CoronaDefaults*>(type->defaultInstance.get()) : nullptr;
}

CCoronaObject::~CCoronaObject()
{
    GFX_SafeRelease(query);
}

void CCoronaObject::Initialize()
{
    CMapObject::Initialize();
    if (const CoronaDefaults* defaults = corona_GetDefaults(type)) {
        TEXT_Copy(textureName, defaults->textureName);
        size = defaults->size;
    }
    // The texture is looked up only for a non-empty name; otherwise none is set.
    texture = textureName[0] ? TEXTURE_FindTexture(textureName, TEXTURE_GENERAL) : nullptr;
    RENDERER_CreateCoronaQuery(this);
}

void CCoronaObject::ReadMapTail(CMemoryFile& record)
{
    // The colour is packed ARGB: 0x80FF2000 gives red 255, green 32, blue 0 and alpha 128. Alpha
    // starts at its target, so a corona shows at once without fading in.
    colour = STREAM_ReadU32(record);
    red = (colour >> 16) & 0xFF;
    green = (colour >> 8) & 0xFF;
    blue = colour & 0xFF;
    alpha = targetAlpha = int32_t(colour >> 24);
}

void CCoronaObject::Render()
{
    RENDERER_RenderCoronaObject(this);
}

void CCoronaObject::Fade()
{
    // Visible: one step up, capped at the target; hidden: one step down, floored at zero.
    const int32_t faded = visible ? std::min(alpha + CORONA_FADE_STEP, targetAlpha)
                                  : std::max(alpha - CORONA_FADE_STEP, 0);
    // Past the target already (a target lowered since): stay.
    if (faded == alpha || (visible && alpha > targetAlpha))
        return;
    alpha = faded;
    // Rebuilds the packed colour from the new alpha and the stored channels.
    colour = uint32_t(alpha) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

static bool corona_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    CoronaDefaults* defaults = corona_GetDefaults(type);
    if (defaults && TEXT_EqualNoCase(key, "texture")) {
        TEXT_Copy(defaults->textureName, value);
        return true;
    }
    if (defaults && TEXT_EqualNoCase(key, "size")) {
        defaults->size = float(atof(value));
        return true;
    }
    // An unknown key goes to the ancestors only when asked, each ancestor being parsed with this
    // same function.
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, corona_ParseEntry);
}

static CObject* corona_Create(ObjectType* type)
{
    CCoronaObject* corona = new CCoronaObject;
    corona->type = type;
    corona->Initialize();
    return corona;
}

static void corona_Tick(CObject* object)
{
    // The cast makes the tick do nothing for an object of another class.
    if (CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object))
        corona->Fade();
}

static void corona_OnRemove(CObject* object)
{
    // The map object's own removal runs first, then the query is released.
    MAPOBJECT_OnRemove(object);
    if (CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object))
        GFX_SafeRelease(corona->query);
}

void CORONA_LendClass()
{
    // Static, so the registered pointer outlives the call; the set-up lays the corona's parse,
    // create, remove and tick over the map object callbacks.
    static const ObjectTypeClass coronaClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.ParseEntry = corona_ParseEntry;
            type.Create = corona_Create;
            type.OnRemove = corona_OnRemove;
            type.Tick = corona_Tick;
            type.instanceSize = sizeof(CCoronaObject);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("CoronaObject", &coronaClass);
}

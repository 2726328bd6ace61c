/*
 * Makes coronas map objects whose look comes from their type and whose colour comes from the map
 * record. The type's default instance is read as CoronaDefaults, so its "texture" and "size" keys,
 * parsed by corona_ParseEntry, reach every corona that Initialize sets up; Initialize also finds
 * the texture and creates the occlusion query. Each tick only calls Fade, which moves alpha by 32
 * towards the target while the renderer has marked the corona visible, and towards 0 while not.
 * The saved record adds the visible flag, packed colour and alpha after the map object's, and
 * loading splits the colour back into channels.
 */
#include "game/play/corona_object.h"

#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/saved_record.h"
#include "gfx/types.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstdlib>

// corona_GetDefaults reads the default instance as CoronaDefaults, so an instance smaller than
// that would be read past its end.
static_assert(sizeof(CCoronaObject) >= sizeof(CoronaDefaults), "the default instance holds the corona's defaults");

static CoronaDefaults* corona_GetDefaults(const ObjectType* type)
{
    // Null for no type or no default instance; Initialize then keeps the class's own texture name
    // and size.
    return type && type->defaultInstance ? reinterpret_cast<CoronaDefaults*>(type->defaultInstance.get()) : nullptr;
}

static CCoronaObject* corona_Get(CObject* object)
{
    return dynamic_cast<CCoronaObject*>(object);
}

CCoronaObject::~CCoronaObject()
{
    // Released here as well as on removal, so a corona deleted without being removed still gives
    // its query back.
    GFX_SafeRelease(query);
}

void CCoronaObject::Initialize()
{
    CMapObject::Initialize();
    // Without defaults the texture name stays empty and the size 0.
    if (const CoronaDefaults* defaults = corona_GetDefaults(type)) {
        TEXT_Copy(textureName, defaults->textureName);
        size = defaults->size;
    }
    // An empty name looks nothing up: the corona has no texture.
    texture = textureName[0] ? TEXTURE_FindTexture(textureName, TEXTURE_GENERAL) : nullptr;
    RENDERER_CreateCoronaQuery(this);
}

void CCoronaObject::ReadMapTail(CMemoryFile& record)
{
    // Example: 0x80FF8000 gives red 255, green 128, blue 0, and an alpha and target of 128.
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
    // Visible at alpha 200 with target 255: 232, then 255, then no change; hidden at 200: 168, 136
    // and so on down to 0.
    const int32_t faded = visible ? std::min(alpha + CORONA_FADE_STEP, targetAlpha)
                                  : std::max(alpha - CORONA_FADE_STEP, 0);
    // Past the target already (a target lowered since): stay.
    if (faded == alpha || (visible && alpha > targetAlpha))
        return;
    // The packed colour is rebuilt only when alpha moved, from the unpacked channels.
    alpha = faded;
    colour = uint32_t(alpha) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

// The two corona keys apply only when the type has a default instance; any other key goes to the
// ancestors' parsers, and only when tryParents is set.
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
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, corona_ParseEntry);
}

static CObject* corona_Create(ObjectType* type)
{
    // The type is set before Initialize, which reads its defaults.
    CCoronaObject* corona = new CCoronaObject;
    corona->type = type;
    corona->Initialize();
    return corona;
}

// The whole tick: no script, no movement.
static void corona_Tick(CObject* object)
{
    // Objects that are not coronas are passed over.
    if (CCoronaObject* corona = corona_Get(object))
        corona->Fade();
}

static void corona_OnRemove(CObject* object)
{
    // The map object's removal comes first, then the query is released.
    MAPOBJECT_OnRemove(object);
    if (CCoronaObject* corona = corona_Get(object))
        GFX_SafeRelease(corona->query);
}

static void corona_Save(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Save(object, stream);
    if (CCoronaObject* corona = corona_Get(object)) {
        // Written as visible flag, packed colour, alpha; corona_Load reads them back in the same
        // order.
        STREAM_WriteU8(stream, corona->visible);
        STREAM_WriteU32(stream, corona->colour);
        STREAM_WriteU32(stream, uint32_t(corona->alpha));
    }
}

static void corona_Load(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Load(object, stream);
    if (CCoronaObject* corona = corona_Get(object)) {
        // An alpha outside 0-255 marks the saved record damaged through CSavedRecord.
        CSavedRecord read(stream, *object, "CCoronaObject::Load");
        corona->visible = read.U8();
        corona->colour = read.U32();
        corona->alpha = read.I32();
        if (corona->alpha < 0 || corona->alpha > 255)
            read.Damaged();
        // The record keeps the colour only packed: without its channels the
        // next fade would turn the corona white.
        corona->red = (corona->colour >> 16) & 0xFF;
        corona->green = (corona->colour >> 8) & 0xFF;
        corona->blue = corona->colour & 0xFF;
    }
}

void CORONA_SetMarkerDefaults(ObjectType& type)
{
    // The type's default instance is read as MapObjectDefaults; in units of 0x10000, the radius is
    // 8, the height 16 and the first speed 4.
    MapObjectDefaults* defaults = reinterpret_cast<MapObjectDefaults*>(type.defaultInstance.get());
    defaults->radius = 0x80000;
    defaults->height = 0x100000;
    defaults->speed[0] = 0x40000;
    defaults->flags = MAPOBJECT_NOGRAVITY | MAPOBJECT_NOCOLLISION | MAPOBJECT_NOCOLLISIONAGAINST;
}

void CORONA_LendClass()
{
    // The corona class starts from the map object's callbacks and replaces only parsing, creation,
    // removal, saving, loading and the tick, with instances the size of CCoronaObject.
    static const ObjectTypeClass coronaClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.ParseEntry = corona_ParseEntry;
            type.Create = corona_Create;
            type.OnRemove = corona_OnRemove;
            type.Save = corona_Save;
            type.Load = corona_Load;
            type.Tick = corona_Tick;
            type.instanceSize = sizeof(CCoronaObject);
        },
        CORONA_SetMarkerDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("CoronaObject", &coronaClass);
}

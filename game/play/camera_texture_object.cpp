/*
 * Builds each camera-texture object's face list from a tag. ReadMapTail takes the tag from the
 * first property, CollectFaces scans every map face for that tag, removal empties the list, and
 * AfterLoad rebuilds it from the restored tag.
 */
#include "game/play/camera_texture_object.h"

#include "game/play/corona_object.h"
#include "game/world/map.h"
#include "game/world/map_records.h"
#include "game/world/object_type.h"

#include <cstdlib>

void CCameraTextureObject::ReadMapTail(CMemoryFile&)
{
    // atoi gives 0 for empty or non-numeric text, which means no faces. Larger numbers wrap into
    // 16 bits, so 70000 becomes 4464.
    tag = uint16_t(atoi(thingProperties[0]));
    CollectFaces();
}

void CCameraTextureObject::CollectFaces()
{
    faces.clear();
    if (tag == 0)
        return;
    for (uint32_t face = 0; face < MAP_GetNumFaces(); ++face)
        if (MAP_GetFace(face)->tag == tag)
            faces.push_back(face);
}

static CObject* cameratexture_Create(ObjectType* type)
{
    CCameraTextureObject* object = new CCameraTextureObject;
    object->type = type;
    object->Initialize();
    return object;
}

static void cameratexture_OnRemove(CObject* object)
{
    MAPOBJECT_OnRemove(object);
    if (CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object))
        camera->faces.clear();
}

// The saved record is the map object's alone; the faces come back from the
// tag, before the renderer makes the views.
static void cameratexture_AfterLoad(CObject* object)
{
    MAPOBJECT_AfterLoad(object);
    if (CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object))
        camera->CollectFaces();
}

void CAMERATEXTURE_LendClass()
{
    static const ObjectTypeClass cameraTextureClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = cameratexture_Create;
            type.OnRemove = cameratexture_OnRemove;
            type.AfterLoad = cameratexture_AfterLoad;
            type.Tick = MAPOBJECT_Tick;
            type.instanceSize = sizeof(CCameraTextureObject);
        },
        CORONA_SetMarkerDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("CameraTextureObject", &cameraTextureClass);
}

/*
 * Registers the camera-texture object class, whose type set-up takes the map object callbacks and
 * then replaces creation and the instance size; each new object is initialized as it is created.
 */
#include "game/camera_texture_object.h"

#include "world/object_type.h"

static CObject* cameratexture_Create(ObjectType* type)
{
    CCameraTextureObject* object = new CCameraTextureObject;
    object->type = type;
    object->Initialize();
    return object;
}

void CAMERATEXTURE_LendClass()
{
    // Static, so the class pointer registered below stays valid after the call.
    static const ObjectTypeClass cameraTextureClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = cameratexture_Create;
            type.instanceSize = sizeof(CCameraTextureObject);
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("CameraTextureObject", &cameraTextureClass);
}

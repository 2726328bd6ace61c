#include "editor/model/light_object.h"

#include "core/text.h"
#include "editor/model/map.h"
#include "editor/model/map_stream.h"
#include "editor/model/object_parsers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Sine table.

static const float* light_SineTable()
{
    static float table[16384];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 16384; ++i)
            table[i] = float(std::sin(2.0 * M_PI * i / 16384.0));
        built = true;
    }
    return table;
}

float ANGLE_Sin(uint32_t angle)
{
    return light_SineTable()[angle >> 18];
}

float ANGLE_Cos(uint32_t angle)
{
    return light_SineTable()[(angle + 0x40000000u) >> 18];
}

// ---------------------------------------------------------------------------
// Lights.

CLightObject::~CLightObject()
{
    // Faces keep pointers to the lights that reach them: take this one out.
    for (uint32_t slot : faces) {
        if (EditorFace* face = MAP_GetFace(slot)) {
            face->lights.erase(std::remove_if(face->lights.begin(), face->lights.end(),
                                              [this](const FaceLight& entry) { return entry.light == this; }),
                               face->lights.end());
        }
    }
}

void CLightObject::CalcBoundingBox()
{
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = MAPOBJECT_ToInt32((double(position[axis]) - lightRadius) * 65536.0);
        box[axis + 3] = MAPOBJECT_ToInt32((double(position[axis]) + lightRadius) * 65536.0);
    }
}

template <class T> static T* light_New(EditorObjectType* type)
{
    T* light = new T();
    OBJECT_SetType(light, type);
    light->InitFromType();
    return light;
}

CObject* CLightObject::Create(EditorObjectType* type) { return light_New<CLightObject>(type); }
CObject* CSpotLight::Create(EditorObjectType* type) { return light_New<CSpotLight>(type); }
CObject* CDynamicLight::Create(EditorObjectType* type) { return light_New<CDynamicLight>(type); }
CObject* CDynamicSpotLight::Create(EditorObjectType* type) { return light_New<CDynamicSpotLight>(type); }
CObject* CCoronaObject::Create(EditorObjectType* type) { return light_New<CCoronaObject>(type); }

void CLightObject::ReadLight(MapReader& stream)
{
    stream.F32(red);
    stream.F32(green);
    stream.F32(blue);
    stream.F32(intensity);
    stream.F32(lightRadius);
    stream.I32(fadeType);
}

void CLightObject::WriteLight(MapWriter& stream) const
{
    stream.F32(red);
    stream.F32(green);
    stream.F32(blue);
    stream.F32(intensity);
    stream.F32(lightRadius);
    stream.I32(fadeType);
}

void CLightObject::CopyLight(uint8_t*& cursor) const
{
    const float values[5] = {red, green, blue, intensity, lightRadius};
    memcpy(cursor, values, 20);
    memcpy(cursor + 20, &fadeType, 4);
    cursor += 24;
}

void CLightObject::PasteLight(const uint8_t*& cursor)
{
    float values[5];
    memcpy(values, cursor, 20);
    memcpy(&fadeType, cursor + 20, 4);
    red = values[0];
    green = values[1];
    blue = values[2];
    intensity = values[3];
    lightRadius = values[4];
    cursor += 24;
}

// A light script: a u32 length and its bytes, into a field of 260.
static void light_ReadScript(MapReader& stream, char (&script)[260])
{
    uint32_t length = 0;
    if (!stream.U32(length))
        return;
    if (length >= sizeof(script)) {
        stream.Fail("a light script of %u bytes does not fit its field of 260", length);
        return;
    }
    if (stream.Bytes(script, length))
        script[length] = 0;
}

static void light_WriteScript(MapWriter& stream, const char* script)
{
    const size_t length = strlen(script);
    stream.U32(uint32_t(length));
    stream.Bytes(script, length);
}

void CLightObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CLightObject* light = dynamic_cast<CLightObject*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!light)
        return;
    light->ReadCommon(body);
    light->ReadLight(body);
    MAPOBJECT_EndRecord(light, stream, body);
}

void CLightObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const CLightObject* light = static_cast<CLightObject*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    light->WriteCommon(stream);
    light->WriteLight(stream);
    MAPOBJECT_EndWrite(stream, start);
}

uint32_t CLightObject::GetCopySize(CObject*) { return MAPOBJECT_COPY_SIZE + 25; }

void CLightObject::CopyData(CObject* object, uint8_t*& cursor)
{
    CMapObject::CopyData(object, cursor);
    static_cast<CLightObject*>(object)->CopyLight(cursor);
}

void CLightObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CMapObject::PasteData(object, cursor);
    static_cast<CLightObject*>(object)->PasteLight(cursor);
}

void CLightObject::GatherLitFaces(bool staticOnly)
{
    faces.clear();
    if (staticOnly && IsDynamic())
        return;
    CalcBoundingBox();
    const int64_t reach = MAPOBJECT_ToInt32(double(lightRadius) * 65536.0);
    const int64_t point[3] = {MAPOBJECT_ToInt32(double(position[0]) * 65536.0),
                              MAPOBJECT_ToInt32(double(position[1]) * 65536.0),
                              MAPOBJECT_ToInt32(double(position[2]) * 65536.0)};
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        EditorFace* face = MAP_GetFace(slot);
        if (!face || (!staticOnly && face->hidden))
            continue;
        bool apart = false;
        for (int axis = 0; axis < 3; ++axis)
            apart = apart || face->fixedBox[axis] > box[axis + 3] || box[axis] > face->fixedBox[axis + 3];
        if (apart)
            continue;
        const int64_t distance = (int64_t(face->fixedNormal[0]) * point[0] + int64_t(face->fixedNormal[1]) * point[1] +
                                  int64_t(face->fixedNormal[2]) * point[2]) / 65536 + face->planeDistance;
        if (reach >= (distance < 0 ? -distance : distance)) {
            faces.push_back(uint32_t(slot));
            weight = 32.0f;
            MAP_AddFaceLight(uint32_t(slot), this);
        }
    }
}

// ---------------------------------------------------------------------------
// Spot lights.

void CSpotLight::SetYaw(uint32_t angle)
{
    yaw = angle;
    UpdateCone();
}

void CSpotLight::SetPitch(uint32_t angle)
{
    pitch = angle;
    UpdateCone();
}

void CSpotLight::UpdateCone()
{
    const float sinYaw = ANGLE_Sin(yaw), cosYaw = ANGLE_Cos(yaw);
    direction[0] = ANGLE_Cos(pitch) * sinYaw;
    direction[1] = ANGLE_Sin(pitch);
    direction[2] = ANGLE_Cos(pitch) * cosYaw;
    const float angles[2] = {inner, outer};
    for (int i = 0; i < 2; ++i) {
        const uint32_t cone = pitch - uint32_t(MAPOBJECT_ToInt32(double(angles[i]) * ANGLE_UNITS_PER_DEGREE));
        coneOffset[i] = -(ANGLE_Cos(cone) * sinYaw * direction[0] + ANGLE_Sin(cone) * direction[1] +
                          ANGLE_Cos(cone) * cosYaw * direction[2]);
    }
}

void CSpotLight::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CSpotLight* light = dynamic_cast<CSpotLight*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!light)
        return;
    light->ReadCommon(body);
    light->ReadLight(body);
    body.F32(light->inner);
    body.F32(light->outer);
    MAPOBJECT_EndRecord(light, stream, body);
    light->UpdateCone();
}

void CSpotLight::WriteMapData(CObject* object, MapWriter& stream)
{
    const CSpotLight* light = static_cast<CSpotLight*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    light->WriteCommon(stream);
    light->WriteLight(stream);
    stream.F32(light->inner);
    stream.F32(light->outer);
    MAPOBJECT_EndWrite(stream, start);
}

uint32_t CSpotLight::GetCopySize(CObject*) { return MAPOBJECT_COPY_SIZE + 34; }

void CSpotLight::CopyData(CObject* object, uint8_t*& cursor)
{
    CLightObject::CopyData(object, cursor);
    const CSpotLight* light = static_cast<CSpotLight*>(object);
    memcpy(cursor, &light->inner, 4);
    memcpy(cursor + 4, &light->outer, 4);
    cursor += 8;
}

void CSpotLight::PasteData(CObject* object, const uint8_t*& cursor)
{
    CLightObject::PasteData(object, cursor);
    CSpotLight* light = static_cast<CSpotLight*>(object);
    memcpy(&light->inner, cursor, 4);
    memcpy(&light->outer, cursor + 4, 4);
    cursor += 8;
}

// ---------------------------------------------------------------------------
// Dynamic lights.

void CDynamicLight::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CDynamicLight* light = dynamic_cast<CDynamicLight*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!light)
        return;
    light->ReadCommon(body);
    light->ReadLight(body);
    light_ReadScript(body, light->script);
    MAPOBJECT_EndRecord(light, stream, body);
}

void CDynamicLight::WriteMapData(CObject* object, MapWriter& stream)
{
    const CDynamicLight* light = static_cast<CDynamicLight*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    light->WriteCommon(stream);
    light->WriteLight(stream);
    light_WriteScript(stream, light->script);
    MAPOBJECT_EndWrite(stream, start);
}

uint32_t CDynamicLight::GetCopySize(CObject*) { return MAPOBJECT_COPY_SIZE + 286; }

void CDynamicLight::CopyData(CObject* object, uint8_t*& cursor)
{
    CLightObject::CopyData(object, cursor);
    memcpy(cursor, static_cast<CDynamicLight*>(object)->script, 260);
    cursor += 260;
}

void CDynamicLight::PasteData(CObject* object, const uint8_t*& cursor)
{
    CLightObject::PasteData(object, cursor);
    CDynamicLight* light = static_cast<CDynamicLight*>(object);
    memcpy(light->script, cursor, 260);
    light->script[259] = 0;
    cursor += 260;
}

void CDynamicSpotLight::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CDynamicSpotLight* light = dynamic_cast<CDynamicSpotLight*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!light)
        return;
    light->ReadCommon(body);
    light->ReadLight(body);
    body.F32(light->inner);
    body.F32(light->outer);
    light_ReadScript(body, light->script);
    // Like the spot light, so that the cone matches the stored angles.
    MAPOBJECT_EndRecord(light, stream, body);
    light->UpdateCone();
}

void CDynamicSpotLight::WriteMapData(CObject* object, MapWriter& stream)
{
    const CDynamicSpotLight* light = static_cast<CDynamicSpotLight*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    light->WriteCommon(stream);
    light->WriteLight(stream);
    stream.F32(light->inner);
    stream.F32(light->outer);
    light_WriteScript(stream, light->script);
    MAPOBJECT_EndWrite(stream, start);
}

uint32_t CDynamicSpotLight::GetCopySize(CObject*) { return MAPOBJECT_COPY_SIZE + 295; }

void CDynamicSpotLight::CopyData(CObject* object, uint8_t*& cursor)
{
    CSpotLight::CopyData(object, cursor);
    memcpy(cursor, static_cast<CDynamicSpotLight*>(object)->script, 260);
    cursor += 260;
}

void CDynamicSpotLight::PasteData(CObject* object, const uint8_t*& cursor)
{
    CSpotLight::PasteData(object, cursor);
    CDynamicSpotLight* light = static_cast<CDynamicSpotLight*>(object);
    memcpy(light->script, cursor, 260);
    light->script[259] = 0;
    cursor += 260;
}

// ---------------------------------------------------------------------------
// Coronas.

bool CCoronaObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    if (TEXT_EqualNoCase(key, "texture") || TEXT_EqualNoCase(key, "size"))
        return true;
    return topLevel && OBJECTTYPE_ParseAncestors(type, key, value);
}

void CCoronaObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CCoronaObject* corona = dynamic_cast<CCoronaObject*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!corona)
        return;
    corona->ReadCommon(body);
    body.U32(corona->color);
    MAPOBJECT_EndRecord(corona, stream, body);
}

void CCoronaObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const CCoronaObject* corona = static_cast<CCoronaObject*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    corona->WriteCommon(stream);
    stream.U32(corona->color);
    MAPOBJECT_EndWrite(stream, start);
}

uint32_t CCoronaObject::GetCopySize(CObject*) { return MAPOBJECT_COPY_SIZE + 5; }

void CCoronaObject::CopyData(CObject* object, uint8_t*& cursor)
{
    CMapObject::CopyData(object, cursor);
    memcpy(cursor, &static_cast<CCoronaObject*>(object)->color, 4);
    cursor += 4;
}

void CCoronaObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CMapObject::PasteData(object, cursor);
    memcpy(&static_cast<CCoronaObject*>(object)->color, cursor, 4);
    cursor += 4;
}

// ---------------------------------------------------------------------------
// Registration and relighting.

template <class T> static void light_Install(EditorObjectType& type)
{
    type.ReadMapData = T::ReadMapData;
    type.WriteMapData = T::WriteMapData;
    type.GetCopySize = T::GetCopySize;
    type.CopyData = T::CopyData;
    type.PasteData = T::PasteData;
}

void CLightObject::InstallCallbacks(EditorObjectType& light, EditorObjectType& spot, EditorObjectType& dynamic,
                                    EditorObjectType& dynamicSpot, EditorObjectType& corona)
{
    light_Install<CLightObject>(light);
    light_Install<CSpotLight>(spot);
    light_Install<CDynamicLight>(dynamic);
    light_Install<CDynamicSpotLight>(dynamicSpot);
    light_Install<CCoronaObject>(corona);
}

void MAP_AddFaceLight(uint32_t slot, CLightObject* light)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    face->lights.push_back({light, light->weight});
    const size_t sorted = std::min<size_t>(face->lights.size(), 64);
    // The order among weights closer than 1.0 is not defined; a strict order
    // by weight is one such order and keeps the sort well-formed.
    std::stable_sort(face->lights.begin(), face->lights.begin() + ptrdiff_t(sorted),
                     [](const FaceLight& a, const FaceLight& b) { return a.weight > b.weight; });
}

void MAP_RelightFaces(bool staticOnly)
{
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot))
            face->lights.clear();
    CObjectIterator iterator("LightObject");
    while (CObject* object = iterator.Next())
        if (CLightObject* light = dynamic_cast<CLightObject*>(object))
            light->GatherLitFaces(staticOnly);
}

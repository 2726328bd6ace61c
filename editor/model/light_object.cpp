/*
 * Lights, spot lights, dynamic-light scripts and coronas, each of which writes its tail fields in
 * one fixed order to the map record and to the copy block, and the link between lights and the
 * faces they reach. Relighting clears every face's light list. Then each light that the object
 * iterator yields gathers the faces whose fixed-point box overlaps its own and whose plane lies
 * within its radius, and appends itself to those faces through MAP_AddFaceLight. The destructor
 * undoes that link. Spot lights recompute their direction and cone offsets on every yaw or pitch
 * change.
 */
#include "editor/model/light_object.h"

#include "core/angle.h"
#include "core/text.h"
#include "editor/model/map.h"
#include "mapfile/map_stream.h"
#include "editor/model/object_parsers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Lights.

CLightObject::~CLightObject()
{
    // Faces keep pointers to the lights that reach them: take this one out.
    for (uint32_t slot : faces) {
        // Slots that no longer yield a face are skipped.
        if (EditorFace* face = MAP_GetFace(slot)) {
            // Erase-remove drops every entry that points at this light, duplicates included, so no
            // face keeps a dangling pointer.
            face->lights.erase(std::remove_if(face->lights.begin(), face->lights.end(),
                                              [this](const FaceLight& entry) { return entry.light == this; }),
                               face->lights.end());
        }
    }
}

void CLightObject::CalcBoundingBox()
{
    for (int axis = 0; axis < 3; ++axis) {
        // The box is in 16.16 fixed point: position 10.0 with radius 2.5 gives 7.5 * 65536 =
        // 491520 and 12.5 * 65536 = 819200.
        box[axis] = MAPOBJECT_ToInt32((double(position[axis]) - lightRadius) * 65536.0);
        box[axis + 3] = MAPOBJECT_ToInt32((double(position[axis]) + lightRadius) * 65536.0);
    }
}

// One template serves both reader and writer, so the field order of a read always matches that of
// a write.
template <class Stream, class Light> static void light_Fields(Stream& stream, Light* light)
{
    stream.Value(light->red);
    stream.Value(light->green);
    stream.Value(light->blue);
    stream.Value(light->intensity);
    stream.Value(light->lightRadius);
    stream.Value(light->fadeType);
}

void CLightObject::ReadTail(MapReader& stream)
{
    light_Fields(stream, this);
}

void CLightObject::WriteTail(MapWriter& stream) const
{
    light_Fields(stream, this);
}

void CLightObject::CopyTail(uint8_t*& cursor) const
{
    // Same field order as the record, so PasteTail must read it back in exactly this order.
    for (const float* value : {&red, &green, &blue, &intensity, &lightRadius})
        MAPOBJECT_Put(cursor, value, 4);
    MAPOBJECT_Put(cursor, &fadeType, 4);
}

void CLightObject::PasteTail(const uint8_t*& cursor)
{
    for (float* value : {&red, &green, &blue, &intensity, &lightRadius})
        MAPOBJECT_Get(cursor, value, 4);
    MAPOBJECT_Get(cursor, &fadeType, 4);
}

void CLightObject::GatherLitFaces(bool staticOnly)
{
    // Cleared first, so a light that returns early as dynamic ends up with no faces.
    faces.clear();
    if (staticOnly && IsDynamic())
        return;
    // Refreshes box so that the overlap test uses the current position and radius.
    CalcBoundingBox();
    // The reach and the point are in the same 16.16 scale as the face boxes and plane distances.
    const int64_t reach = MAPOBJECT_ToInt32(double(lightRadius) * 65536.0);
    const int64_t point[3] = {MAPOBJECT_ToInt32(double(position[0]) * 65536.0),
                              MAPOBJECT_ToInt32(double(position[1]) * 65536.0),
                              MAPOBJECT_ToInt32(double(position[2]) * 65536.0)};
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        EditorFace* face = MAP_GetFace(slot);
        // Hidden faces are skipped only in the editor pass; the static pass lights them too.
        if (!face || (!staticOnly && face->hidden))
            continue;
        bool apart = false;
        // The boxes are apart when any axis's intervals fail to overlap; boxes that only touch
        // still count as overlapping.
        for (int axis = 0; axis < 3; ++axis)
            apart = apart || face->fixedBox[axis] > box[axis + 3] || box[axis] > face->fixedBox[axis + 3];
        if (apart)
            continue;
        // The normal times the point is a product of two 16.16 values; dividing by 65536 brings it
        // back to 16.16 before adding the plane distance.
        const int64_t distance = (int64_t(face->fixedNormal[0]) * point[0] + int64_t(face->fixedNormal[1]) * point[1] +
                                  int64_t(face->fixedNormal[2]) * point[2]) / 65536 + face->planeDistance;
        // The absolute value lets a light reach faces from either side of their plane: with reach
        // 131072, a distance of -65536 is lit.
        if (reach >= (distance < 0 ? -distance : distance)) {
            faces.push_back(uint32_t(slot));
            // Set before MAP_AddFaceLight, which copies the weight into the face's entry.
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
    // The direction and the cone offsets derive from yaw and pitch, so each setter recomputes
    // them.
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
        // The cone angle in degrees becomes angle units subtracted from the pitch; unsigned
        // arithmetic wraps around the circle.
        const uint32_t cone = pitch - uint32_t(MAPOBJECT_ToInt32(double(angles[i]) * ANGLE_UNITS_PER_DEGREE));
        // Minus the dot product of the direction with the vector at the cone edge's pitch on the
        // same yaw.
        coneOffset[i] = -(ANGLE_Cos(cone) * sinYaw * direction[0] + ANGLE_Sin(cone) * direction[1] +
                          ANGLE_Cos(cone) * cosYaw * direction[2]);
    }
}

void CSpotLight::ReadTail(MapReader& stream)
{
    // Base fields first, then the inner and outer angles, in the same order as WriteTail, CopyTail
    // and PasteTail.
    CLightObject::ReadTail(stream);
    stream.F32(inner);
    stream.F32(outer);
}

void CSpotLight::WriteTail(MapWriter& stream) const
{
    CLightObject::WriteTail(stream);
    stream.F32(inner);
    stream.F32(outer);
}

void CSpotLight::CopyTail(uint8_t*& cursor) const
{
    CLightObject::CopyTail(cursor);
    MAPOBJECT_Put(cursor, &inner, 4);
    MAPOBJECT_Put(cursor, &outer, 4);
}

void CSpotLight::PasteTail(const uint8_t*& cursor)
{
    CLightObject::PasteTail(cursor);
    MAPOBJECT_Get(cursor, &inner, 4);
    MAPOBJECT_Get(cursor, &outer, 4);
}

// ---------------------------------------------------------------------------
// Dynamic lights.

void LightScript::Read(MapReader& stream)
{
    uint32_t length = 0;
    if (!stream.U32(length))
        return;
    // There must be room for the terminator: 259 bytes fit, 260 fail.
    if (length >= sizeof(text)) {
        stream.Fail("a light script of %u bytes does not fit its field of 260", length);
        return;
    }
    // The terminator is written only when the bytes were read.
    if (stream.Bytes(text, length))
        text[length] = 0;
}

void LightScript::Set(const char* script)
{
    // A null script is stored as empty.
    TEXT_Copy(text, script ? script : "");
}

void LightScript::Write(MapWriter& stream) const
{
    // The record holds only the characters, not the terminator.
    const size_t length = strlen(text);
    stream.U32(uint32_t(length));
    stream.Bytes(text, length);
}

void LightScript::Copy(uint8_t*& cursor) const
{
    // The whole field is copied, bytes past the terminator included.
    MAPOBJECT_Put(cursor, text, sizeof(text));
}

void LightScript::Paste(const uint8_t*& cursor)
{
    MAPOBJECT_Get(cursor, text, sizeof(text));
    // Pasted bytes may lack a terminator, so one is forced.
    TEXT_TerminateField(text);
}

// ---------------------------------------------------------------------------
// Coronas.

bool CCoronaObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // These keys are accepted and ignored.
    if (TEXT_EqualNoCase(key, "texture") || TEXT_EqualNoCase(key, "size"))
        return true;
    // Other keys go to the ancestors only at top level; nested entries are refused.
    return topLevel && OBJECTTYPE_ParseAncestors(type, key, value);
}

void CCoronaObject::ReadTail(MapReader& stream)
{
    stream.U32(color);
}

void CCoronaObject::WriteTail(MapWriter& stream) const
{
    stream.U32(color);
}

void CCoronaObject::CopyTail(uint8_t*& cursor) const
{
    MAPOBJECT_Put(cursor, &color, 4);
}

void CCoronaObject::PasteTail(const uint8_t*& cursor)
{
    MAPOBJECT_Get(cursor, &color, 4);
}

// ---------------------------------------------------------------------------
// Relighting.

void MAP_AddFaceLight(uint32_t slot, CLightObject* light)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    face->lights.push_back({light, light->weight});
    // Only the first 64 entries are sorted; later ones stay in the order they were appended.
    const size_t sorted = std::min<size_t>(face->lights.size(), 64);
    // The order among weights closer than 1.0 is not defined; a strict order
    // by weight is one such order and keeps the sort well-formed.
    std::stable_sort(face->lights.begin(), face->lights.begin() + ptrdiff_t(sorted),
                     [](const FaceLight& a, const FaceLight& b) { return a.weight > b.weight; });
}

void MAP_RelightFaces(bool staticOnly)
{
    // Lists are cleared first because GatherLitFaces only appends, and appending again would
    // duplicate entries.
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (EditorFace* face = MAP_GetFace(slot))
            face->lights.clear();
    CObjectIterator iterator("LightObject");
    // The cast skips any object that the iterator yields but that is not a CLightObject.
    while (CObject* object = iterator.Next())
        if (CLightObject* light = dynamic_cast<CLightObject*>(object))
            light->GatherLitFaces(staticOnly);
}

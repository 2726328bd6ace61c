// The saved-game record of a mesh map object: the map object's record, then
// the animation, the drawing values and the boxes. A record that does not
// read (a text longer than its field, fewer bytes than the fields need)
// refuses the saved game.
#include "game/play/mesh_map_object.h"

#include "game/play/saved_record.h"

// The name Load hands to its record reader, together with the object and the words "a map object".
static const char* const meshmapobject_LOAD = "CMeshMapObject::Load";

// Maximum first, as the record holds a box.
static void meshmapobject_WriteBox(CMemoryFile& stream, const Box& box)
{
    // Each coordinate goes out as the 32-bit unsigned pattern of its signed value, six words per
    // box, maximum before minimum. meshmapobject_ReadBox must take the same six words back in the
    // same order.
    for (const int32_t value : {box.maxX, box.maxY, box.maxZ, box.minX, box.minY, box.minZ})
        STREAM_WriteU32(stream, uint32_t(value));
}

static void meshmapobject_ReadBox(CSavedRecord& read, Box& box)
{
    // This mirrors meshmapobject_WriteBox field for field. Any change to the order in either one
    // shifts every later field of the record.
    for (int32_t* value : {&box.maxX, &box.maxY, &box.maxZ, &box.minX, &box.minY, &box.minZ})
        *value = read.I32();
}

void CMeshMapObject::Save(CMemoryFile& stream)
{
    // The base map object's record comes first. Load therefore calls CMapObject::Load before its
    // own reader takes any field.
    CMapObject::Save(stream);
    STREAM_WriteU32(stream, uint32_t(animationState));
    SAVEDRECORD_WriteF64(stream, animationTime);
    for (const float value : {animationSpeed, blendFraction, outlineThickness, scale[0], scale[1], scale[2]})
        STREAM_WriteF32(stream, value);
    meshmapobject_WriteBox(stream, shadowBox);
    meshmapobject_WriteBox(stream, renderingBox);
    // The five texts go out in this order, and Load reads them back in the same sequence.
    for (const char* text : {primaryAnimation, customShaderTechnique, lookDeltaAnimation, meshFile, secondaryAnimation})
        SAVEDRECORD_WriteText(stream, text);
    // Only element 0 of turnElapsed and of turnDuration goes into the record. Load restores just
    // those elements.
    for (const int32_t value : {turnElapsed[0], blendElapsed, turnDuration[0], blendDuration})
        STREAM_WriteU32(stream, uint32_t(value));
    for (const float value : meshScale)
        STREAM_WriteF32(stream, value);
}

void CMeshMapObject::Load(CMemoryFile& stream)
{
    CMapObject::Load(stream);
    // The reader is built only after the base record has been read, so it starts where that record
    // ended.
    CSavedRecord read(stream, *this, meshmapobject_LOAD, "a map object");
    animationState = read.I32();
    animationTime = read.F64();
    for (float* value : {&animationSpeed, &blendFraction, &outlineThickness, &scale[0], &scale[1], &scale[2]})
        *value = read.F32();
    meshmapobject_ReadBox(read, shadowBox);
    meshmapobject_ReadBox(read, renderingBox);
    read.Text(primaryAnimation);
    read.Text(customShaderTechnique);
    read.Text(lookDeltaAnimation);
    read.Text(meshFile);
    read.Text(secondaryAnimation);
    for (int32_t* value : {&turnElapsed[0], &blendElapsed, &turnDuration[0], &blendDuration})
        *value = read.I32();
    for (float& value : meshScale)
        value = read.F32();
    // The flag is raised after every field is read, so the object counts as changed by the load.
    transformDirty = 1;
}

void MESHMAPOBJECT_Save(CObject* object, CMemoryFile& stream)
{
    // An object that is not a mesh map object falls back to the plain map object record. Save and
    // Load take the same branch for the same object, so the record stays readable.
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->Save(stream);
    else
        MAPOBJECT_Save(object, stream);
}

void MESHMAPOBJECT_Load(CObject* object, CMemoryFile& stream)
{
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->Load(stream);
    else
        MAPOBJECT_Load(object, stream);
}

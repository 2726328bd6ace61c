// The map's changeable state in a saved game: face and group state, zones,
// sections, the next map's storyboard, play time, music, skill and cheats;
// then, in a block of its own behind a mark, what else of the map's look
// play changes: each group's volumetric fog and the world's time scale. A
// quicksave written before the block existed ends the state at the cheats,
// and is read as it was.
//
// The reader trusts nothing it reads: a field the stream no longer holds
// leaves its value alone, counts are bounded by the bytes left, strings are
// cut to their fields, the skill is clamped, and an object index must name
// an object of the kind its list holds or it is skipped.
#include "game/world/map_internal.h"

#include "core/cvars.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------
// Writing.

// The object list's indices while the state is written: faces and groups
// name thousands of objects, and a search of the list for each would make
// a quicksave's cost grow with the square of the objects.
static std::unordered_map<const CObject*, int32_t> map_saveIndices;

static void map_WriteObject(CMemoryFile& stream, const CObject* object)
{
    const auto found = map_saveIndices.find(object);
    STREAM_WriteU32(stream, uint32_t(found == map_saveIndices.end() ? -1 : found->second));
}

static void map_WriteObjects(CMemoryFile& stream, const std::vector<CObject*>& objects)
{
    STREAM_WriteU32(stream, uint32_t(objects.size()));
    for (const CObject* object : objects)
        map_WriteObject(stream, object);
}

static void map_WriteBox(CMemoryFile& stream, const Box& box)
{
    for (int32_t value : {box.maxX, box.maxY, box.maxZ, box.minX, box.minY, box.minZ})
        STREAM_WriteU32(stream, uint32_t(value));
}

static void map_WriteText(CMemoryFile& stream, const char* text)
{
    const uint32_t length = text ? uint32_t(strlen(text)) : 0;
    STREAM_WriteU32(stream, length);
    if (length)
        stream.Write(text, int32_t(length));
}

// The mark before the block of the map's look ("QMLK"), and its fields:
// per group a flag, a colour and two distances.
constexpr uint32_t MAP_LOOK_MARK = 0x4B4C4D51;
constexpr uint32_t MAP_LOOK_GROUP_BYTES = 1 + 4 + 4 + 4;

static CBoolCVar* const map_cheats[] = {&cht_invulnerable, &cht_ghost,     &cht_fly,      &cht_infiniteammo,
                                        &cht_allowfinisher, &cht_notarget, &cht_instagib, &cht_freeze};

void MAP_SaveMapState(CMemoryFile& stream)
{
    // The first entry of an object wins, as a search of the list finds it.
    map_saveIndices.clear();
    map_saveIndices.reserve(size_t(OBJECT_GetNumObjects()));
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        map_saveIndices.emplace(OBJECT_GetObject(i), i);
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const MapFace* face = MAP_GetFace(i);
        STREAM_WriteU32(stream, face->faceActionState);
        map_WriteObject(stream, face->faceActionObject);
        map_WriteObjects(stream, face->lights);
        STREAM_WriteU32(stream, face->shaderEffects);
        if (face->shaderEffects & 16) {
            STREAM_WriteU32(stream, face->effectValues[0]);
            STREAM_WriteU32(stream, face->effectValues[1]);
        }
        map_WriteObjects(stream, face->decals);
    }
    for (uint32_t g = 0; g < MAP_GetNumFaceTagGroups(); ++g) {
        const FaceTagGroup* group = MAP_GetFaceTagGroup(g);
        for (float value : group->transform)
            STREAM_WriteF32(stream, value);
        map_WriteBox(stream, group->bounds);
        STREAM_WriteU8(stream, group->gradientFog);
        if (group->gradientFog) {
            STREAM_WriteU32(stream, group->gradientFogColour);
            for (int k = 2; k >= 0; --k)
                STREAM_WriteU32(stream, group->gradientFogRange[k]);
        }
        map_WriteObjects(stream, group->lights);
        STREAM_WriteU32(stream, uint32_t(group->values.size()));
        for (uint32_t value : group->values)
            STREAM_WriteU32(stream, value);
        for (uint32_t faceIndex : group->faceIndices) {
            const MapFace* face = MAP_GetFace(faceIndex);
            map_WriteBox(stream, face->bounds);
            STREAM_WriteU8(stream, face->alpha);
            STREAM_WriteU32(stream, face->flags);
            for (uint32_t vertexIndex : face->vertexIndices) {
                const MapVertex* vertex = MAP_GetVertex(vertexIndex);
                STREAM_WriteU32(stream, uint32_t(vertex->x));
                STREAM_WriteU32(stream, uint32_t(vertex->y));
                STREAM_WriteU32(stream, uint32_t(vertex->z));
            }
        }
    }
    for (uint32_t z = 0; z < MAP_GetNumZones(); ++z) {
        const MapZone* zone = MAP_GetZone(z);
        STREAM_WriteU8(stream, zone->found);
        STREAM_WriteU32(stream, zone->type);
    }
    STREAM_WriteU32(stream, MAP_GetNumSections());
    for (uint32_t s = 0; s < MAP_GetNumSections(); ++s) {
        uint8_t complete = 0, checkpoint = 0;
        map_GetSection(s, complete, checkpoint);
        STREAM_WriteU8(stream, complete);
        STREAM_WriteU8(stream, checkpoint);
    }
    map_WriteText(stream, MAP_GetNextMapStoryboard());
    STREAM_WriteU32(stream, MAP_GetMapTime());
    map_WriteText(stream, SOUND_GetMusicName());
    STREAM_WriteU8(stream, SOUND_GetMusicFlag());
    STREAM_WriteU32(stream, uint32_t(gm_skill.GetValue()));
    for (const CBoolCVar* cheat : map_cheats)
        STREAM_WriteU8(stream, cheat->GetValue() ? 1 : 0);
    map_saveIndices.clear();

    CMemoryFile look;
    STREAM_WriteU32(look, MAP_GetNumFaceTagGroups());
    for (uint32_t g = 0; g < MAP_GetNumFaceTagGroups(); ++g) {
        const FaceTagGroup* group = MAP_GetFaceTagGroup(g);
        STREAM_WriteU8(look, group->volumetricFog);
        STREAM_WriteU32(look, group->volumetricFogColour);
        STREAM_WriteU32(look, uint32_t(group->volumetricFogRange[0]));
        STREAM_WriteU32(look, uint32_t(group->volumetricFogRange[1]));
    }
    STREAM_WriteF32(look, MAP_GetTimeScale());
    STREAM_WriteU32(stream, MAP_LOOK_MARK);
    STREAM_WriteU32(stream, uint32_t(look.GetSize()));
    stream.Write(look.GetData(), look.GetSize());
    look.Close();
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

// Reads fields only while the stream still holds them, and, inside a
// block, only up to the block's end.
struct StateReader {
    CMemoryFile& stream;
    int32_t end = -1; // the block's end; -1 outside a block

    uint32_t Left() const
    {
        const uint32_t left = STREAM_BytesLeft(stream);
        if (end < 0)
            return left;
        const int32_t inBlock = end - stream.GetPosition();
        return inBlock <= 0 ? 0 : std::min(left, uint32_t(inBlock));
    }
    bool Has(uint32_t bytes) const { return Left() >= bytes; }
    template <class T> bool U32(T& value)
    {
        if (!Has(4))
            return false;
        value = T(STREAM_ReadU32(stream));
        return true;
    }
    bool U8(uint8_t& value)
    {
        if (!Has(1))
            return false;
        value = STREAM_ReadU8(stream);
        return true;
    }
    bool F32(float& value)
    {
        if (!Has(4))
            return false;
        value = STREAM_ReadF32(stream);
        return true;
    }
    // A count of elements of the given size: at most what the stream holds.
    uint32_t Count(uint32_t elementSize)
    {
        uint32_t count = 0;
        U32(count);
        const uint32_t most = Left() / elementSize;
        return count < most ? count : most;
    }
    // A u32 length and the bytes, cut to the field; false when the stream
    // holds no length.
    template <size_t N> bool Text(char (&field)[N])
    {
        uint32_t length;
        if (!U32(length))
            return false;
        const uint32_t left = Left();
        if (length > left)
            length = left;
        STREAM_ReadText(stream, length, field, N);
        return true;
    }
};

} // namespace

// The object an index names when it is of the kind; null otherwise.
static CObject* map_ObjectOfKind(int32_t index, const ObjectType* kind)
{
    CObject* object = OBJECT_GetObject(index);
    return object && kind && object->IsKindOf(kind) ? object : nullptr;
}

// A list of object indices; those naming an object of the kind are
// appended.
static void map_ReadObjects(StateReader& in, std::vector<CObject*>& list, const ObjectType* kind)
{
    const uint32_t count = in.Count(4);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t index = -1;
        in.U32(index);
        if (CObject* object = map_ObjectOfKind(index, kind))
            list.push_back(object);
    }
}

static void map_ReadBox(StateReader& in, Box& box)
{
    for (int32_t* value : {&box.maxX, &box.maxY, &box.maxZ, &box.minX, &box.minY, &box.minZ})
        in.U32(*value);
}

// The block of the map's look, when the stream holds its mark next; the
// stream is left at the block's end, or where it was without one. Groups
// past the map's are skipped, a time scale outside 0 to 1 is not taken.
static void map_ReadLook(StateReader& in)
{
    CMemoryFile& stream = in.stream;
    const int32_t at = stream.GetPosition();
    uint32_t mark = 0, length = 0;
    if (!in.U32(mark) || mark != MAP_LOOK_MARK || !in.U32(length)) {
        stream.Seek(at, 0);
        return;
    }
    StateReader block{stream, stream.GetPosition() + int32_t(std::min(length, STREAM_BytesLeft(stream)))};
    const uint32_t groups = block.Count(MAP_LOOK_GROUP_BYTES);
    for (uint32_t g = 0; g < groups; ++g) {
        uint8_t fog = 0;
        uint32_t colour = 0;
        int32_t range[2] = {};
        block.U8(fog);
        block.U32(colour);
        block.U32(range[0]);
        block.U32(range[1]);
        if (FaceTagGroup* group = MAP_GetFaceTagGroup(g)) {
            group->volumetricFog = fog ? 1 : 0;
            group->volumetricFogColour = colour;
            group->volumetricFogRange[0] = range[0];
            group->volumetricFogRange[1] = range[1];
        }
    }
    float scale;
    if (block.F32(scale) && scale >= 0.0f && scale <= 1.0f)
        MAP_SetTimeScale(scale);
    stream.Seek(block.end, 0);
}

void MAP_LoadMapState(CMemoryFile& stream)
{
    StateReader in{stream};
    const ObjectType* faceActionKind = OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT);
    const ObjectType* lightKind = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    const ObjectType* decalKind = OBJECTTYPE_FindType("DecalObject");

    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MapFace* face = MAP_GetFace(i);
        in.U32(face->faceActionState);
        int32_t index = -1;
        if (in.U32(index))
            face->faceActionObject = map_ObjectOfKind(index, faceActionKind);
        map_ReadObjects(in, face->lights, lightKind);
        in.U32(face->shaderEffects);
        if (face->shaderEffects & 16) {
            in.U32(face->effectValues[0]);
            in.U32(face->effectValues[1]);
        }
        map_ReadObjects(in, face->decals, decalKind);
        while (face->decals.size() > MAP_MAX_FACE_DECALS)
            face->decals.erase(face->decals.begin());
    }
    for (uint32_t g = 0; g < MAP_GetNumFaceTagGroups(); ++g) {
        FaceTagGroup* group = MAP_GetFaceTagGroup(g);
        for (float& value : group->transform)
            in.F32(value);
        map_ReadBox(in, group->bounds);
        in.U8(group->gradientFog);
        if (group->gradientFog) {
            in.U32(group->gradientFogColour);
            for (int k = 2; k >= 0; --k)
                in.U32(group->gradientFogRange[k]);
        }
        map_ReadObjects(in, group->lights, lightKind);
        const uint32_t values = in.Count(4);
        for (uint32_t k = 0; k < values; ++k) {
            uint32_t value = 0;
            in.U32(value);
            group->values.push_back(value);
        }
        for (uint32_t faceIndex : group->faceIndices) {
            MapFace* face = MAP_GetFace(faceIndex);
            map_ReadBox(in, face->bounds);
            in.U8(face->alpha);
            in.U32(face->flags);
            for (uint32_t vertexIndex : face->vertexIndices) {
                MapVertex* vertex = MAP_GetVertex(vertexIndex);
                in.U32(vertex->x);
                in.U32(vertex->y);
                in.U32(vertex->z);
            }
        }
        for (uint32_t faceIndex : group->faceIndices) {
            MapFace* face = MAP_GetFace(faceIndex);
            const MapVertex* first = MAP_GetVertex(face->vertexIndices[0]);
            PLANE_SetPoint(face->plane, FixedVector{first->x, first->y, first->z});
            MAP_BuildFaceEdgePlanes(faceIndex);
        }
        OCTREE_RemoveFaceTagGroup(g);
        OCTREE_InsertFaceTagGroup(OCTREE_GetOctree(OCTREE_COLLISION), g);
    }
    for (uint32_t z = 0; z < MAP_GetNumZones(); ++z) {
        MapZone* zone = MAP_GetZone(z);
        in.U8(zone->found);
        in.U32(zone->type);
    }
    const uint32_t sections = in.Count(2);
    for (uint32_t s = 0; s < sections; ++s) {
        uint8_t complete = 0, checkpoint = 0;
        in.U8(complete);
        in.U8(checkpoint);
        map_AppendSection(complete, checkpoint);
    }
    char storyboard[MAP_NAME_SIZE] = "";
    if (in.Text(storyboard))
        MAP_SetNextMapStoryboard(storyboard);
    uint32_t time = MAP_GetMapTime();
    if (in.U32(time))
        MAP_SetMapTime(time);
    char music[MAP_PATH_SIZE] = "";
    uint8_t loop = MAP_GetMapMusicLoop();
    if (in.Text(music)) {
        in.U8(loop);
        map_SetMapMusic(music, loop);
    }
    // A skill the skill table does not have becomes the nearest it has.
    int32_t skill;
    if (in.U32(skill)) {
        const int32_t skills = SKILL_GetNumSkills();
        if (skill < 0)
            skill = 0;
        else if (skills > 0 && skill >= skills)
            skill = skills - 1;
        gm_skill.SetValue(skill);
    }
    for (CBoolCVar* cheat : map_cheats) {
        uint8_t value;
        if (in.U8(value))
            cheat->SetValue(value != 0);
    }
    map_ReadLook(in);
    for (uint32_t g = 0; g < MAP_GetNumFaceTagGroups(); ++g)
        map_ApplyGroupFog(*MAP_GetFaceTagGroup(g));
}

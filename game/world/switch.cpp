/*
 * Keeps two lists that every function here shares: the switch definitions read from the
 * "switchdef" folder, and the indices of map faces showing their on texture. Parsing builds each
 * record in switch_record through the definition reader's callbacks and appends a copy. At map
 * load the pairs' textures are loaded first and resolved into pointers later. During play, faces
 * join the list when switched, are restored on the tick once their face action ends, and the list
 * travels through quicksaves.
 */
#include "game/world/switch.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/definition_file.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/world/face_action.h"
#include "game/world/map.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstddef>
#include <vector>

static std::vector<SwitchDefinition> switch_switches;
static std::vector<uint32_t> switch_switchedFaces;
// The record being read: reset at a record's start, filled by switch_Property, copied into
// switch_switches at its end, so the stored definitions do not share this buffer.
static SwitchDefinition switch_record;

static const char* const switch_FUNCTION = "switch_ParseSwitch";

static void switch_Property(const char* key, const char* fileName)
{
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in switch definition for property \"%s\" in file \"%s\"!\n",
                              switch_FUNCTION, key, fileName))
        return;
    // Keys match ignoring case; any key other than on or off is a fatal error, so a definition may
    // set only these two.
    if (TEXT_EqualNoCase(key, "on"))
        TEXT_Copy(switch_record.onTexture, value);
    else if (TEXT_EqualNoCase(key, "off"))
        TEXT_Copy(switch_record.offTexture, value);
    else
        ERROR_FatalError("%s: Unknown property \"%s\" in switch definition in file \"%s\"!\n", switch_FUNCTION, key,
                         fileName);
}

void switch_ParseSwitch(const char* fileName)
{
    // Static, so the reader and its callbacks are built once and reused for every file of the
    // folder; "clearswitches" empties the list read so far.
    static const DefinitionRecordReader reader = {
        "clearswitches",
        [] { switch_switches.clear(); },
        [] { switch_record = SwitchDefinition{}; },
        switch_Property,
        [] { switch_switches.push_back(switch_record); },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SWITCH_Construct()
{
    DEFINITION_ReadFolder("switchdef", switch_ParseSwitch);
}

void SWITCH_Destruct()
{
    switch_switches.clear();
    switch_switchedFaces.clear();
}

SwitchDefinition* SWITCH_FindSwitch(const char* textureName)
{
    for (SwitchDefinition& definition : switch_switches)
        if (TEXT_EqualNoCase(definition.offTexture, textureName))
            return &definition;
    return nullptr;
}

uint32_t SWITCH_GetNumSwitches()
{
    return uint32_t(switch_switches.size());
}

void SWITCH_PrecacheSwitchTextures()
{
    for (const SwitchDefinition& definition : switch_switches) {
        TEXTURE_LoadTexture(definition.offTexture, TEXTURE_MAP, true);
        TEXTURE_LoadTexture(definition.onTexture, TEXTURE_MAP, true);
    }
}

// A name missing from the map textures is replaced by the general "-notexture-.png" record; the
// warning prints only while developer is set.
static TextureRecord* switch_Resolve(const char* name)
{
    if (TextureRecord* record = TEXTURE_FindTexture(name, TEXTURE_MAP))
        return record;
    if (gm_developer.GetValue())
        CONSOLE_Printf(2, "%s: Unknown switch texture, \"%s\"!", "SWITCH_CacheSwitchTextures", name);
    return TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL);
}

void SWITCH_CacheSwitchTextures()
{
    for (SwitchDefinition& definition : switch_switches) {
        definition.off = switch_Resolve(definition.offTexture);
        definition.on = switch_Resolve(definition.onTexture);
    }
}

void SWITCH_AddSwitchedFace(uint32_t faceIndex)
{
    switch_switchedFaces.push_back(faceIndex);
}

void SWITCH_UpdateSwitchedFaces()
{
    // i advances only when a face is kept; an erase shifts the next entry into position i.
    // Example: list {5, 9} with face 5 ended: 5 is erased, 9 becomes entry 0 and is checked next.
    for (size_t i = 0; i < switch_switchedFaces.size();) {
        const uint32_t index = switch_switchedFaces[i];
        MapFace* face = MAP_GetFace(index);
        // A face still in its action keeps the on texture; an index that no longer names a face is
        // dropped without touching the renderer.
        if (face && MAP_IsFaceActionActive(*face)) {
            ++i;
            continue;
        }
        if (face) {
            // Looking up the face's own texture name again replaces the on texture set when it was
            // switched.
            face->texture = TEXTURE_FindTexture(face->textureName, TEXTURE_MAP);
            if (!face->texture)
                face->texture = TEXTURE_FindTexture("-notexture-.png", TEXTURE_GENERAL);
            RENDERER_UpdateFaceTexture(index);
        }
        switch_switchedFaces.erase(switch_switchedFaces.begin() + ptrdiff_t(i));
    }
}

void SWITCH_Tick()
{
    SWITCH_UpdateSwitchedFaces();
}

void SWITCH_ClearSwitchedFaces()
{
    switch_switchedFaces.clear();
}

uint32_t SWITCH_GetNumSwitchedFaces()
{
    return uint32_t(switch_switchedFaces.size());
}

uint32_t SWITCH_GetSwitchedFace(uint32_t index)
{
    // 0xFFFFFFFF answers an index past the end of the list.
    return index < switch_switchedFaces.size() ? switch_switchedFaces[index] : 0xFFFFFFFF;
}

void SWITCH_SaveSwitches(CMemoryFile& stream)
{
    STREAM_WriteU32(stream, uint32_t(switch_switchedFaces.size()));
    for (uint32_t face : switch_switchedFaces)
        STREAM_WriteU32(stream, face);
}

void SWITCH_LoadSwitches(CMemoryFile& stream)
{
    // With fewer than 4 bytes no count was saved, and the list is left as it stands; loaded
    // indices are appended to whatever it holds.
    if (STREAM_BytesLeft(stream) < 4)
        return;
    uint32_t count = STREAM_ReadU32(stream);
    // The count is capped by the whole u32 values left: a count of 1000 with 12 bytes remaining
    // reads 3 indices.
    count = std::min(count, STREAM_BytesLeft(stream) / 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = STREAM_ReadU32(stream);
        MapFace* face = MAP_GetFace(index);
        if (!face)
            continue;
        switch_switchedFaces.push_back(index);
        // A listed face whose texture is no switch's off texture stays in the list but keeps its
        // texture.
        if (const SwitchDefinition* definition = SWITCH_FindSwitch(face->textureName)) {
            face->texture = definition->on;
            RENDERER_UpdateFaceTexture(index);
        }
    }
}

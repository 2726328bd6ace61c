// Switches ("switchdef" files): pairs of textures. A face whose texture is a
// switch's "off" texture shows the "on" texture while it is switched on. The
// module resolves the pairs' textures when a map's textures are precached,
// keeps the list of faces switched on, turns each back off once its face
// action has ended, and saves that list with a quicksave.
#pragma once

#include <cstdint>

class CMemoryFile;
struct TextureRecord;

struct SwitchDefinition {
    char onTexture[32];
    char offTexture[32];
    TextureRecord* on;
    TextureRecord* off;
};

// Reads every file under "switchdef" (start-up); frees the list (shutdown).
void SWITCH_Construct();
void SWITCH_Destruct();
// The first switch whose off texture is the name (ignoring case), or null.
SwitchDefinition* SWITCH_FindSwitch(const char* textureName);
uint32_t SWITCH_GetNumSwitches();
// Map precache: loads every switch's two textures into the map textures,
// then (once the lists are sorted) resolves them, "-notexture-.png" where
// one is missing.
void SWITCH_PrecacheSwitchTextures();
void SWITCH_CacheSwitchTextures();
// The player's use action switched the face on.
void SWITCH_AddSwitchedFace(uint32_t faceIndex);
// Once per game step: faces whose action has ended show their own texture
// again and leave the list.
void SWITCH_UpdateSwitchedFaces();
void SWITCH_Tick();
void SWITCH_ClearSwitchedFaces();
uint32_t SWITCH_GetNumSwitchedFaces();
uint32_t SWITCH_GetSwitchedFace(uint32_t index);
// Quicksave: the count and the face indices. Loading shows the on texture
// again on every listed face whose own texture is a switch's off texture;
// the count is bounded by the bytes left and indices outside the map are
// skipped.
void SWITCH_SaveSwitches(CMemoryFile& stream);
void SWITCH_LoadSwitches(CMemoryFile& stream);
// Reads the switch records of the open tokenizer file.
void switch_ParseSwitch(const char* fileName);

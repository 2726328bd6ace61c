// Saved games, kept in remote storage: the quicksave
// "savedgames\quicksave.qqs", a snapshot of the running map, and four
// rotating autosaves "savedgames\autosave00.qsg" to "autosave03.qsg", holding what
// the player carries into the next map. Both begin with a header naming the
// loaded mods (a save loads only with the same mods), the local time of
// saving, the map and the skill setting. Integers are little-endian int32;
// strings an int32 byte count and the bytes.
//
// Quicksave body: the player's score, then the sections their modules write
// and the map loader restores once the map has loaded: objects, statistics
// counters, map state, map script, switched faces, game script, HUD,
// sounds. Autosave body: the carried player state.
//
// Files are written whole and renamed into place. Readers check every length
// and count against its field and the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>

class CMemoryFile;

constexpr int32_t SAVEDGAME_QUICKSAVE_SLOT = -1;
constexpr int32_t SAVEDGAME_NUM_AUTOSAVES = 4;
constexpr const char* SAVEDGAME_QUICKSAVE_FILE = "savedgames\\quicksave.qqs";
// Stored strings: mod names, map names, object type names.
constexpr int32_t SAVEDGAME_MAX_MOD_NAME = 259;
constexpr int32_t SAVEDGAME_MAX_MAP_NAME = 258;
constexpr int32_t SAVEDGAME_MAX_TYPE_NAME = 31;

// The file name of a slot (-1 the quicksave, 0-3 an autosave); false for
// any other slot.
bool SAVEDGAME_GetFileName(int32_t slot, char (&name)[260]);

// Writers; false, with a console line, when the file could not be written.
bool SAVEDGAME_Quicksave();
// The quicksave's bytes, header and sections, into the stream.
void SAVEDGAME_BuildQuicksave(CMemoryFile& stream);
// The autosave of the slot save_autosavenum names; the slot advances only
// when it was written.
bool SAVEDGAME_Autosave(const char* nextMap);

// True when the save exists, is of its kind and version, reads whole and
// needs exactly the loaded mods; unless checkOnly, the load then starts.
bool SAVEDGAME_LoadQuicksave(bool checkOnly);
bool SAVEDGAME_LoadAutosave(int32_t slot, bool checkOnly);
void SAVEDGAME_DeleteQuicksave();
// Prints which mods the save needs.
void SAVEDGAME_PrintRequiredMods(const char* fileName);

// Header queries of the load-game menu, silent; a save that is missing or
// does not read leaves the output untouched and answers false. Texts are
// zeroed over size bytes first.
bool SAVEDGAME_GetDateText(int32_t slot, char* out, size_t size);
bool SAVEDGAME_GetMapName(int32_t slot, char* out, size_t size);
bool SAVEDGAME_GetSkill(int32_t slot, int32_t* skill);
bool SAVEDGAME_GetScore(int32_t slot, int32_t* score);

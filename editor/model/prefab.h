// Prefabs: selected faces with their vertices saved to a file of their own
// ("PPFB", version 2) and added to other maps. A prefab holds faces and
// vertices only; each face's vertices are stored separately, around the
// centre of the saved selection's box, and land around the world origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the faces that count as selected in the current edit mode. Nothing
// selected writes nothing; a file that cannot be written is reported in the
// error list. False when nothing was written.
bool PREFAB_SavePrefab(const char* path);
// Adds the prefab's faces (selected) and vertices to the open map. A file of
// another version, or one whose counts, vertex numbers or texts do not fit
// it, is refused with a message in the error list and adds nothing.
bool PREFAB_LoadPrefab(const char* path);

// The same over a prefab file's bytes held in memory (name for the messages).
bool PREFAB_ReadPrefab(const uint8_t* data, size_t size, const char* name);
// The file that PREFAB_SavePrefab writes; false when nothing is selected.
bool PREFAB_EncodeSelection(std::vector<uint8_t>& bytes);

/*
 * Answers the map-model operations with neutral results: the view input handler reports 0 and the
 * copy, split and check calls report false, while the rest do nothing. Only the script template
 * does real work, writing the map's script bytes to the given path and replacing any file there.
 */
#include "editor/app/pending_modules.h"

#include "core/disk_file.h"
#include "editor/model/map.h"

int MAP_HandleViewInput(void*, int, int, int, int) { return 0; }
bool MAP_CopySelection(void*) { return false; }
void MAP_PasteSelection(void*) {}
void MAP_DeleteSelection(void*) {}
void MAP_FlipHorizontally(void*) {}
void MAP_FlipVertically(void*) {}
void MAP_FlipFaces() {}
void MAP_SplitLines() {}
bool MAP_SplitFacePlanes() { return false; }
void MAP_FixSeams() {}
void MAP_Carve() {}
bool MAP_CheckMap(bool) { return false; }
void MAP_CheckForProblems(bool) {}

bool MAP_CreateScriptTemplate(const char* path)
{
    const std::vector<uint8_t>& script = MAP_GetScript();
    return DISKFILE_WriteReplacing(path, script.data(), script.size());
}

void LIGHT_RegisterPropertyPages() {}

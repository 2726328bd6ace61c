// Fuzz target: an arbitrary file read as a prefab. What the reader accepts
// goes into the map whole, every face on vertices that exist, and written
// again it is a prefab the reader accepts; what it refuses adds nothing.
#include "editor/model/editor_services.h"
#include "editor/model/prefab.h"
#include "fuzz/editor_fuzz.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_StartEditorModel();
    MAP_ClearMap();
    const bool accepted = PREFAB_ReadPrefab(data, size, "input");
    ERROR_ClearErrors();
    if (!accepted) {
        if (MAP_CountFaces() || MAP_CountVertices())
            abort(); // a refused prefab added something
        return 0;
    }
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (const EditorFace* face = MAP_GetFace(slot))
            for (uint32_t vertex : face->vertices)
                if (!MAP_GetVertex(vertex))
                    abort();
    std::vector<uint8_t> bytes;
    if (MAP_CountFaces() && !PREFAB_EncodeSelection(bytes))
        abort(); // the loaded faces are selected
    MAP_ClearMap();
    if (!bytes.empty() && !PREFAB_ReadPrefab(bytes.data(), bytes.size(), "again"))
        abort();
    ERROR_ClearErrors();
    MAP_ClearMap();
    return 0;
}

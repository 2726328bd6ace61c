// Fuzz target: an arbitrary clipboard block pasted in the edit mode its
// first byte names (Faces when it names no mode that pastes). A block that
// is refused adds nothing; one that is taken gives faces on vertices that
// exist, of 3 to 128 corners, groups of at most 128 faces, and a selection
// that copies and pastes again.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editor_services.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "fuzz/editor_fuzz.h"

#include <cstdlib>
#include <vector>

static std::vector<uint8_t> paste_clipboard;

static size_t paste_Things()
{
    size_t count = 0;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        count += OBJECT_GetObject(i) != nullptr;
    return count;
}

static void paste_CheckModel()
{
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        if (face->vertices.size() < 3 || face->vertices.size() > 128)
            abort();
        for (uint32_t vertex : face->vertices)
            if (!MAP_GetVertex(vertex))
                abort();
    }
    for (size_t slot = 0; slot < MAP_GetNumGroups(); ++slot)
        if (const EditorGroup* group = MAP_GetGroup(slot); group && group->faces.size() > 128)
            abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        FUZZ_StartEditorModel();
        EditorHooks hooks{};
        hooks.getClipboard = [](std::vector<uint8_t>& bytes) {
            bytes = paste_clipboard;
            return !bytes.empty();
        };
        hooks.setClipboard = [](const uint8_t* bytes, size_t count) {
            paste_clipboard.assign(bytes, bytes + count);
            return true;
        };
        EDITOR_SetHooks(hooks);
        return true;
    }();
    (void)started;

    MAP_ClearMap();
    const int mode = size && (data[0] == EDITMODE_GROUPS || data[0] == EDITMODE_THINGS) ? int(data[0]) : int(EDITMODE_FACES);
    WINGDI_SetEditMode(mode, nullptr, false);
    paste_clipboard.assign(data, data + size);
    MAP_PasteSelection(nullptr);
    const bool taken = MAP_GetDragCopies();
    ERROR_ClearErrors();
    if (!taken) {
        if (MAP_CountFaces() || MAP_CountVertices() || paste_Things())
            abort(); // a refused block added something
        return 0;
    }
    paste_CheckModel();
    MAP_EndDrag();
    if (MAP_GetDragCopies())
        abort();
    // What was placed copies and pastes again.
    const size_t faces = MAP_CountFaces(), things = paste_Things();
    if (MAP_CopySelection(nullptr)) {
        MAP_PasteSelection(nullptr);
        if (!MAP_GetDragCopies() || ERROR_GetNumErrors())
            abort();
        paste_CheckModel();
        // Undo takes the second copies away, and only them.
        UNDOREDO_Undo();
        if (MAP_CountFaces() != faces || paste_Things() != things)
            abort();
    }
    ERROR_ClearErrors();
    MAP_ClearMap();
    return 0;
}

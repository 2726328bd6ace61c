// Copy: the selection of the current mode as the private clipboard block.
#include "editor/model/editing/clipboard_block.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"
#include "mapfile/map_stream.h"
#include "editor/model/object_type.h"

bool MAP_CopySelection(void*)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (!hooks.setClipboard)
        return false;
    const int mode = WINGDI_GetEditMode();
    FixedTextWriter block;
    uint32_t count = 0;
    CLIPBOARD_PutHeader(block, uint8_t(mode), 0);
    if (mode == EDITMODE_FACES) {
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (const EditorFace* face = MAP_GetFace(f); face && face->selected) {
                CLIPBOARD_PutFace(block, *face);
                ++count;
            }
    } else if (mode == EDITMODE_GROUPS) {
        for (size_t g = 0; g < MAP_GetNumGroups(); ++g) {
            const EditorGroup* group = MAP_GetGroup(g);
            if (!group || !group->selected)
                continue;
            std::vector<const EditorFace*> faces;
            for (uint32_t slot : group->faces)
                if (const EditorFace* face = MAP_GetFace(slot))
                    faces.push_back(face);
            block.out.U32(uint32_t(faces.size()));
            for (const EditorFace* face : faces)
                CLIPBOARD_PutFace(block, *face);
            ++count;
        }
    } else if (mode == EDITMODE_THINGS) {
        for (CMapObject* thing : editing_MapObjects())
            if (thing->selected && thing->type && thing->type->GetCopySize && thing->type->CopyData) {
                CLIPBOARD_PutThing(block, thing);
                ++count;
            }
    }
    if (block.out.Size() == CLIPBOARD_HEADER_SIZE) {
        hooks.setClipboard(nullptr, 0);
        return false;
    }
    block.out.PatchU32(1, count);
    return hooks.setClipboard(block.out.Data().data(), block.out.Size());
}

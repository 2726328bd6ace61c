// Copy: the selection of the current mode as the private clipboard block.
#include "editor/model/editing/clipboard_block.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"
#include "editor/model/object_type.h"

#include <cstring>

static void copy_PutHeader(std::vector<uint8_t>& block, int mode, uint32_t count)
{
    block.push_back(uint8_t(mode));
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(uint8_t(count >> shift));
}

static void copy_PutThing(std::vector<uint8_t>& block, CMapObject* thing)
{
    const EditorObjectType* type = thing->type;
    const uint32_t size = type->GetCopySize(thing);
    const size_t start = block.size();
    block.resize(start + CLIPBOARD_TYPE_NAME_SIZE + size, 0);
    memcpy(block.data() + start, type->name, CLIPBOARD_TYPE_NAME_SIZE);
    // The snapshot fills its size; what the type's save leaves is zero.
    std::vector<uint8_t> snapshot(size_t(size) + 4096, 0);
    uint8_t* cursor = snapshot.data();
    type->CopyData(thing, cursor);
    memcpy(block.data() + start + CLIPBOARD_TYPE_NAME_SIZE, snapshot.data(), size);
}

bool MAP_CopySelection(void*)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (!hooks.setClipboard)
        return false;
    const int mode = WINGDI_GetEditMode();
    std::vector<uint8_t> block;
    uint32_t count = 0;
    copy_PutHeader(block, mode, 0);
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
            const uint32_t m = uint32_t(faces.size());
            for (int shift = 0; shift < 32; shift += 8)
                block.push_back(uint8_t(m >> shift));
            for (const EditorFace* face : faces)
                CLIPBOARD_PutFace(block, *face);
            ++count;
        }
    } else if (mode == EDITMODE_THINGS) {
        for (CMapObject* thing : editing_MapObjects())
            if (thing->selected && thing->type && thing->type->GetCopySize && thing->type->CopyData) {
                copy_PutThing(block, thing);
                ++count;
            }
    }
    if (block.size() == CLIPBOARD_HEADER_SIZE) {
        hooks.setClipboard(nullptr, 0);
        return false;
    }
    for (int i = 0; i < 4; ++i)
        block[1 + size_t(i)] = uint8_t(count >> (8 * i));
    return hooks.setClipboard(block.data(), block.size());
}

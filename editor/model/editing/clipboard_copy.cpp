// Copy: the selection of the current mode as the private clipboard block.
#include "editor/model/editing/clipboard_block.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"
#include "mapfile/map_stream.h"
#include "editor/model/object_type.h"

namespace {

// The modes as the Mode menu names them.
const char* const copy_MODE_NAMES[EDITMODE_COUNT] = {"Vertices", "Lines",         "Faces",  "Create faces",
                                                     "Zones",    "Create prisms", "Groups", "Things"};

// Why a Copy or Cut put nothing on the clipboard, which it emptied all the
// same: a mapper who copied things before would otherwise meet the empty
// clipboard only at the next Paste.
std::string copy_Nothing(int mode, bool cut)
{
    // Every message starts with the same clause, so the status bar always says that the clipboard
    // was emptied, whichever reason follows.
    std::string said = std::string(cut ? "Nothing cut" : "Nothing copied") + ", and the clipboard is emptied: ";
    if (mode == EDITMODE_FACES || mode == EDITMODE_GROUPS || mode == EDITMODE_THINGS)
        return said + "no " + CLIPBOARD_ItemNoun(uint8_t(mode)) + "s are selected.";
    // A mode outside the table is named "this", so an out-of-range mode value never indexes
    // copy_MODE_NAMES.
    const char* name = mode >= 0 && mode < EDITMODE_COUNT ? copy_MODE_NAMES[mode] : "this";
    return said + "the " + name + " mode has no copy. Faces, groups and things are copied in their modes (F, G, T).";
}

} // namespace

bool MAP_CopySelection(void* window)
{
    std::string said;
    // The one-argument form always copies, never cuts, and drops the status text.
    return MAP_CopySelection(window, false, said);
}

bool MAP_CopySelection(void*, bool cut, std::string& said)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    const int mode = WINGDI_GetEditMode();
    // Without a setClipboard hook the clipboard is left as it was, unlike the empty-selection case
    // below.
    if (!hooks.setClipboard) {
        said = std::string(cut ? "Nothing cut" : "Nothing copied") + ": there is no clipboard.";
        return false;
    }
    FixedTextWriter block;
    uint32_t count = 0;
    // The count is not known yet; 0 holds its place until the patch at offset 1.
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
            // The count is of the faces that exist, so it matches the face items that follow. A
            // selected group whose faces are all gone still counts as one item with 0 faces.
            block.out.U32(uint32_t(faces.size()));
            for (const EditorFace* face : faces)
                CLIPBOARD_PutFace(block, *face);
            ++count;
        }
    } else if (mode == EDITMODE_THINGS) {
        // Selected things whose type lacks a copy hook are skipped and not counted.
        for (CMapObject* thing : editing_MapObjects())
            if (thing->selected && thing->type && thing->type->GetCopySize && thing->type->CopyData) {
                CLIPBOARD_PutThing(block, thing);
                ++count;
            }
    }
    // Nothing was written past the header, so the clipboard is emptied (null, 0) rather than left
    // holding an older block.
    if (block.out.Size() == CLIPBOARD_HEADER_SIZE) {
        hooks.setClipboard(nullptr, 0);
        said = copy_Nothing(mode, cut);
        return false;
    }
    // The real item count goes over the placeholder written by CLIPBOARD_PutHeader.
    block.out.PatchU32(1, count);
    // A false return from setClipboard is reported as nothing copied or cut.
    if (!hooks.setClipboard(block.out.Data().data(), block.out.Size())) {
        said = std::string(cut ? "Nothing cut" : "Nothing copied") + ": the clipboard could not be had.";
        return false;
    }
    said = std::string(cut ? "Cut " : "Copied ") + CLIPBOARD_Items(uint8_t(mode), count) + ".";
    return true;
}

// The full problem check: each problem is put to the user in a message box;
// going to it selects it, centres the 2D views on it and ends the check,
// skipping goes on. Stray vertices may be removed on the spot.
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/map_checks.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"

namespace {

int problem_Ask(const char* format, int number, unsigned buttons)
{
    char text[MAP_PROBLEM_SIZE];
    MAP_FormatProblem(text, format, number);
    return EDITOR_Ask(text, buttons | MB_ICONEXCLAMATION);
}

void problem_Center(int32_t x, int32_t y, int32_t z)
{
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.centerViews)
        hooks.centerViews(x, y, z);
}

// Goes to the face: Faces (edit) mode with the face alone selected, the
// views centred on its box.
void problem_GoToFace(uint32_t slot)
{
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_DeselectAllFaces();
    EditorFace* face = MAP_GetFace(slot);
    face->selected = 1;
    editing_Redraw();
    const int16_t* box = face->box;
    problem_Center((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
    editing_Redraw();
}

// One test of a face: true when the user went to the face. Each finding
// skipped is counted: the check's last box must not call the map sound.
bool problem_Report(uint32_t slot, const char* format, int& skipped)
{
    if (problem_Ask(format, int(slot), MB_OKCANCEL) == IDCANCEL) {
        ++skipped;
        return false;
    }
    problem_GoToFace(slot);
    return true;
}

// The face tests in order; true when the check ends at this face.
bool problem_Face(uint32_t slot, bool checkTextures, int& skipped)
{
    const EditorFace* face = MAP_GetFace(slot);
    if (checkTextures && !face->texture &&
        !((face->props.flags & (FACE_DONT_RENDER | FACE_SKYBOX_PORTAL)) && face->props.tag == 0))
        return problem_Report(slot, "Face %d does not have a valid texture!", skipped);
    std::vector<const EditorVertex*> p;
    for (uint32_t v : face->vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(v))
            p.push_back(vertex);
    const size_t n = p.size();
    if (map_CornersOnRay(p) && problem_Report(slot, "Face %d has three vertices that form a line!", skipped))
        return true;
    if (n >= 4) {
        if (map_CornersOffPlane(p) && problem_Report(slot, "Face %d's vertices are not all coplanar!", skipped))
            return true;
        EditorVertex q = *p[0];
        q.x = int16_t(q.x + int32_t(16.0f * face->normal[0]));
        q.y = int16_t(q.y + int32_t(16.0f * face->normal[1]));
        q.z = int16_t(q.z + int32_t(16.0f * face->normal[2]));
        const float s0 = MAP_TripleProduct(q, *p[2], *p[1], *p[0]);
        for (size_t j = 1; j + 2 < n; ++j) {
            const float sj = MAP_TripleProduct(q, *p[j + 2], *p[j + 1], *p[j]);
            if ((s0 > 0 && sj < 0) || (s0 < 0 && sj > 0)) {
                if (problem_Report(slot, "Face %d is illegally shaped! It must have a convex shape!", skipped))
                    return true;
                break;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (i == j || p[i]->x != p[j]->x || p[i]->y != p[j]->y || p[i]->z != p[j]->z)
                continue;
            if (problem_Report(slot, "Face %d has two vertices at the same position!", skipped))
                return true;
            break; // the remaining partners of this corner are skipped
        }
    return false;
}

} // namespace

void MAP_CheckForProblems(bool checkTextures)
{
    int skipped = 0;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (MAP_GetFace(f) && problem_Face(uint32_t(f), checkTextures, skipped))
            return;

    map_MarkUsedVertices();
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v) {
        EditorVertex* vertex = MAP_GetVertex(v);
        if (!vertex || vertex->stepFlag)
            continue;
        if (problem_Ask("Vertex %d does not belong to any face! Remove automatically?", int(v), MB_YESNO) == IDYES) {
            MAP_DeleteVertex(uint32_t(v), false);
            // Removed without a record: older ones could bring something
            // back into its slot.
            UNDOREDO_ClearStacks();
            continue;
        }
        map_ClearStepFlags();
        WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
        MAP_DeselectAllVertices();
        vertex->selected = 1;
        vertex->active = 1;
        editing_Redraw();
        problem_Center(vertex->x, vertex->y, vertex->z);
        editing_Redraw();
        return;
    }
    map_ClearStepFlags();

    if (!map_HasPlayerStart()) {
        EDITOR_Ask("No player start found!", MB_OK | MB_ICONEXCLAMATION);
        WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
        return;
    }
    if (skipped == 0) {
        EDITOR_Ask("No problems found!", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The problems skipped are still there: the end of the walk says so
    // rather than calling the map sound.
    char text[MAP_PROBLEM_SIZE];
    if (skipped == 1)
        MAP_FormatProblem(text, "No other problems found, but the problem skipped is still in the map!");
    else
        MAP_FormatProblem(text, "No other problems found, but the %d problems skipped are still in the map!", skipped);
    EDITOR_Ask(text, MB_OK | MB_ICONEXCLAMATION);
}

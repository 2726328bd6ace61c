// The winding of a cut piece: its vertex list reordered by swaps until every
// consecutive triangle turns the way the face it came from turns.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"

#include <utility>

namespace {

// Neither both positive nor both negative; a zero never disagrees.
bool wind_Disagree(float a, float b)
{
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

struct Winder {
    std::vector<uint32_t>& list;
    const float* normal;

    float Turn(size_t k) const
    {
        const EditorVertex& a = *MAP_GetVertex(list[k - 2]);
        return MAP_TripleProduct(editing_Lift(a, normal), *MAP_GetVertex(list[k]), *MAP_GetVertex(list[k - 1]), a);
    }
};

} // namespace

void map_WindToMatch(uint32_t referenceSlot, uint32_t targetSlot)
{
    const EditorFace* reference = MAP_GetFace(referenceSlot);
    EditorFace* target = MAP_GetFace(targetSlot);
    if (!reference || !target || reference->vertices.size() < 3)
        return;
    for (uint32_t v : target->vertices)
        if (!MAP_GetVertex(v))
            return;
    const EditorVertex* r[3] = {editing_FaceVertex(reference, 0), editing_FaceVertex(reference, 1),
                                editing_FaceVertex(reference, 2)};
    if (!r[0] || !r[1] || !r[2])
        return;
    const float s = MAP_TripleProduct(editing_Lift(*r[0], reference->normal), *r[2], *r[1], *r[0]);
    if (s == 0.0f)
        return;
    Winder winder{target->vertices, reference->normal};
    std::vector<uint32_t>& list = target->vertices;
    const size_t n = list.size();
    // A restart undoes nothing it fixed on a convex piece; the bound only
    // stops an outline that cannot be wound from swapping for ever.
    size_t restarts = 4 * n * n + 16;
    auto restart = [&](size_t& k) {
        if (restarts == 0)
            return;
        --restarts;
        k = 1; // the pass starts again at k = 2
    };
    // First pass: up to five swaps per corner.
    static const int swaps[5][2] = {{1, 0}, {2, 0}, {1, 0}, {2, 0}, {1, 0}};
    for (size_t k = 2; k < n; ++k) {
        float t = winder.Turn(k);
        if (t == 0.0f || !wind_Disagree(t, s))
            continue;
        bool settled = false;
        for (const auto& swap : swaps) {
            std::swap(list[k - size_t(swap[0])], list[k - size_t(swap[1])]);
            t = winder.Turn(k);
            if (t != 0.0f && !wind_Disagree(t, s)) {
                restart(k);
                settled = true;
                break;
            }
            if (t == 0.0f) {
                settled = true;
                break;
            }
        }
        if (!settled)
            ERROR_NonFatalError("%s: Couldn't wind face to match!", "map_WindToMatch");
    }
    // Second pass: one swap per corner.
    for (size_t k = 2; k < n; ++k) {
        float t = winder.Turn(k);
        if (t == 0.0f || !wind_Disagree(t, s))
            continue;
        std::swap(list[k - 1], list[k]);
        t = winder.Turn(k);
        if (t != 0.0f && !wind_Disagree(t, s))
            restart(k);
        else if (t != 0.0f)
            ERROR_NonFatalError("%s: Couldn't wind face to match!", "map_WindToMatch");
    }
}

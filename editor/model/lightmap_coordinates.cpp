/*
 * Works out a vertex's lightmap coordinates from its place within the face's box, with the axes
 * chosen like the builder's projection (Y first, then Z, then X). The results are scaled into the
 * face's lightmap rectangle inside its one-texel border. LIGHTMAP_SetFaceCoordinates writes them
 * into values[2] and values[3] of each of the face's vertices.
 */
#include "editor/model/lightmap_coordinates.h"

#include "editor/model/map.h"

#include <cmath>

bool LIGHTMAP_PointCoordinates(const float normal[3], const int16_t box[6], const int32_t rect[4], uint32_t width,
                               uint32_t height, const int16_t point[3], float& u, float& v)
{
    const float nx = std::fabs(normal[0]), ny = std::fabs(normal[1]), nz = std::fabs(normal[2]);
    // The axes along s and t: the first test that holds chooses them.
    int sAxis, tAxis;
    if (ny >= nx && ny >= nz) {
        sAxis = 0;
        tAxis = 2;
    } else if (nz >= nx && nz >= ny) {
        sAxis = 0;
        tAxis = 1;
    } else if (nx >= nz && nx >= ny) {
        sAxis = 2;
        tAxis = 1;
    } else {
        // Reached only when no comparison holds, as with a NaN component.
        return false;
    }
    // The extents are 16-bit values, as the box holds them.
    const int16_t sExtent = int16_t(box[sAxis + 3] - box[sAxis]);
    const int16_t tExtent = int16_t(box[tAxis + 3] - box[tAxis]);
    const float s = float(point[sAxis] - box[sAxis]) / float(sExtent);
    // s is measured from the box's minimum and t from its maximum, so t grows downward.
    const float t = float(box[tAxis + 3] - point[tAxis]) / float(tExtent);
    const float a = float(rect[0]), b = float(rect[1]), c = float(rect[2]), d = float(rect[3]);
    const float w = float(width), h = float(height);
    // For example, rectangle (10, 10, 14, 14) in a 64 × 64 image maps s from 11/64 to 13/64, and t
    // from 55/64 down to 51/64, with v counted from the image's bottom.
    u = ((c - a - 2.0f) * s + a + 1.0f) / w;
    v = ((b - d - 2.0f) * t + h - b + 1.0f) / h;
    return true;
}

void LIGHTMAP_SetFaceCoordinates(const EditorFace& face, uint32_t width, uint32_t height)
{
    // Missing vertices are skipped. A vertex keeps its old coordinates when no axis can be chosen.
    for (uint32_t slot : face.vertices) {
        EditorVertex* vertex = MAP_GetVertex(slot);
        if (!vertex)
            continue;
        const int16_t point[3] = {vertex->x, vertex->y, vertex->z};
        float u, v;
        if (LIGHTMAP_PointCoordinates(face.normal, face.box, face.lightmapRect, width, height, point, u, v)) {
            vertex->values[2] = u;
            vertex->values[3] = v;
        }
    }
}

// The quick check before a map is saved or run, with its console timings.
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/map_checks.h"

#include "core/text.h"
#include "core/timer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"

#include <cmath>
#include <cstdio>

// Passes the argument list on to TEXT_FormatV with the caller's buffer and its full size, so every
// message fits in MAP_PROBLEM_SIZE bytes.
void MAP_FormatProblem(char (&buffer)[MAP_PROBLEM_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

// Stops the stopwatch and prints it as whole seconds and three-digit thousandths: a reading of
// 2345 prints "2.345" through the caller's format.
static void check_Timing(const char* format, uint32_t* stopwatch)
{
    TIMER_StopStopwatch(stopwatch);
    printf(format, int(*stopwatch / 1000), int(*stopwatch % 1000));
    fflush(stdout);
}

// True when a corner after the second lies on the ray from c[0] through c[1]: the unit direction
// d, scaled by the corner's distance t from c[0], must land on that corner exactly. With
// c[0]=(0,0,0), c[1]=(2,0,0) and c[2]=(5,0,0), t is 5 and the point matches; c[2]=(-5,0,0) does
// not match. Fewer than three corners, or c[0] at the same place as c[1], give false.
bool map_CornersOnRay(const std::vector<const EditorVertex*>& c)
{
    if (c.size() < 3)
        return false;
    float d[3] = {float(c[1]->x - c[0]->x), float(c[1]->y - c[0]->y), float(c[1]->z - c[0]->z)};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0))
        return false;
    for (float& component : d)
        component /= length;
    for (size_t k = 2; k < c.size(); ++k) {
        const float e[3] = {float(c[k]->x - c[0]->x), float(c[k]->y - c[0]->y), float(c[k]->z - c[0]->z)};
        const float t = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        if (float(c[k]->x) == float(c[0]->x) + t * d[0] && float(c[k]->y) == float(c[0]->y) + t * d[1] &&
            float(c[k]->z) == float(c[0]->z) + t * d[2])
            return true;
    }
    return false;
}

// Each corner from the fourth on is tested against the plane of the first three; a face of three
// corners or fewer gives false.
bool map_CornersOffPlane(const std::vector<const EditorVertex*>& c)
{
    for (size_t k = 3; k < c.size(); ++k)
        if (MAP_TripleProduct(*c[k], *c[2], *c[1], *c[0]) != 0.0f)
            return true;
    return false;
}

static bool check_FaceFails(const EditorFace* face, bool requireTextures)
{
    if (requireTextures && !face->texture)
        return true;
    const size_t n = face->vertices.size();
    std::vector<const EditorVertex*> c;
    for (uint32_t slot : face->vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(slot))
            c.push_back(vertex);
    // A slot with no vertex leaves c shorter than the face's list, which fails the face just as
    // fewer than three corners do.
    if (c.size() != n || n < 3)
        return true;
    if (map_CornersOnRay(c) || map_CornersOffPlane(c))
        return true;
    // Convexity: q stands 16 units off c[0] along the normal, and every fan triangle (c[0],
    // c[k-1], c[k]) must turn around q the same way as (c[0], c[1], c[2]). An opposite sign marks
    // a reflex corner; when s is zero, nothing is compared.
    EditorVertex q = *c[0];
    q.x = int16_t(q.x + int32_t(face->normal[0] * 16.0f));
    q.y = int16_t(q.y + int32_t(face->normal[1] * 16.0f));
    q.z = int16_t(q.z + int32_t(face->normal[2] * 16.0f));
    const float s = MAP_TripleProduct(q, *c[2], *c[1], *c[0]);
    for (size_t k = 3; k < n; ++k) {
        const float sk = MAP_TripleProduct(q, *c[k], *c[k - 1], *c[0]);
        if ((s > 0 && sk < 0) || (s < 0 && sk > 0))
            return true;
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j && c[i]->x == c[j]->x && c[i]->y == c[j]->y && c[i]->z == c[j]->z)
                return true;
    return false;
}

bool map_HasPlayerStart()
{
    const EditorObjectType* start = OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYERSTART);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (const CObject* object = OBJECT_GetObject(i); object && object->IsKindOf(start))
            return true;
    return false;
}

// Marks the vertices that faces use with their step flag; answers the first
// used vertex slot without the mark, -1 when every one has it.
int32_t map_MarkUsedVertices()
{
    // Every mark is cleared first, so flags left by an earlier pass cannot hide a stray vertex.
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (EditorVertex* vertex = MAP_GetVertex(v))
            vertex->stepFlag = 0;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f))
            for (uint32_t slot : face->vertices)
                if (EditorVertex* vertex = MAP_GetVertex(slot))
                    vertex->stepFlag = 1;
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (const EditorVertex* vertex = MAP_GetVertex(v); vertex && !vertex->stepFlag)
            return int32_t(v);
    return -1;
}

void map_ClearStepFlags()
{
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (EditorVertex* vertex = MAP_GetVertex(v))
            vertex->stepFlag = 0;
}

bool MAP_CheckMap(bool requireTextures)
{
    printf("Checking for problems...\n");
    fflush(stdout);
    uint32_t total, stage;
    TIMER_StartStopwatch(&total);
    TIMER_StartStopwatch(&stage);
    // The stages run in order: faces, vertices, player start. The first failing face returns at
    // once, so the later timings are not printed.
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f); face && check_FaceFails(face, requireTextures))
            return true;
    check_Timing("Face checks completed in %d.%03d seconds\n", &stage);
    TIMER_StartStopwatch(&stage);
    const bool stray = map_MarkUsedVertices() >= 0;
    // The marks are cleared before the answer is given, so the step flags are zero again whether
    // or not a stray vertex was found.
    map_ClearStepFlags();
    if (stray)
        return true;
    check_Timing("Vertex checks completed in %d.%03d seconds\n", &stage);
    TIMER_StartStopwatch(&stage);
    if (!map_HasPlayerStart())
        return true;
    check_Timing("Thing checks completed in %d.%03d seconds\n", &stage);
    check_Timing("Checked for problems in %d.%03d seconds\n", &total);
    return false;
}

/*
 * Derives each face's geometry from its vertices and supplies the vector tests the face checks
 * use. MAP_UpdateFaceGeometry fills the box, centre, 16.16 fixed-point normal, plane distance and
 * bounding planes in that order, and each step reads fields that an earlier step wrote.
 * MAP_PointInFace then tests a 16.16 point against those planes. MAP_SetFaceTextureCoordinates
 * projects the vertices onto a chosen axis plane and writes u and v into each vertex, and
 * MAP_RefreshFace chains both steps unless a texture lock is set. The float helpers at the end
 * test segment crossings, containment and line meeting points on vertex positions.
 */
#include "editor/model/map_geometry.h"

#include "core/error.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

MapPoint MAP_VertexPoint(const EditorVertex& vertex)
{
    return {float(vertex.x), float(vertex.y), float(vertex.z)};
}

// ---------------------------------------------------------------------------
// Fixed-point helpers.

static int32_t geometry_RoundAway(double value)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int32_t(value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
}

// Scales the vector to a length of 65536 in 16.16 fixed point. For example, (3, 4, 0) has length 5
// and becomes (39322, 52429, 0) after rounding. A zero vector gives zero.
void MAP_NormalizeFixedVector64(int64_t x, int64_t y, int64_t z, int32_t out[3])
{
    const double length = std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z));
    if (length == 0.0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = geometry_RoundAway(double(x) / length * 65536.0);
    out[1] = geometry_RoundAway(double(y) / length * 65536.0);
    out[2] = geometry_RoundAway(double(z) / length * 65536.0);
}

void MAP_NormalizeFixedVector(int32_t& x, int32_t& y, int32_t& z)
{
    int32_t out[3];
    MAP_NormalizeFixedVector64(x, y, z, out);
    x = out[0];
    y = out[1];
    z = out[2];
}

int16_t MAP_SaturateInt16(double value)
{
    // NaN fails value == value and maps to 0. Values at or past the int16 range clamp, and all
    // others truncate toward zero.
    if (!(value == value))
        return 0;
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;
    return int16_t(value);
}

int64_t MAP_FixedToInt(int64_t value)
{
    // Rounds a 16.16 value to the nearest integer, with halves going away from zero. 0x18000 (1.5)
    // gives 2, -0x18000 gives -2, and -1.25 gives -1.
    return value >= 0 ? (value + 0x8000) >> 16 : (value + 0x7FFF) >> 16;
}

// ---------------------------------------------------------------------------
// Derived geometry.

static const EditorVertex* geometry_Vertex(const EditorFace* face, size_t i)
{
    return MAP_GetVertex(face->vertices[i]);
}

// The face normal from its first corner fan that is not degenerate:
// (v[k-1] - v[0]) x (v[k] - v[k-1]), which points towards the side from
// which the winding runs clockwise.
static void geometry_FaceNormal(const EditorFace* face, int32_t normal[3])
{
    // A face with fewer than three usable corners, or with all its fans collinear, keeps this zero
    // normal.
    normal[0] = normal[1] = normal[2] = 0;
    const EditorVertex* v0 = face->vertices.empty() ? nullptr : geometry_Vertex(face, 0);
    for (size_t k = 2; v0 && k < face->vertices.size(); ++k) {
        const EditorVertex* a = geometry_Vertex(face, k - 1);
        const EditorVertex* b = geometry_Vertex(face, k);
        if (!a || !b)
            continue;
        const int64_t e1[3] = {a->x - v0->x, a->y - v0->y, a->z - v0->z};
        const int64_t e2[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
        const int64_t cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                  e1[0] * e2[1] - e1[1] * e2[0]};
        if (cross[0] || cross[1] || cross[2]) {
            MAP_NormalizeFixedVector64(cross[0], cross[1], cross[2], normal);
            return;
        }
    }
}

static void geometry_AddBoxPlanes(EditorFace* face, int axis)
{
    // A low plane has normal -1 on the axis and d equal to the 16.16 minimum. MAP_PointInFace
    // therefore rejects p when -p + min > 0. With a minimum of 10, d is 655360, and a point at 9.5
    // (622592) gives 32768, which is outside.
    if (face->fixedNormal[axis] == 0x10000 || face->fixedNormal[axis] == -0x10000)
        return;
    FacePlane low{}, high{};
    low.normal[axis] = -0x10000;
    low.d = face->fixedBox[axis];
    high.normal[axis] = 0x10000;
    // A face on the map's far negative edge (-32768) has no opposite in
    // 16.16: the nearest value stands for it.
    high.d = int32_t(std::min<int64_t>(-int64_t(face->fixedBox[axis + 3]), INT32_MAX));
    face->boundingPlanes.push_back(low);
    face->boundingPlanes.push_back(high);
}

// Box planes for x, z and y (left out along the face's own axis), then one
// plane per edge, facing out of the face.
static void geometry_UpdateBoundingPlanes(EditorFace* face)
{
    face->boundingPlanes.clear();
    geometry_AddBoxPlanes(face, 0);
    geometry_AddBoxPlanes(face, 2);
    geometry_AddBoxPlanes(face, 1);
    const size_t n = face->vertices.size();
    // Each edge plane's normal is the edge crossed with the face normal. An edge plane that comes
    // out exactly axial has a normal at right angles to the face normal. The face normal is then
    // zero on that axis, so that axis already received its box planes.
    for (size_t k = 0; k < n; ++k) {
        const EditorVertex* a = geometry_Vertex(face, k);
        const EditorVertex* b = geometry_Vertex(face, (k + 1) % n);
        if (!a || !b)
            continue;
        const int64_t edge[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
        const int64_t normal[3] = {face->fixedNormal[0], face->fixedNormal[1], face->fixedNormal[2]};
        const int64_t cross[3] = {edge[1] * normal[2] - edge[2] * normal[1], edge[2] * normal[0] - edge[0] * normal[2],
                                  edge[0] * normal[1] - edge[1] * normal[0]};
        FacePlane plane{};
        MAP_NormalizeFixedVector64(cross[0], cross[1], cross[2], plane.normal);
        bool axial = false;
        for (int32_t component : plane.normal)
            axial = axial || component == 0x10000 || component == -0x10000;
        if (axial)
            continue;
        plane.d = int32_t(-(int64_t(plane.normal[0]) * a->x + int64_t(plane.normal[1]) * a->y +
                            int64_t(plane.normal[2]) * a->z));
        face->boundingPlanes.push_back(plane);
    }
}

// The point must be in 16.16, the same units as the plane d values. A face with no bounding planes
// contains every point.
bool MAP_PointInFace(const int32_t point[3], const EditorFace* face)
{
    for (const FacePlane& plane : face->boundingPlanes) {
        const int64_t dot = int64_t(plane.normal[0]) * point[0] + int64_t(plane.normal[1]) * point[1] +
                            int64_t(plane.normal[2]) * point[2];
        // dot / 65536 truncates toward zero. A point lying exactly on a plane gives 0 and counts
        // as inside.
        if (dot / 65536 + plane.d > 0)
            return false;
    }
    return true;
}

void MAP_UpdateFaceGeometry(EditorFace* face)
{
    // The box starts inverted, so the first vertex sets both ends. If no vertex is found, the box
    // keeps min 32767 and max -32768 and the centre is zero.
    int16_t minimum[3] = {32767, 32767, 32767}, maximum[3] = {-32768, -32768, -32768};
    double sum[3] = {0.0, 0.0, 0.0};
    size_t count = 0;
    for (uint32_t slot : face->vertices) {
        const EditorVertex* v = MAP_GetVertex(slot);
        if (!v)
            continue;
        const int16_t position[3] = {v->x, v->y, v->z};
        for (int axis = 0; axis < 3; ++axis) {
            if (position[axis] < minimum[axis])
                minimum[axis] = position[axis];
            if (position[axis] > maximum[axis])
                maximum[axis] = position[axis];
            sum[axis] += position[axis];
        }
        ++count;
    }
    for (int axis = 0; axis < 3; ++axis) {
        face->box[axis] = minimum[axis];
        face->box[axis + 3] = maximum[axis];
        face->fixedBox[axis] = int32_t(minimum[axis]) * 65536;
        face->fixedBox[axis + 3] = int32_t(maximum[axis]) * 65536;
        face->center[axis] = count ? float(sum[axis] / double(count)) : 0.0f;
    }
    geometry_FaceNormal(face, face->fixedNormal);
    for (int axis = 0; axis < 3; ++axis)
        face->normal[axis] = float(face->fixedNormal[axis]) / 65536.0f;
    const EditorVertex* first = face->vertices.empty() ? nullptr : geometry_Vertex(face, 0);
    // planeDistance is -(n · v0) with n in 16.16, so n · p + planeDistance is zero for any integer
    // point on the plane. map_FacesCoplanar tests exactly that.
    face->planeDistance = first ? int32_t(-(int64_t(face->fixedNormal[0]) * first->x +
                                            int64_t(face->fixedNormal[1]) * first->y +
                                            int64_t(face->fixedNormal[2]) * first->z))
                                : 0;
    // This step must come last, because it reads fixedNormal and fixedBox, which are set above.
    geometry_UpdateBoundingPlanes(face);
}

// ---------------------------------------------------------------------------
// Texture coordinates.

// D3DX's 2D transformation with both centres at the origin and no
// translation: M = Rs^-1 * S * Rs * R in row-vector form, where Rs turns by
// the scaling rotation and R by the rotation.
struct Matrix2 {
    float m11, m12, m21, m22;
};

static Matrix2 geometry_Multiply(const Matrix2& a, const Matrix2& b)
{
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
            a.m21 * b.m12 + a.m22 * b.m22};
}

static Matrix2 geometry_Rotation(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c};
}

// With both scales equal to 1 the scaling matrix is the identity, the two scaling rotations
// cancel, and the result is the plain rotation.
static Matrix2 geometry_Transformation2D(float scalingRotation, float sx, float sy, float rotation)
{
    const Matrix2 scaling = {sx, 0.0f, 0.0f, sy};
    return geometry_Multiply(
        geometry_Multiply(geometry_Multiply(geometry_Rotation(-scalingRotation), scaling), geometry_Rotation(scalingRotation)),
        geometry_Rotation(rotation));
}

void MAP_SetFaceTextureCoordinates(EditorFace* face)
{
    const size_t n = face->vertices.size();
    if (n < 3)
        return;
    // A face with no texture entry is laid out with the -notexture-.png sizes. If that entry is
    // missing too, a fatal error is raised.
    const TextureEntry* texture = face->texture ? face->texture : TEXTURE_FindTexture("-notexture-.png");
    if (!texture) {
        ERROR_FatalError("%s: Couldn't find texture \"-notexture-.png\"! Necessary resource files may be missing.",
                         "MAP_SetFaceTextureCoordinates");
        return;
    }
    // Sizes of zero would divide by zero; the catalogue holds real pictures.
    const uint32_t W = texture->imageWidth ? texture->imageWidth : 1;
    const uint32_t H = texture->imageHeight ? texture->imageHeight : 1;
    const uint32_t SW = texture->textureWidth ? texture->textureWidth : 1;
    const uint32_t SH = texture->textureHeight ? texture->textureHeight : 1;
    // Both axes are divided by the larger image side S. For a 64x32 image, S is 64 and k is 0.5.
    // Because H < W, t is then divided by k, so u repeats every 64 units and v every 32.
    const float S = float(W > H ? W : H);
    const FaceProperties& p = face->props;

    const float nx = std::fabs(face->normal[0]), ny = std::fabs(face->normal[1]), nz = std::fabs(face->normal[2]);
    int axisA, axisB;
    bool mirrorU = false, mirrorV = false;
    // texturePlane 1 forces the xz plane, 2 forces the xy plane, and any other nonzero value gives
    // the zy plane. A value of 0 picks the largest normal component, and ties go to y, then z,
    // then x.
    if (p.texturePlane == 1 || (p.texturePlane == 0 && nx <= ny && nz <= ny)) {
        axisA = 0;
        axisB = 2;
        mirrorV = face->normal[1] < 0.0f;
    } else if (p.texturePlane == 2 || (p.texturePlane == 0 && nx <= nz && ny <= nz)) {
        axisA = 0;
        axisB = 1;
        mirrorU = face->normal[2] > 0.0f;
    } else {
        axisA = 2;
        axisB = 1;
        mirrorU = face->normal[0] < 0.0f;
    }

    auto coordinate = [](const EditorVertex* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; };
    int32_t minA = INT32_MAX, maxB = INT32_MIN;
    for (uint32_t slot : face->vertices) {
        const EditorVertex* v = MAP_GetVertex(slot);
        if (!v)
            continue;
        minA = std::min<int32_t>(minA, coordinate(v, axisA));
        maxB = std::max<int32_t>(maxB, coordinate(v, axisB));
    }
    // If no vertex of the face is found, its coordinates are left as they were.
    if (minA == INT32_MAX)
        return;

    // du and dv anchor the texture to multiples of the image size, shifting by whichever way is
    // shorter. With W 64 and minA 40, rA is 40, which is above 32, so du is -24/64.
    const int32_t rA = minA % int32_t(W), rB = maxB % int32_t(H);
    const float du = rA > int32_t(W / 2) ? -(float(int32_t(W) - rA) / float(W)) : float(rA) / float(W);
    const float dv = rB > int32_t(H / 2) ? float(int32_t(H) - rB) / float(H) : -(float(rB) / float(H));

    // The rotation is converted from degrees to radians.
    const float r = p.rotation * 0.017453292f;
    // A scale of zero counts as 1, so 1 / scale stays finite.
    const float scaleX = p.scaleX != 0.0f ? p.scaleX : 1.0f;
    const float scaleY = p.scaleY != 0.0f ? p.scaleY : 1.0f;
    const Matrix2 m = geometry_Transformation2D(r * scaleX * scaleY, 1.0f / scaleX, 1.0f / scaleY, r);
    const float k = float(H) / float(W);
    const double c = std::cos(double(r)), s = std::sin(double(r));
    // The offsets are in texture pixels, divided by the texture size and then by the scale. Below
    // they are rotated by r, and k keeps them in step with the aspect correction.
    const float ou = p.offsetX / float(SW) / scaleX;
    const float ov = p.offsetY / float(SH) / scaleY;

    for (uint32_t slot : face->vertices) {
        EditorVertex* v = MAP_GetVertex(slot);
        if (!v)
            continue;
        float u = float(coordinate(v, axisA) - minA) / S + du;
        float t = float(maxB - coordinate(v, axisB)) / S + dv;
        const float tu = u * m.m11 + t * m.m21;
        const float tv = u * m.m12 + t * m.m22;
        u = tu;
        t = tv;
        if (H < W)
            t = t / k;
        else
            u = u * k;
        const float uTerm1 = float(c * ou), uTerm2 = float(s * -ov * k);
        const float vTerm1 = float(c * ov), vTerm2 = float(s * ou / k);
        if (!mirrorU)
            u = u + uTerm1 + uTerm2;
        else
            u = u - uTerm1 - uTerm2;
        if (!mirrorV)
            t = t + vTerm1 + vTerm2;
        else
            t = t - vTerm1 - vTerm2;
        if (p.flipX)
            u = -u;
        if (p.flipY)
            t = -t;
        // The offset was subtracted before this negation, so for a mirrored axis the projected
        // coordinate flips while the offset keeps its sign.
        if (mirrorU)
            u = -u;
        if (mirrorV)
            t = -t;
        // values[0] receives u and values[1] receives v.
        v->values[0] = u;
        v->values[1] = t;
    }
}

void MAP_RefreshFace(EditorFace* face, bool resetRenderer)
{
    MAP_UpdateFaceGeometry(face);
    // Geometry is always updated. Texture coordinates are recomputed only when neither the global
    // texture lock nor the face's FACE_TEXTURE_LOCKED flag is set.
    if (!SETTINGS_GetTextureLock() && !(face->props.flags & FACE_TEXTURE_LOCKED))
        MAP_SetFaceTextureCoordinates(face);
    if (resetRenderer)
        EDITOR_ResetFaces();
}

void MAP_RefreshFacesOfVertices(const std::vector<uint32_t>& vertices, bool resetRenderer)
{
    // Marking each slot turns the membership test into one lookup per index, and slots outside the
    // vertex range are ignored. Faces being deleted are skipped, and the renderer is reset once at
    // the end rather than once per face.
    std::vector<uint8_t> moved(MAP_GetNumVertices(), 0);
    for (uint32_t slot : vertices)
        if (slot < moved.size())
            moved[slot] = 1;
    auto holdsMoved = [&](uint32_t slot) { return slot < moved.size() && moved[slot]; };
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        EditorFace* face = MAP_GetFace(f);
        if (face && !face->deleting && std::any_of(face->vertices.begin(), face->vertices.end(), holdsMoved))
            MAP_RefreshFace(face, false);
    }
    if (resetRenderer)
        EDITOR_ResetFaces();
}

void MAP_InitFace(EditorFace* face)
{
    FaceProperties& p = face->props;
    // props is reset to its value-initialised state first, so any field not set below takes its
    // default.
    p = FaceProperties{};
    p.scaleX = p.scaleY = SETTINGS_GetDefaultFaceScale();
    p.light = SETTINGS_GetDefaultFaceLight();
    p.ambientColor = 0xFFFFFFFF;
    p.friction = 1.0f;
    // A null texture makes MAP_SetFaceTextureCoordinates use the -notexture-.png sizes until a
    // texture entry is assigned.
    face->texture = nullptr;
    face->unsavedWord = 0;
    face->selected = face->dragCreated = face->hidden = face->deleting = 0;
}

void MAP_PrecacheTextures()
{
    // Whatever TEXTURE_FindTexture returns for the face's name is stored, null included, so the
    // coordinate code needs no lookup per call.
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (EditorFace* face = MAP_GetFace(i))
            face->texture = TEXTURE_FindTexture(face->props.texture);
}

// ---------------------------------------------------------------------------
// Vector helpers.

static MapPoint geometry_Sub(const MapPoint& a, const MapPoint& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

static MapPoint geometry_Cross(const MapPoint& a, const MapPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static float geometry_Dot(const MapPoint& a, const MapPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Computes (a - c) × (a - b) · (a - d). The result is zero when the four points are coplanar, and
// its sign tells on which side of the plane through a, b and c the point d lies.
float MAP_TripleProduct(const MapPoint& a, const MapPoint& b, const MapPoint& c, const MapPoint& d)
{
    const MapPoint u = geometry_Sub(a, b), v = geometry_Sub(a, c), w = geometry_Sub(a, d);
    return geometry_Dot(geometry_Cross(v, u), w);
}

float MAP_TripleProduct(const EditorVertex& a, const EditorVertex& b, const EditorVertex& c, const EditorVertex& d)
{
    return MAP_TripleProduct(MAP_VertexPoint(a), MAP_VertexPoint(b), MAP_VertexPoint(c), MAP_VertexPoint(d));
}

bool MAP_IsCoplanar4(const EditorVertex& a, const EditorVertex& b, const EditorVertex& c, const EditorVertex& d)
{
    return MAP_TripleProduct(a, b, c, d) == 0.0f;
}

// Whether q and r lie strictly on one side of the line p0 + t (p1 - p0).
static bool geometry_SameSide(const MapPoint& p0, const MapPoint& p1, const MapPoint& q, const MapPoint& r)
{
    const MapPoint a = geometry_Sub(p1, p0);
    return geometry_Dot(geometry_Cross(a, geometry_Sub(q, p0)), geometry_Cross(a, geometry_Sub(r, p0))) > 0.0f;
}

// A point lying on the other line does not count as strictly on one side. Segments that touch, or
// that lie on one line, are therefore reported as crossing.
bool MAP_SegmentsCross(const EditorVertex& p0, const EditorVertex& p1, const EditorVertex& p2, const EditorVertex& p3)
{
    const MapPoint a = MAP_VertexPoint(p0), b = MAP_VertexPoint(p1), c = MAP_VertexPoint(p2), d = MAP_VertexPoint(p3);
    if (geometry_SameSide(a, b, c, d))
        return false;
    return !geometry_SameSide(d, c, b, a);
}

static MapPoint geometry_Normalised(const MapPoint& v)
{
    const float length = std::sqrt(geometry_Dot(v, v));
    return length > 0.0f ? MapPoint{v.x / length, v.y / length, v.z / length} : v;
}

// Each corner is tested against the edge back to the previous corner. A point counts as on the
// outline when it equals the corner, or when its direction from the corner matches the edge
// direction within 1e-6 per unit component and it is no farther from the corner than the other end
// on any axis.
bool MAP_PointOnFaceOutline(const EditorFace* face, const MapPoint& p)
{
    const size_t n = face->vertices.size();
    for (size_t k = 0; k < n; ++k) {
        const EditorVertex* vk = geometry_Vertex(face, k);
        const EditorVertex* previous = geometry_Vertex(face, (k + n - 1) % n);
        if (!vk || !previous)
            continue;
        const MapPoint a = MAP_VertexPoint(*vk), b = MAP_VertexPoint(*previous);
        if (p.x == a.x && p.y == a.y && p.z == a.z)
            return true;
        const MapPoint edge = geometry_Normalised(geometry_Sub(b, a));
        const MapPoint toPoint = geometry_Normalised(geometry_Sub(p, a));
        const bool aligned = std::fabs(edge.x - toPoint.x) <= 1e-6f && std::fabs(edge.y - toPoint.y) <= 1e-6f &&
                             std::fabs(edge.z - toPoint.z) <= 1e-6f;
        const bool within = std::fabs(p.x - a.x) <= std::fabs(b.x - a.x) && std::fabs(p.y - a.y) <= std::fabs(b.y - a.y) &&
                            std::fabs(p.z - a.z) <= std::fabs(b.z - a.z);
        if (aligned && within)
            return true;
    }
    return false;
}

bool MAP_PointInsideFace(const EditorFace* face, const EditorVertex& x)
{
    const size_t n = face->vertices.size();
    if (n < 3)
        return false;
    const EditorVertex* first = geometry_Vertex(face, 0);
    if (!first)
        return false;
    // lifted is the first vertex moved along the normal by up to 16 units per axis, truncated
    // toward zero, which places it off the face's plane.
    EditorVertex lifted = *first;
    lifted.x = int16_t(lifted.x + int32_t(16.0f * face->normal[0]));
    lifted.y = int16_t(lifted.y + int32_t(16.0f * face->normal[1]));
    lifted.z = int16_t(lifted.z + int32_t(16.0f * face->normal[2]));
    bool counted = false;
    for (size_t i = 0; i < n; ++i) {
        const EditorVertex* a = geometry_Vertex(face, (i + n - 2) % n);
        const EditorVertex* b = geometry_Vertex(face, (i + n - 1) % n);
        const EditorVertex* c = geometry_Vertex(face, i);
        // Only corner triples that are coplanar with x are used. For each one, the side on which a
        // lies of the plane through lifted, c and b must match its side of the plane through
        // lifted, x and b. A zero or a sign change means x is outside, and if no triple is used, x
        // is outside too.
        if (!a || !b || !c || MAP_TripleProduct(x, *c, *b, *a) != 0.0f)
            continue;
        counted = true;
        const float da = MAP_TripleProduct(lifted, *c, *b, *a);
        const float db = MAP_TripleProduct(lifted, x, *b, *a);
        if (da == 0.0f || db == 0.0f || (da > 0.0f) != (db > 0.0f))
            return false;
    }
    return counted;
}

// Every found vertex of a must be inside b. A face a with no vertices counts as inside any
// non-empty b.
bool MAP_FaceInsideFace(const EditorFace* a, const EditorFace* b)
{
    if (b->vertices.empty())
        return false;
    for (uint32_t slot : a->vertices) {
        const EditorVertex* v = MAP_GetVertex(slot);
        if (v && !MAP_PointInsideFace(b, *v))
            return false;
    }
    return true;
}

// Returns |(a × b) · (p - q)|, which is zero when the line through p along a meets the line
// through q along b. Parallel directions return 1 rather than 0.
float MAP_SkewLinesMeasure(const MapPoint& a, const MapPoint& b, const MapPoint& p, const MapPoint& q)
{
    const MapPoint n = geometry_Cross(a, b);
    if (geometry_Dot(n, n) == 0.0f)
        return 1.0f;
    return std::fabs(geometry_Dot(n, geometry_Sub(p, q)));
}

float MAP_LineIntersectParam(const MapPoint& d, const MapPoint& e, const MapPoint& p, const MapPoint& q)
{
    // p + t d = q + s e, solved in the plane of the two axes other than the
    // largest component of n = (-d) x e.
    const MapPoint minusD = {-d.x, -d.y, -d.z};
    const MapPoint n = geometry_Cross(minusD, e);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    float d1, d2, e1, e2, w1, w2;
    const MapPoint w = geometry_Sub(q, p);
    if (az > ax && az > ay) {
        d1 = minusD.x, d2 = minusD.y, e1 = e.x, e2 = e.y, w1 = w.x, w2 = w.y;
    } else if (ax <= ay) {
        d1 = minusD.z, d2 = minusD.x, e1 = e.z, e2 = e.x, w1 = w.z, w2 = w.x;
    } else {
        d1 = minusD.y, d2 = minusD.z, e1 = e.y, e2 = e.z, w1 = w.y, w2 = w.z;
    }
    // (-d) t' + e s = w with t' = -t: Cramer's rule for t'.
    const float determinant = d1 * e2 - d2 * e1;
    // Parallel directions give a zero determinant and return 0. Take d = (1,0,0), e = (0,1,0), p =
    // (0,0,0) and q = (2,-3,0). Then n = (0,0,-1), so x and y are used: the determinant is -1,
    // tPrime is -2, and 2 is returned. p + 2d = (2,0,0), which is q + 3e.
    if (determinant == 0.0f)
        return 0.0f;
    const float tPrime = (w1 * e2 - w2 * e1) / determinant;
    return -tPrime;
}

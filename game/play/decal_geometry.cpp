// A decal's geometry on one face: the quad turned to lie flat on the face,
// clipped by the face's edge planes where it reaches past them, put in
// triangle-strip order.
#include "game/play/decal.h"

#include "core/angle.h"
#include "core/texture.h"
#include "gfx/matrix.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <vector>

static TextureRecord* decal_sheet = nullptr;

void DECAL_SetDecalTexture(TextureRecord* texture)
{
    decal_sheet = texture;
}

namespace {

struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// How far outside an edge plane a point may lie and still count as on the
// face: the planes are 16.16 values, rounded.
constexpr double DECAL_EDGE_TOLERANCE = 1.0 / 512.0;
// Points closer than this (squared, map units) are one point.
constexpr double DECAL_SAME_POINT = 0.01;
// The smallest turn of three vertices in drawing order, as the triple
// product seen from one unit in front of the face.
constexpr double DECAL_MIN_TURN = 0.01;

// A plane of the map in map units: normal and offset.
struct UnitPlane {
    Vec normal;
    double d;
    double Distance(Vec p) const { return Dot(normal, p) + d; }
};

UnitPlane ToUnits(const Plane& plane)
{
    return {{plane.a / 65536.0, plane.b / 65536.0, plane.c / 65536.0}, plane.d / 65536.0};
}

// The decal's frame on the face: its centre, its two axes in the face's
// plane and the face's normal; r is half the side of the quad.
struct DecalFrame {
    Vec origin, axisX, axisY, normal;
    double r;
};

// One collected vertex: where it lies and its place in the unit square.
struct Corner {
    Vec position;
    double unitU, unitV;
};

class DecalBuild {
public:
    DecalBuild(const MapFace& face, const DecalFrame& frame) : m_frame(frame)
    {
        m_plane = ToUnits(face.plane);
        for (const Plane& edge : face.edgePlanes)
            m_edges.push_back(ToUnits(edge));
    }

    bool InsideFace(Vec p) const
    {
        for (const UnitPlane& edge : m_edges)
            if (edge.Distance(p) > DECAL_EDGE_TOLERANCE)
                return false;
        return true;
    }

    // The point moved onto the face's plane.
    Vec OnPlane(Vec p) const { return p - m_plane.normal * m_plane.Distance(p); }

    // The point's place in the unit square of the quad: (0, 0) at the
    // corner (r, r), (1, 1) at (-r, -r).
    Corner Place(Vec p) const
    {
        const Vec local = p - m_frame.origin;
        const double x = Dot(local, m_frame.axisX), y = Dot(local, m_frame.axisY);
        return {p, (m_frame.r - x) / (2.0 * m_frame.r), (m_frame.r - y) / (2.0 * m_frame.r)};
    }

    bool InsideQuad(Vec p) const
    {
        const Vec local = p - m_frame.origin;
        const double limit = m_frame.r + DECAL_EDGE_TOLERANCE;
        return std::fabs(Dot(local, m_frame.axisX)) <= limit && std::fabs(Dot(local, m_frame.axisY)) <= limit;
    }

    // Adds the vertex unless one already collected lies on it.
    void Add(const Corner& corner)
    {
        for (const Corner& other : collected) {
            const Vec d = other.position - corner.position;
            if (Dot(d, d) < DECAL_SAME_POINT)
                return;
        }
        collected.push_back(corner);
    }

    const std::vector<UnitPlane>& Edges() const { return m_edges; }

    std::vector<Corner> collected;

private:
    DecalFrame m_frame;
    UnitPlane m_plane;
    std::vector<UnitPlane> m_edges;
};

// The binary angle as radians; a signed angle keeps its sign.
double Radians(int64_t angle)
{
    return double(angle) * (2.0 * M_PI / 4294967296.0);
}

// The quad's frame: roll about z, then the pitch about x (negated), then
// the yaw about y, at the point moved onto the face.
DecalFrame MakeFrame(const MapFace& face, const FixedVector& point, int32_t random, int32_t radius)
{
    const int32_t normal[3] = {face.plane.a, face.plane.b, face.plane.c};
    const uint32_t yaw = ANGLE_YawFromVector(normal);
    const uint32_t pitch = ANGLE_PitchFromVector(normal);
    GfxMatrix roll, tilt, turn, rotation;
    GFX_MatrixRotationZ(&roll, float(double(random) / 32767.0 * 2.0 * M_PI));
    GFX_MatrixRotationX(&tilt, float(-Radians(int32_t(pitch))));
    GFX_MatrixRotationY(&turn, float(Radians(yaw)));
    GFX_MatrixMultiply(&rotation, &roll, &tilt);
    GFX_MatrixMultiply(&rotation, &rotation, &turn);
    const auto row = [&](int i) { return Vec{rotation.m[i][0], rotation.m[i][1], rotation.m[i][2]}; };
    const UnitPlane plane = ToUnits(face.plane);
    const Vec at = {point.x / 65536.0, point.y / 65536.0, point.z / 65536.0};
    return {at - plane.normal * plane.Distance(at), row(0), row(1), plane.normal, radius / 65536.0};
}

// Puts the collected vertices around their centre, then in the zigzag
// order of a triangle strip over the polygon. False when three vertices
// in a row do not turn the same way clearly enough.
bool OrderForStrip(std::vector<Corner>& vertices, const DecalFrame& frame)
{
    Vec centre = {0, 0, 0};
    for (const Corner& v : vertices)
        centre = centre + v.position;
    centre = centre * (1.0 / double(vertices.size()));
    const auto angle = [&](const Corner& v) {
        const Vec d = v.position - centre;
        return std::atan2(Dot(d, frame.axisY), Dot(d, frame.axisX));
    };
    std::stable_sort(vertices.begin(), vertices.end(),
                     [&](const Corner& a, const Corner& b) { return angle(a) < angle(b); });
    const Vec eye = frame.origin + frame.normal;
    double turn = 0;
    for (size_t i = 0; i + 2 < vertices.size(); ++i) {
        const Vec a = vertices[i].position - eye, b = vertices[i + 1].position - eye,
                  c = vertices[i + 2].position - eye;
        const double triple = Dot(a, Cross(b, c));
        if (std::fabs(triple) < DECAL_MIN_TURN || (turn != 0 && (triple > 0) != (turn > 0)))
            return false;
        turn = triple;
    }
    std::vector<Corner> strip;
    size_t low = 0, high = vertices.size() - 1;
    strip.push_back(vertices[low++]);
    for (bool fromLow = true; low <= high; fromLow = !fromLow)
        strip.push_back(fromLow ? vertices[low++] : vertices[high--]);
    vertices.swap(strip);
    return true;
}

} // namespace

bool DECAL_BuildDecalGeometry(CObject* object, uint32_t faceIndex, const FixedVector& point, int32_t random)
{
    CDecalObject* decal = DECAL_GetDecal(object);
    const MapFace* face = MAP_GetFace(faceIndex);
    if (!decal)
        return false;
    decal->piece.vertices.clear();
    const DecalDefaults& v = decal->values;
    if (!face || face->vertexIndices.size() < 3 || v.radius <= 0)
        return false;
    const DecalFrame frame = MakeFrame(*face, point, random, v.radius);
    DecalBuild build(*face, frame);

    // The corners in the table's order: 1 (r, -r), 2 (-r, -r), 3 (r, r),
    // 4 (-r, r).
    static const double offsets[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    Corner corners[4];
    bool allInside = true;
    for (int i = 0; i < 4; ++i) {
        const Vec p = build.OnPlane(frame.origin + frame.axisX * (offsets[i][0] * frame.r) +
                                    frame.axisY * (offsets[i][1] * frame.r));
        corners[i] = build.Place(p);
        allInside = allInside && build.InsideFace(p);
    }

    if (allInside) {
        build.collected.assign(corners, corners + 4);
    } else {
        for (uint32_t index : face->vertexIndices) {
            const MapVertex* vertex = MAP_GetVertex(index);
            if (!vertex)
                continue;
            const Vec p = {vertex->x / 65536.0, vertex->y / 65536.0, vertex->z / 65536.0};
            if (build.InsideQuad(p)) {
                Corner corner = build.Place(p);
                corner.unitU = std::clamp(corner.unitU, 0.0, 1.0);
                corner.unitV = std::clamp(corner.unitV, 0.0, 1.0);
                build.Add(corner);
            }
        }
        for (const Corner& corner : corners)
            if (build.InsideFace(corner.position))
                build.Add(corner);
        // The quad's edges 1-2, 2-4, 4-3 and 3-1 where they cross an edge
        // plane of the face.
        static const int edges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
        for (const auto& edge : edges) {
            const Corner& a = corners[edge[0]];
            const Corner& b = corners[edge[1]];
            for (const UnitPlane& plane : build.Edges()) {
                const double da = plane.Distance(a.position), db = plane.Distance(b.position);
                if ((da <= 0) == (db <= 0))
                    continue;
                const double t = da / (da - db);
                const Vec p = a.position + (b.position - a.position) * t;
                if (build.InsideFace(p))
                    build.Add({p, a.unitU + (b.unitU - a.unitU) * t, a.unitV + (b.unitV - a.unitV) * t});
            }
        }
        if (build.collected.size() < 3)
            return false;
        if (build.collected.size() > 3 && !OrderForStrip(build.collected, frame))
            return false;
    }

    // Texture coordinates of the cell in the sheet; without a sheet, the
    // unit square.
    const double sheetWidth = decal_sheet && decal_sheet->imageWidth ? decal_sheet->imageWidth : 0.0;
    const double sheetHeight = decal_sheet && decal_sheet->imageHeight ? decal_sheet->imageHeight : 0.0;
    const Vec normal = frame.normal;
    for (const Corner& c : build.collected) {
        MapRenderVertex vertex;
        vertex.x = float(c.position.x);
        vertex.y = float(c.position.y);
        vertex.z = float(c.position.z);
        vertex.nx = float(normal.x);
        vertex.ny = float(normal.y);
        vertex.nz = float(normal.z);
        vertex.colour = v.colour;
        vertex.u = float(sheetWidth > 0 ? (v.x + c.unitU * v.width) / sheetWidth : c.unitU);
        vertex.v = float(sheetHeight > 0 ? (v.y + c.unitV * v.height) / sheetHeight : c.unitV);
        vertex.lightU = float(c.unitU);
        vertex.lightV = float(c.unitV);
        decal->piece.vertices.push_back(vertex);
    }
    return true;
}

void DECAL_OffsetVertices(CObject* object, const float offset[3])
{
    CDecalObject* decal = DECAL_GetDecal(object);
    if (!decal)
        return;
    for (MapRenderVertex& vertex : decal->piece.vertices) {
        vertex.x -= offset[0];
        vertex.y -= offset[1];
        vertex.z -= offset[2];
    }
}

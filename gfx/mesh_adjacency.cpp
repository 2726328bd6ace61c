// Face adjacency of a mesh: vertices merged into points by position, then
// each directed edge matched with the edge that runs the other way.
#include "gfx/gfx_internal.h"
#include "gfx/mesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

struct PositionKey {
    u32 x, y, z;
    bool operator==(const PositionKey&) const = default;
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        // Multiplies each coordinate's bits by a different odd constant and shifts the z term, so
        // points that differ only by swapped axes seldom share a bucket.
        return (size_t)(k.x * 0x9E3779B1u) ^ ((size_t)k.y * 0x85EBCA77u) ^ ((size_t)k.z * 0xC2B2AE3Du << 1);
    }
};

// Exact-match key: only coordinates with identical bits give the same key, once -0 is folded into
// 0.
u32 float_key(float value) {
    if (value == 0.0f)
        value = 0.0f; // -0 and 0 are one point
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Index of the epsilon-wide cell that holds value. It is computed in double and clamped so huge
// coordinates fit an i64. Infinities and NaN go to cell 0, but they then fail the distance test,
// so such points keep themselves as representatives.
i64 cell(float value, float size) {
    const double c = std::floor((double)value / size);
    return std::isfinite(c) ? (i64)std::clamp(c, -1e15, 1e15) : 0;
}

struct CellKey {
    i64 x, y, z;
    bool operator==(const CellKey&) const = default;
};

struct CellHash {
    size_t operator()(const CellKey& k) const {
        return (size_t)(k.x * 73856093) ^ (size_t)(k.y * 19349663) ^ (size_t)(k.z * 83492791);
    }
};

// For each vertex, the first vertex at its position (within epsilon).
std::vector<u32> point_representatives(const u8* vertices, u32 count, u32 stride, u32 offset, float epsilon) {
    std::vector<u32> reps(count);
    auto position = [&](u32 v) {
        GfxVector3 p;
        std::memcpy(&p, vertices + (size_t)v * stride + offset, 12);
        return p;
    };
    // A zero, negative or NaN epsilon means exact matching: the first vertex with bit-equal
    // position represents every later one. For example, vertices 0 and 5 both at (1, 2, 3) both
    // map to 0.
    if (!(epsilon > 0.0f)) {
        std::unordered_map<PositionKey, u32, PositionHash> first;
        first.reserve(count);
        for (u32 v = 0; v < count; v++) {
            const GfxVector3 p = position(v);
            reps[v] = first.try_emplace({float_key(p.x), float_key(p.y), float_key(p.z)}, v).first->second;
        }
        return reps;
    }
    // Cells as wide as epsilon: a point within epsilon lies in one of the 27
    // cells around its own.
    std::unordered_map<CellKey, std::vector<u32>, CellHash> cells;
    for (u32 v = 0; v < count; v++) {
        const GfxVector3 p = position(v);
        const CellKey key{cell(p.x, epsilon), cell(p.y, epsilon), cell(p.z, epsilon)};
        // The search stops at the first close vertex it finds. When several are near, the scan
        // order over the 27 cells decides the representative, not the vertex index.
        u32 found = v;
        for (i64 dx = -1; dx <= 1 && found == v; dx++)
            for (i64 dy = -1; dy <= 1 && found == v; dy++)
                for (i64 dz = -1; dz <= 1 && found == v; dz++) {
                    auto near = cells.find({key.x + dx, key.y + dy, key.z + dz});
                    if (near == cells.end())
                        continue;
                    for (u32 other : near->second) {
                        const GfxVector3 q = position(other);
                        if (std::fabs(p.x - q.x) <= epsilon && std::fabs(p.y - q.y) <= epsilon &&
                            std::fabs(p.z - q.z) <= epsilon) {
                            found = other;
                            break;
                        }
                    }
                }
        reps[v] = found;
        // Only representatives enter the grid, so every vertex maps to a vertex that maps to
        // itself.
        if (found == v)
            cells[key].push_back(v);
    }
    return reps;
}

// A directed edge between representative points. Sorting by (from, to, corner) puts all runs of
// one edge side by side, so the reversed edge can be found by binary search.
struct Edge {
    u32 from, to, corner; // corner = face * 3 + i
    bool operator<(const Edge& other) const {
        return from != other.from ? from < other.from : to != other.to ? to < other.to : corner < other.corner;
    }
};

} // namespace

GfxResult GfxMesh::GenerateAdjacency(float epsilon, u32* adjacency) const {
    if (!adjacency)
        return GFX_ERR_INVALID_CALL;
    std::vector<u32> reps;
    // If several elements match, the last one wins. Only 12 bytes are read, so the fourth
    // component of a FLOAT4 position is ignored.
    i32 position = -1;
    for (u32 i = 0; i < m_elementCount; i++)
        if (m_elements[i].usage == GFX_DECLUSAGE_POSITION && m_elements[i].usageIndex == 0 &&
            (m_elements[i].type == GFX_DECLTYPE_FLOAT3 || m_elements[i].type == GFX_DECLTYPE_FLOAT4))
            position = (i32)m_elements[i].offset;
    if (position >= 0) {
        reps = point_representatives(m_vertexBuffer->cpu.data(), m_numVertices, m_stride, (u32)position, epsilon);
    } else {
        // Without a float position, every vertex is its own point, so only faces that share index
        // values can be neighbours.
        reps.resize(m_numVertices);
        for (u32 v = 0; v < m_numVertices; v++)
            reps[v] = v;
    }
    auto point = [&](u32 corner) {
        const u32 vertex = GetIndex(corner);
        // An index past the vertex count is used as it stands instead of indexing reps.
        return vertex < m_numVertices ? reps[vertex] : vertex;
    };
    const u32 corners = m_numFaces * 3;
    std::vector<Edge> edges(corners);
    for (u32 corner = 0; corner < corners; corner++) {
        // Each corner's edge runs to the next corner of the same face: corner 5 (face 1, i = 2)
        // wraps to corner 3.
        const u32 next = corner % 3 == 2 ? corner - 2 : corner + 1;
        edges[corner] = {point(corner), point(next), corner};
    }
    // The sorted copy serves the lookups, while edges stays in corner order so that
    // adjacency[corner] can be written directly.
    std::vector<Edge> sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    for (u32 corner = 0; corner < corners; corner++) {
        const Edge& edge = edges[corner];
        adjacency[corner] = GFX_NO_NEIGHBOUR;
        // An edge whose two ends merged into one point has no neighbour.
        if (edge.from == edge.to)
            continue;
        // Corner 0 is the smallest possible, so lower_bound lands on the first edge that runs
        // to→from.
        auto match = std::lower_bound(sorted.begin(), sorted.end(), Edge{edge.to, edge.from, 0});
        for (; match != sorted.end() && match->from == edge.to && match->to == edge.from; ++match)
            if (match->corner / 3 != corner / 3) {
                adjacency[corner] = match->corner / 3;
                break;
            }
    }
    return GFX_OK;
}

// Culling: the view frustum in the game's 16.16 world, and the occlusion
// queries of octree nodes, mesh objects and their shadows, with the proxy
// shapes drawn inside them.
#include "renderer/d3d_map_data.h"

#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "renderer/d3d_renderer.h"
#include "game/world/mesh.h"
#include "game/world/octree.h"

#include <cmath>

// Planes 0 and 1 bound clip-space x from either side, 2 and 3 bound y, and plane 4 keeps z at or
// above 0. There is no far plane, so nothing is culled for distance alone. Each plane ends as (a,
// b, c, d) with a unit normal in 16.16, so a·p + d is a signed distance in 16.16 world units.
void RENDERER_BuildFrustum(const GfxMatrix& m, FrustumPlane planes[5])
{
    // Columns 1 to 4 of the matrix, row by row; the near plane is column 3
    // alone (clip-space z from 0).
    const int columns[5][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 0}};
    for (int p = 0; p < 5; p++) {
        double coefficient[4];
        for (int row = 0; row < 4; row++) {
            const int column = columns[p][0];
            const int sign = columns[p][1];
            coefficient[row] = p == 4 ? double(m.m[row][2]) : double(m.m[row][3]) + sign * double(m.m[row][column]);
        }
        int64_t stored[4];
        for (int k = 0; k < 4; k++)
            stored[k] = int64_t(coefficient[k] * 65536.0);
        // n is the normal's length in plain units, and dividing by it gives the normal a length of
        // 65536, which is 1.0. Example: coefficients (0, 0, 2, 4) store as (0, 0, 131072, 262144),
        // n is 2, and the plane becomes (0, 0, 65536, 131072).
        const double n = std::sqrt(double(stored[0]) * double(stored[0]) + double(stored[1]) * double(stored[1]) +
                                   double(stored[2]) * double(stored[2])) /
                         65536.0;
        // A zero normal cannot be divided by. Kept as it is, the box test reduces to d > 0 for
        // every box.
        if (n == 0.0) {
            planes[p] = FrustumPlane{stored[0], stored[1], stored[2], stored[3]};
            continue;
        }
        planes[p] = FrustumPlane{int64_t(double(stored[0]) / n), int64_t(double(stored[1]) / n),
                                 int64_t(double(stored[2]) / n), int64_t(double(stored[3]) / n)};
    }
}

// Conservative: a box is rejected only when all eight corners lie outside one and the same plane,
// so a large box that passes a frustum corner on the outside may still count as inside.
bool RENDERER_BoxInFrustum(const FrustumPlane planes[5], const Box& box)
{
    const int64_t xs[2] = {box.minX, box.maxX}, ys[2] = {box.minY, box.maxY}, zs[2] = {box.minZ, box.maxZ};
    for (int p = 0; p < 5; p++) {
        const FrustumPlane& plane = planes[p];
        bool inside = false;
        for (int corner = 0; corner < 8 && !inside; corner++) {
            // Bits 0, 1 and 2 of the corner pick min or max of x, y and z. Each product is 16.16
            // times 16.16, so the shift brings the sum back to 16.16 before d is added.
            const int64_t dot = plane.a * xs[corner & 1] + plane.b * ys[(corner >> 1) & 1] + plane.c * zs[corner >> 2];
            // Strictly positive, so a corner exactly on the plane counts as outside. The first
            // corner inside ends the search for this plane.
            inside = (dot >> 16) + plane.d > 0;
        }
        if (!inside)
            return false;
    }
    return true;
}

bool CD3DRenderer::CreateMeshObjectQueries(CMapObject* object)
{
    CMeshMapObject* mesh = dynamic_cast<CMeshMapObject*>(object);
    if (!mesh)
        return true;
    // Old queries are released first, so a second call replaces them. A null result is left for
    // IssueBodyQuery and IssueShadowQuery to skip.
    GFX_SafeRelease(mesh->queryA);
    GFX_SafeRelease(mesh->queryB);
    mesh->queryA = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    mesh->queryB = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    return true;
}

bool CD3DRenderer::CreateOctreeNodeQuery(OctreeNode* node)
{
    GFX_SafeRelease(node->occlusionQuery);
    node->occlusionQuery = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    return true;
}

bool CD3DRenderer::CreateOctreeNodeVertexBuffer(uint32_t length, OctreeNode* node)
{
    GFX_SafeRelease(node->boxVertexBuffer);
    node->boxVertexBuffer = GFX_CreateVertexBuffer(length, 0, 0x252, GFX_POOL_MANAGED);
    return true;
}

void CD3DRenderer::IssueNodeQuery(OctreeNode* node)
{
    if (!node->occlusionQuery || !node->boxVertexBuffer)
        return;
    // Each of the six sides is four vertices drawn as a fan of two triangles, so the buffer must
    // hold 24 vertices laid out this way.
    GFX_SetStreamSource(0, node->boxVertexBuffer, 0, sizeof(MapRenderVertex));
    GFX_IssueQuery(node->occlusionQuery, GFX_ISSUE_BEGIN);
    for (uint32_t side = 0; side < 6; side++)
        GFX_DrawPrimitive(GFX_PT_TRIANGLEFAN, side * 4, 2);
    GFX_IssueQuery(node->occlusionQuery, GFX_ISSUE_END);
    m_counters.queriesIssued++;
}

// The proxy of an object query: the bounding mesh (x and z -1..1, y 0..2)
// with its root frame scaled by half the box's extent and placed at (x,
// minimum y, z), drawn through its frame tree. Before a map load has set
// the bounding mesh, a box of the same shape stands in for it.
void CD3DRenderer::DrawQueryBox(const Box& box, float x, float z)
{
    GfxMatrix scaling, translation, world;
    // Dividing by 131072 turns a 16.16 extent into half its world size. A box 131072 wide (2
    // units) scales the -1..1 mesh by 1, and a height of h units maps the mesh's 0..2 in y to 0..h
    // above minY.
    GFX_MatrixScaling(&scaling, float(int64_t(box.maxX) - box.minX) / 131072.0f,
                      float(int64_t(box.maxY) - box.minY) / 131072.0f, float(int64_t(box.maxZ) - box.minZ) / 131072.0f);
    GFX_MatrixTranslation(&translation, x / 65536.0f, float(box.minY) / 65536.0f, z / 65536.0f);
    // Scale then translate, so the proxy is sized about its own base before it is moved.
    GFX_MatrixMultiply(&world, &scaling, &translation);
    if (MeshFrame* root = m_boundingMesh ? m_boundingMesh->frameRoot : nullptr; root && m_effect) {
        // The bounding mesh's root frame is overwritten on each call, and frame matrices are
        // recomputed from identity so that child frames follow it.
        root->transformationMatrix = world;
        MESH_UpdateFrameMatrices(root, MESH_GetIdentityMatrix());
        RenderFrameHierarchy(root, nullptr, nullptr, false, MESHDRAW_ALL);
        GFX_SetTransform(GFX_TS_WORLD, &m_world);
        return;
    }
    // Every side clockwise seen from outside, as the octree's node boxes.
    static const float corners[24][3] = {
        {-1, 0, -1}, {-1, 0, 1}, {-1, 2, 1}, {-1, 2, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1},
        {1, 0, 1}, {1, 0, -1}, {1, 2, -1}, {1, 2, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 2, -1}, {1, 2, -1},
        {-1, 2, -1}, {-1, 2, 1}, {1, 2, 1}, {1, 2, -1}, {-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    MapRenderVertex vertices[24] = {};
    for (int i = 0; i < 24; i++) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].z = corners[i][2];
        vertices[i].colour = 0xFFFFFFFFu;
    }
    GFX_SetTransform(GFX_TS_WORLD, &world);
    GFX_SetFVF(0x252);
    for (int side = 0; side < 6; side++)
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, &vertices[side * 4], sizeof(MapRenderVertex));
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
}

void CD3DRenderer::IssueBodyQuery(CMeshMapObject* object)
{
    if (!object->queryA)
        return;
    GFX_IssueQuery(object->queryA, GFX_ISSUE_BEGIN);
    // The proxy sits at the object's x and z but starts at the box's own minY.
    DrawQueryBox(*object->GetBoundingBox(), float(object->position.x), float(object->position.z));
    GFX_IssueQuery(object->queryA, GFX_ISSUE_END);
    m_counters.queriesIssued++;
}

void CD3DRenderer::IssueShadowQuery(CMeshMapObject* object)
{
    if (!object->queryB)
        return;
    const Box& box = object->shadowBox;
    GFX_IssueQuery(object->queryB, GFX_ISSUE_BEGIN);
    // Centred on the shadow box itself. The sums are taken in 64 bits, so two large 32-bit bounds
    // cannot overflow. Example: minX -65536 and maxX 196608 give x 65536.
    DrawQueryBox(box, float((int64_t(box.minX) + box.maxX) / 2), float((int64_t(box.minZ) + box.maxZ) / 2));
    GFX_IssueQuery(object->queryB, GFX_ISSUE_END);
    m_counters.queriesIssued++;
}

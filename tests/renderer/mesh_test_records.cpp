/*
 * Loads mesh records through the test renderer and frees their animation controller and frame tree
 * on destruction. A document is first written to .x bytes, so both Load overloads reach the
 * renderer's LoadMesh the same way. The file also collects a tree's mesh containers and builds
 * flat-shaded triangle meshes.
 */
#include "tests/renderer/mesh_test_records.h"

#include "gfx/xfile_writer.h"
#include "renderer/d3d_mesh.h"
#include "tests/renderer/renderer_test_support.h"

TestMeshRecord::~TestMeshRecord()
{
    GFX_Release(record.animController);
    if (record.frameRoot) {
        CD3DAllocateHierarchy allocator;
        // The frame tree is freed only when loading produced one; a fresh allocator is enough to
        // release it.
        GFX_FrameDestroy(record.frameRoot, &allocator);
    }
}

void TestMeshRecord::Load(const XFileDocument& document)
{
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    Load(bytes);
}

void TestMeshRecord::Load(const std::string& bytes)
{
    TEST_Renderer()->LoadMesh(&record, bytes.data(), uint32_t(bytes.size()));
}

static void test_Containers(MeshFrame* frame, std::vector<MeshContainer*>& out)
{
    // Siblings are walked by the loop and children by recursion, so a frame's containers come
    // before its children's.
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            out.push_back(static_cast<MeshContainer*>(c));
        test_Containers(static_cast<MeshFrame*>(frame->firstChild), out);
    }
}

std::vector<MeshContainer*> TEST_Containers(MeshFrame* root)
{
    std::vector<MeshContainer*> out;
    test_Containers(root, out);
    return out;
}

XFileMesh TEST_FlatTriangles(const std::vector<GfxVector3>& corners)
{
    XFileMesh mesh;
    mesh.name = "Triangles";
    mesh.positions = corners;
    mesh.hasNormals = true;
    // Each run of three corners makes one face, with corner indices 3f, 3f+1 and 3f+2.
    for (size_t f = 0; f * 3 < corners.size(); ++f) {
        const GfxVector3 a = corners[f * 3], b = corners[f * 3 + 1], c = corners[f * 3 + 2];
        const GfxVector3 u = b - a, v = c - a;
        // This is the cross product u × v, so winding sets the side. For a=(0,0,0), b=(1,0,0),
        // c=(0,0,1): u=(1,0,0), v=(0,0,1), n=(0,-1,0).
        GfxVector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        GFX_Vec3Normalize(&n, &n);
        mesh.normals.push_back(n);
        mesh.faceSizes.push_back(3);
        for (uint32_t k = 0; k < 3; ++k) {
            mesh.faceIndices.push_back(uint32_t(f * 3 + k));
            // All three corners of face f share normal f, which makes the shading flat.
            mesh.faceNormalIndices.push_back(uint32_t(f));
        }
    }
    return mesh;
}

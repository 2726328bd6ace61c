// Mesh records loaded by the renderer straight from a .x document, for the
// renderer's mesh tests; each frees its hierarchy and controller.
#pragma once

#include "gfx/xfile.h"
#include "game/world/mesh.h"

#include <string>

struct TestMeshRecord {
    TestMeshRecord() = default;
    TestMeshRecord(const TestMeshRecord&) = delete;
    TestMeshRecord& operator=(const TestMeshRecord&) = delete;
    ~TestMeshRecord();
    // Written in the document's own form and loaded through the renderer.
    void Load(const XFileDocument& document);
    void Load(const std::string& bytes);
    MeshRecord record;
};

// The mesh containers of a tree in walk order (frame, its containers, its
// children, then its siblings).
std::vector<MeshContainer*> TEST_Containers(MeshFrame* root);

// A frame holding a mesh of the given triangles (three positions each),
// one normal per triangle (flat) and no materials.
XFileMesh TEST_FlatTriangles(const std::vector<GfxVector3>& corners);

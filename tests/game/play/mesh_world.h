// Mesh map objects on a real animation controller: a GameWorld whose
// package holds a small skinned test mesh ("rig.x"), the mesh types and AI
// scripts given, with a renderer that builds mesh hierarchies on the CPU
// (no OpenGL), and optionally a map running.
#pragma once

#include "game/play/mesh_map_object.h"
#include "gfx/xfile.h"
#include "tests/game/play/game_world.h"

#include <memory>
#include <string>
#include <vector>

// The test mesh: a two-bone rig ("Hip", and "Head" above it) with the sets
// "walk" (1.0 s, looping, turns the hip), "attack" (1.0 s, nods the head),
// "blink" (0.2 s) and "look" (the head turned +75 degrees at tick 10 and
// -75 degrees at tick 20, held to tick 30).
std::string MESHWORLD_RigMesh();

// A frame of a mesh file at a translation from its parent.
XFileFrame MESHWORLD_Frame(const char* name, GfxVector3 at);

// Loads meshes as the game renderer does, without a device: the frame
// hierarchy with its skin and the animation controller.
class CMeshBuildingRenderer : public CLightmapRenderer {
public:
    bool LoadMesh(MeshRecord* mesh, const void* data, uint32_t length) override;
};

class MeshWorld {
public:
    // The definitions go into "objectdef/test.txt", each script into
    // "aiscripts/<name>"; with running, the test map is loaded and runs.
    MeshWorld(const std::string& objectdefs, const std::vector<GameFile>& scripts, bool running);
    ~MeshWorld();

    // A new object of the type at the origin (through its Create callback).
    static CMeshMapObject* Create(const char* type);
    // The object's script variable by name (-1 when it has none).
    static int32_t Variable(const CMapObject* object, const char* name);
    // Runs the object's tick that many times.
    static void Tick(CMeshMapObject* object, int ticks);

    CMeshBuildingRenderer* renderer = nullptr;

private:
    std::unique_ptr<GameWorld> m_world;
};

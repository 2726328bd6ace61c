// CMeshMapObject: the map object drawn with a mesh. Here it holds what the
// map's mesh precache needs: the mesh file, the loaded record, the scale
// that fits the mesh to the object, and the texture override records.
#pragma once

#include "game/map_object.h"

#include <vector>

struct MeshRecord;
struct TextureRecord;

class CMeshMapObject : public CMapObject {
public:
    void PrecacheMesh() override;
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;

    char meshFile[260] = "";
    MeshRecord* mesh = nullptr;
    float meshScale[3] = {};
    uint8_t scaleComputed = 0;
    std::vector<TextureRecord*> firstNameTextures;  // of each texture override pair
    std::vector<TextureRecord*> secondNameTextures;
};

void MESHMAPOBJECT_LendClass();

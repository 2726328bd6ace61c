// Camera-texture objects: an invisible marker whose view of the map is shown
// on the faces it collects, the faces tagged with the number its first
// property names. The renderer makes two textures per object and draws the
// view into one of them each frame.
#pragma once

#include "game/play/map_object.h"

#include <cstdint>
#include <vector>

class CCameraTextureObject : public CMapObject {
public:
    // After the common record: the first property's number becomes the tag,
    // and the faces of that tag are collected.
    void ReadMapTail(CMemoryFile& record) override;
    // The faces of the object's tag, in face order; none for tag 0.
    void CollectFaces();

    std::vector<uint32_t> faces; // the faces that show the view
};

// Lends CCameraTextureObject to "CameraTextureObject".
void CAMERATEXTURE_LendClass();

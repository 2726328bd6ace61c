// Camera-texture objects: a view of the map from the object's place, shown
// on the faces it lists. The renderer makes two textures per object and
// draws the view into one of them each frame.
#pragma once

#include "game/map_object.h"

#include <cstdint>
#include <vector>

class CCameraTextureObject : public CMapObject {
public:
    std::vector<uint32_t> faces; // the faces that show the view
};

void CAMERATEXTURE_LendClass();

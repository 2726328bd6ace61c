// Lasers: a beam from the object's place along its yaw and pitch, drawn as
// a quad turned toward the eye. Here it holds what the beam draw reads.
#pragma once

#include "game/map_object.h"

#include <cstdint>

struct TextureRecord;

class CLaserObject : public CMapObject {
public:
    float beamLength = 0;              // map units
    uint32_t colour = 0xFFFFFFFFu;     // ARGB
    int32_t beamWidth = 0;             // 16.16
    TextureRecord* texture = nullptr;  // null: no texture
};

void LASER_LendClass();

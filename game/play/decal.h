// Decals: textured quads laid flat on map faces (bullet holes, scorches,
// splats). A decal type, derived from "DecalObject", names a cell of the
// shared sheet "decals.png", a size and a colour, and may fade out. The map
// module places a decal on a face and its coplanar neighbours; this module
// builds each piece's geometry on its face (the quad clipped by the face's
// edge planes), keeps it off its face's list when removed, fades it and
// saves it.
#pragma once

#include "game/world/map_records.h"
#include "game/world/object.h"

#include <cstdint>

struct FixedVector;
struct TextureRecord;

// A decal type's default instance: what its definition sets.
struct DecalDefaults {
    int32_t radius;       // 16.16: half the side of the quad
    int32_t x, y;         // top-left pixel of the cell in the sheet
    int32_t width, height; // cell size in pixels
    uint32_t colour;      // 0xFFRRGGBB
    uint32_t fadeAmount;  // alpha << 24 | red << 16 | green << 8 | blue
    int32_t fadeStartTime, fadeTime; // ticks
};

class CDecalObject final : public CObject {
public:
    // Takes the type's values; age 0, on no face, removed on revive.
    void Initialize();
    // Decals are drawn by the renderer from their faces.
    void Render() override {}

    // The vertices on the face (the renderer's layout; the unit-square
    // place in the lightmap coordinates), in triangle-strip order.
    DecalPiece piece;
    int32_t faceIndex = -1;
    DecalDefaults values = {};
    int32_t age = 0;
    uint8_t removeOnRevive = 1;
};

// The decal, or null for any other object.
CDecalObject* DECAL_GetDecal(CObject* object);
const CDecalObject* DECAL_GetDecal(const CObject* object);
DecalDefaults* DECAL_GetDefaults(const ObjectType* type);

// Lends the class to the built-in type "DecalObject".
void DECAL_LendClass();

// The sheet every build takes its texture coordinates from (its size in
// pixels); told at the texture precache.
void DECAL_SetDecalTexture(TextureRecord* texture);

// Builds the decal's vertices on the face around the point (16.16), turned
// by random / 32767 of a full turn: the whole quad when it lies inside the
// face, else the part of it on the face. False when nothing of it is on the
// face. The map module lists the decal on the face.
bool DECAL_BuildDecalGeometry(CObject* decal, uint32_t faceIndex, const FixedVector& point, int32_t random);
// The face the decal lies on (-1 for none).
void DECAL_SetFaceIndex(CObject* decal, int32_t faceIndex);
// Half the side of the quad, 16.16.
int32_t DECAL_GetRadius(const CObject* decal);
// A tagged face that moved since the map was loaded: offset is its
// displacement (map units). The renderer draws a tagged face where it was
// loaded, moved by its group's transform, so the decal's vertices go back
// by the displacement to ride along with the face.
void DECAL_OffsetVertices(CObject* decal, const float offset[3]);
// The decal's geometry for the renderer; null for another object.
const DecalPiece* DECAL_GetPiece(const CObject* decal);
// A checkpoint keeps the decals made so far: reviving no longer removes it.
void DECAL_ClearRemoveOnRevive(CObject* decal);

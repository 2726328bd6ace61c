// Coronas: a glow sprite placed in the map. Drawing only queues the corona
// with the renderer, which reads its occlusion query into the visible flag
// once a frame; the tick fades the alpha in while the corona is seen and
// out while it is hidden, so a hidden corona fades instead of vanishing.
#pragma once

#include "game/play/map_object.h"

#include <cstdint>

struct GfxQuery;
struct TextureRecord;

// What a corona type's default instance gives its objects, after the map
// object's part: the keys "texture" and "size".
struct CoronaDefaults {
    MapObjectDefaults base;
    char textureName[128];
    float size;
};

class CCoronaObject : public CMapObject {
public:
    // Releases the query (an unload deletes objects without removing them).
    ~CCoronaObject() override;
    // The map object's set-up, the texture and size of the type, the query.
    void Initialize() override;
    // The colour word after the common record: its bytes in the file are
    // blue, green, red and alpha; alpha is also the target.
    void ReadMapTail(CMemoryFile& record) override;
    // Queues the corona with the renderer.
    void Render() override;
    // Alpha 32 a tick up to the target while visible, down to 0 while not;
    // the packed colour follows a change.
    void Fade();

    GfxQuery* query = nullptr;
    uint32_t red = 255, green = 255, blue = 255;
    int32_t alpha = 255, targetAlpha = 255;
    uint32_t colour = 0xFFFFFFFFu; // ARGB
    float size = 0;
    char textureName[128] = "";
    TextureRecord* texture = nullptr;
    uint8_t visible = 0; // written by the renderer
};

// The corona's fade step per tick.
constexpr int32_t CORONA_FADE_STEP = 32;

// The defaults of the small invisible types (coronas, camera textures,
// spawners): radius 8, height 16, a first speed of 4 and the flags
// "nogravity", "nocollision" and "nocollisionagainst".
void CORONA_SetMarkerDefaults(ObjectType& type);

// Lends CCoronaObject to "CoronaObject".
void CORONA_LendClass();

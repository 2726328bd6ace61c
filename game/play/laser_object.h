// Lasers: a beam that scripts and weapons fire. It starts at its origin and
// runs along its yaw and pitch as far as it reaches; it lives for a set
// time, grows thicker, fades out at the end and hurts what it passes
// through. A laser is a plain object, not a map object: it stands in no
// tree and nothing collides with it. The renderer draws it as a quad along
// the beam, turned toward the eye.
#pragma once

#include "game/world/collision_geometry.h"
#include "game/world/object.h"

#include <cstdint>

struct ObjectType;
struct TextureRecord;

// What a laser type's default instance gives its lasers.
struct LaserDefaults {
    uint8_t red, green, blue;  // key "color"
    int32_t thickness;         // 16.16; key "thickness" (8 by default)
    int32_t growth;            // 16.16 per tick; key "growth"
    int32_t lifetime;          // ticks, 0 for ever; key "lifetime"
    int32_t fadeOutTime;       // ticks; key "fadeouttime"
    char textureName[128];     // key "texture"
    int32_t damage[3];         // per skill class; key "damage"
};

class CLaserObject final : public CObject {
public:
    // Colour, thickness, growth, times, texture and damage of the type; no
    // length and age 0. Whoever fires it sets the origin and the angles.
    void Initialize();
    // Ages, fades and grows the beam, and hurts what it passes through
    // (environment damage); nothing while the map's time stands still.
    void Tick();
    // The packed colour from the channels and the alpha.
    void SetAlpha(uint32_t alpha);

    FixedVector origin = {};
    uint32_t angles[3] = {};    // yaw, pitch, and a third word kept for saved games
    float length = 0;           // map units: how far the beam reaches
    int32_t age = 0;            // ticks
    uint8_t red = 255, green = 255, blue = 255;
    uint32_t colour = 0xFFFFFFFFu; // ARGB
    int32_t thickness = 0x80000;   // 16.16
    int32_t growth = 0;
    int32_t lifetime = 0;
    int32_t fadeOutTime = 0;
    char textureName[128] = "";
    TextureRecord* texture = nullptr; // null: no texture
    int32_t damage[3] = {};
};

// The object as a laser, or null.
CLaserObject* LASER_Get(CObject* object);

// Lends CLaserObject to "LaserObject".
void LASER_LendClass();
// What the script commands ask of a laser: its place and its length.
void LASER_PlaceLaser(CObject* laser, const FixedVector& start, uint32_t yaw, uint32_t pitch);
void LASER_SetLaserLength(CObject* laser, float length);

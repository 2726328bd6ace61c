// A running map for the light tests: a room 1024 units wide and 256 high
// with a wall across its middle (x -2 to 2, z -200 to 200, 200 high) and a
// tagged platform (tag 7, face tag group 0) at x and z 300 to 340, y 50;
// the player starts in a corner, away from everything. Lights and lit
// objects are placed by the tests.
#pragma once

#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "tests/game/play/game_world.h"

#include <array>
#include <memory>

// A map object drawn with dynamic lighting that moves as the map object
// class does: the lit object of these tests.
class CLitObject : public CMapObject {
public:
    bool IsDynamicallyLit() const override { return true; }
};

class LightWorld {
public:
    LightWorld();
    ~LightWorld();

    // A lit object (radius 8, height 16, no gravity) standing at the point
    // (whole units), in the trees.
    static CMapObject* AddLit(float x, float y, float z);
    // A mesh object of the built-in type drawn with the world's bounding
    // box mesh, standing at the point.
    static CMeshMapObject* AddMesh(float x, float y, float z);
    // A light of the type at the point with its radius, intensity, colour
    // and falloff, in the trees and on the faces it lights; not yet linked
    // to objects.
    static CLightObject* AddLight(const char* type, float x, float y, float z, float radius, float intensity = 1.0f,
                                  std::array<float, 3> colour = {1, 1, 1}, uint32_t fade = 0);
    // Moves the object to the point (whole units) as scripts do.
    static void Place(CMapObject* object, float x, float y, float z);
    // The object's link to the light, or null.
    static const LightLink* Link(const CMapObject* object, const CObject* light);
    // Runs the object tick (the main-thread pass, then the eight workers).
    static void Tick(int ticks = 1);

private:
    std::unique_ptr<GameWorld> m_world;
};

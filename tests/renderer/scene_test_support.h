// The sample data's game for the 3D frame: the engine modules a map load
// uses, the gameplay classes with the decals and the extra textures, the
// real renderer (TEST_Renderer) with the main effect, and a camera at the
// player's eyes. Used by the scene tests
// and the renderer benchmark.
#pragma once

#include "core/renderer.h"

#include <cstdint>
#include <vector>

class SampleGame {
public:
    SampleGame();
    ~SampleGame();
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    // Loads the map through the loading thread and the map module's ticks
    // until it runs; false when it does not.
    bool LoadMap(const char* name);
    // Draws frames (start, 3D frame, end) into a target of the display's
    // size, and more until one has every occlusion answer it asked for
    // (a busy machine's rasteriser may answer past a frame's waits); that
    // frame's pixels, top row first.
    std::vector<uint32_t> Frames(int count);
    // One frame, nothing read back; true when it had every occlusion answer.
    bool Frame();
    // Writes the last frame drawn as an image file.
    bool Save(const char* path);
    // Where a map point lands on the screen (pixels).
    void Project(float x, float y, float z, float& sx, float& sy) const;

    // The camera: at the player, this many units above its feet.
    static constexpr int32_t EYE_HEIGHT = 56;
    static RenderView view;

private:
    struct Target;
    Target* m_target = nullptr;
};

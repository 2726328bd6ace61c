// CParticleObject: a small textured sprite with its own motion, colour,
// size, spin and sprite-sheet animation. Here it holds what the renderer
// draws; spawning, ticking and the particle keys come with the gameplay
// code.
#pragma once

#include "world/object.h"
#include "world/plane.h"

#include <cstdint>

struct TextureRecord;

// Particle flags.
constexpr uint32_t PARTICLE_ADDITIVE = 0x1;
constexpr uint32_t PARTICLE_RISES = 0x2;
constexpr uint32_t PARTICLE_RANDOMROLL = 0x4;
constexpr uint32_t PARTICLE_WEAPON = 0x8; // drawn at the held weapon's muzzle

class CParticleObject : public CObject {
public:
    FixedVector position = {}, velocity = {}, acceleration = {};
    uint32_t particleFlags = 0;
    uint32_t age = 0;
    uint32_t frameTimer = 0, frame = 0;
    uint32_t birthTick = 0;
    uint8_t red = 255, green = 255, blue = 255;
    uint32_t color = 0xFFFFFFFFu; // ARGB
    float size = 1.0f, growth = 0.0f;
    uint32_t roll = 0, spin = 0;  // binary angles
    int32_t gravity = 0, speed = 0;
    uint32_t lifetime = 0, fadeOutTime = 0;
    int32_t yawOffset = 0, pitchOffset = 0;
    int32_t spreadDistance = 0;
    TextureRecord* texture = nullptr;
    uint32_t numFrames = 1, horizontalDivisions = 1, verticalDivisions = 1, frameDelay = 0;
};

// The arithmetic of particles, shared by the game's particle objects and the
// particle tool's preview: the generator parameters, the randomisation of a
// new particle, the spread of a burst against a plane, the launch, the tick
// step and the camera-facing quad a particle is drawn as. It needs only the
// sine table and a random source that the caller passes in, so each program
// keeps its own generator and its own object system around it.
//
// The two programs differ in a few rules, given as ParticleRules: when a
// particle ends, how a random term is rounded, in which order the random
// terms are drawn and how far the randomised integers may go.
//
// Positions and speeds are 16.16 fixed point, angles binary angles (a full
// turn is 2^32), times 60 Hz ticks.
#pragma once

#include <cstdint>

// Flags of a particle.
constexpr uint32_t PARTICLE_FLAG_ADDITIVE = 0x1;
constexpr uint32_t PARTICLE_FLAG_RISES = 0x2;
constexpr uint32_t PARTICLE_FLAG_RANDOMROLL = 0x4;

// One degree as a binary angle.
constexpr double PARTICLE_DEGREE = 11930464.0;

// Random source: a value from 0 to 32767 per call, the range of the C
// library's rand().
struct ParticleRandom {
    int32_t (*next)(void* context);
    void* context;
};
constexpr int32_t PARTICLE_RAND_MAX = 32767;

// The generator parameters: what a particle type defines and what the tool's
// dialogs edit.
struct ParticleParams {
    uint8_t red = 255, green = 255, blue = 255;
    uint8_t randRed = 0, randGreen = 0, randBlue = 0;
    float size = 0, randSize = 0;
    float growth = 0, randGrowth = 0;
    int32_t gravity = 0;             // 16.16 per tick per tick (added to the y speed)
    int32_t speed = 0, randSpeed = 0;// 16.16 per tick
    int32_t lifetime = 0, randLifetime = 0;
    int32_t fadeOut = 0, randFadeOut = 0;
    int32_t randAngle = 0, randPitch = 0; // binary-angle ranges
    int32_t spin = 0, randSpin = 0;  // binary angle per tick
    int32_t spreadDistance = 0;      // 16.16 edge of the cube a burst starts in
    uint32_t flags = 0;
    int32_t numFrames = 1;
    int32_t horizontalDivisions = 1, verticalDivisions = 1;
    int32_t frameDelay = 0;
};

// One particle's moving state.
struct ParticleState {
    int32_t position[3] = {}, velocity[3] = {}, acceleration[3] = {};
    uint32_t flags = 0;
    int32_t age = 0;
    int32_t frameTicks = 0;
    uint32_t frame = 0;
    uint8_t red = 255, green = 255, blue = 255;
    uint32_t colour = 0xFFFFFFFFu; // alpha << 24 | red << 16 | green << 8 | blue
    float size = 0, growth = 0;
    uint32_t roll = 0;
    int32_t spin = 0;
    int32_t gravity = 0, speed = 0;
    int32_t lifetime = 0, fadeOut = 0;
    int32_t yawOffset = 0, pitchOffset = 0;
    int32_t numFrames = 1;
    int32_t horizontalDivisions = 1, verticalDivisions = 1;
    int32_t frameDelay = 0;
};

// The order in which a new particle draws its random terms.
enum ParticleDrawOrder : uint8_t {
    // colour, size, growth, speed, lifetime, fade-out, yaw, pitch, spin, roll
    PARTICLE_ORDER_GAME,
    // colour, size, growth, lifetime, fade-out, speed, yaw, pitch, roll, spin
    PARTICLE_ORDER_TOOL,
};

struct ParticleRules {
    // A particle ends when its age reaches lifetime + fade-out (true), or
    // when it passes it (false).
    bool removeAtEnd = true;
    // A random term is truncated before it is added to its base (true), or
    // the sum is truncated (false).
    bool truncateTerm = true;
    ParticleDrawOrder order = PARTICLE_ORDER_GAME;
    // The highest speed, lifetime and fade-out (the lowest is 0).
    int32_t maximum = 0x7FFFFFFF;
};

// The game's and the tool's rules.
extern const ParticleRules PARTICLE_GAME_RULES;
extern const ParticleRules PARTICLE_TOOL_RULES;

// Conversions of definition and dialog values, safe for any float: a scaled
// value saturates at the 32-bit range and NaN gives 0; degrees become a
// binary angle that wraps around the turn (NaN and infinities give 0).
int32_t PARTICLE_Scale(double value, double scale);
uint32_t PARTICLE_AngleFromDegrees(double degrees);
// A random factor in [-1, 1]: (rand() / 32767 - 0.5) x 2.
double PARTICLE_RandomFactor(const ParticleRandom& random);

// A new particle: clears the motion, age and animation, takes flags, colour,
// sizes, gravity, speed, times, spin and sheet from the parameters and draws
// the random terms (in the rules' order); colour gets alpha 255, and with
// flag 4 the roll is a random full turn.
void PARTICLE_Create(ParticleState& particle, const ParticleParams& params, const ParticleRandom& random,
                     const ParticleRules& rules);

// An offset within half the spread (16.16) of the origin on each axis; with
// a normal (16.16, or null for none) drawn again while it points behind the
// plane (64-bit dot product below 0).
void PARTICLE_Spread(int32_t offset[3], int32_t spread, const int32_t* normal, const ParticleRandom& random);

// Launches the particle from yaw and pitch (a rising particle from yaw 0 and
// pitch a quarter turn) plus its own offsets plus the extra angles: velocity
// = speed x (sin yaw cos pitch, sin pitch, cos yaw cos pitch), acceleration
// (0, gravity, 0).
void PARTICLE_Launch(ParticleState& particle, uint32_t yaw, uint32_t pitch, uint32_t extraYaw = 0,
                     uint32_t extraPitch = 0);

// Alpha of a particle of that age: 255 up to its lifetime, then the part of
// the fade-out left, x 255 (255 without a fade-out).
uint32_t PARTICLE_Alpha(const ParticleState& particle);

// One tick: age, end, sprite frame, motion, size, colour, roll. False when
// the particle has ended (the caller removes it; nothing else changed).
bool PARTICLE_Tick(ParticleState& particle, const ParticleRules& rules);

// A vertex of a particle quad: position, ARGB colour, one texture
// coordinate (24 bytes, the XYZ | DIFFUSE | TEX1 format).
struct ParticleVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 24, "a particle vertex is 24 bytes");

// The particle's quad in view space for a two-triangle strip: its position
// (16.16) through the row-vector view matrix, corners at half the size
// rotated by -roll about the view axis, the sheet cell of its frame
// (divisions under 1 count as 1; the whole first cell while there is one
// frame or fewer).
void PARTICLE_BuildQuad(const ParticleState& particle, const float view[4][4], ParticleVertex out[4]);

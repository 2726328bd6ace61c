// The game's particles: small textured sprites of the types derived from
// "ParticleObject", spawned in bursts by scripts and weapons, moving,
// fading, spinning and animating on their own until their time is up. The
// arithmetic is the shared particle core's; this module adds the type's
// definition keys, the game's object, its birth tick and freeze rules, the
// bursts and the saved-game record.
#pragma once

#include "particle/particle_core.h"
#include "game/world/object.h"

#include <cstdint>

struct ObjectType;
struct FixedVector;
struct Plane;
struct TextureRecord;

// Set on particles that a weapon spawned.
constexpr uint32_t PARTICLE_FLAG_WEAPON = 0x8;
constexpr int PARTICLE_TEXTURE_NAME_SIZE = 128;

// A particle type's default instance: the generator parameters as the
// definition gives them (already scaled) and the texture's name.
struct ParticleDefaults {
    ParticleParams params;
    char textureName[PARTICLE_TEXTURE_NAME_SIZE];
};

class CParticleObject final : public CObject {
public:
    // The type's parameters, randomised; birth on the next game tick.
    void Initialize();
    // Particles are drawn by the renderer from the object list.
    void Render() override {}

    ParticleState state;
    uint32_t birthTick = 0;
    int32_t spreadDistance = 0; // 16.16
    TextureRecord* texture = nullptr;
};

// The particle, or null for any other object.
CParticleObject* PARTICLE_GetParticle(CObject* object);
// The type's defaults block (null for a type without one).
ParticleDefaults* PARTICLE_GetDefaults(const ObjectType* type);

// Lends the class to the built-in type "ParticleObject".
void PARTICLE_LendClass();

// Creates count particles of the type (nothing for 0 or less) within the
// type's spread of the origin, in front of the plane when one is given,
// launched along yaw and pitch. weapon marks them with flag 8. A null type
// is the recoverable error of every creation without a type; a type of
// another class makes no particles.
void PARTICLE_SpawnParticles(ObjectType* type, const FixedVector& origin, uint32_t yaw, uint32_t pitch,
                             const Plane* plane, int32_t count, bool weapon);
// One "GibBonusParticle" 12 units above the point, launched straight up;
// without that type, the recoverable error of a creation without a type.
void PARTICLE_SpawnGibBonusParticle(const FixedVector& point);

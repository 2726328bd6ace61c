// Wave missiles: mesh missiles that fly a sine wave around a base point
// moving along their heading. The firing command sets the base point and
// the heading; "dowavemissilemovement" moves the base and swings the
// missile around it by the type's amplitudes and frequency, on the
// missile's own clock, which runs with the map's time.
#pragma once

#include "game/play/mesh_map_object.h"

#include <cstdint>

// The wave of a wave missile: a base point that flies along the heading,
// and the offset that swings around it.
struct WaveMissileMotion {
    FixedVector base;
    uint32_t heading[3];  // yaw, pitch, roll
    int32_t amplitude[3]; // 16.16
    float frequency;
    float clock;          // the missile's own tick count
};

// What a wave missile type's default instance gives its missiles, after the
// mesh object's part: the keys "xamplitude", "yamplitude", "zamplitude"
// and "frequency".
struct WaveMissileDefaults {
    MeshMapObjectDefaults base;
    int32_t amplitude[3]; // 16.16
    float frequency;
};

class CWaveMissileObject : public CMeshMapObject {
public:
    // The mesh object's set-up, the type's amplitudes and frequency; the
    // clock, base point and heading start at 0.
    void Initialize() override;

    WaveMissileMotion wave = {};
};

// Lends CWaveMissileObject to "WaveMissileObject".
void WAVEMISSILE_LendClass();
// The wave of a wave missile for the script commands (null for any other
// object).
WaveMissileMotion* WAVEMISSILE_GetWaveMissileMotion(CObject* missile);

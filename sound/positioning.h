// The 3D placement of an emitting object's sounds against the listener (the
// camera): the volume by distance, the low-pass filters, the reverb send and
// the Doppler shift. Positions and velocities are map units (16.16 divided
// by 65536); 1536 units is the full distance of every curve.
#pragma once

struct Vec3 {
    float x, y, z;
};

struct Listener {
    Vec3 position;
    Vec3 front; // where the camera looks: (sin yaw, 0, cos yaw)
    Vec3 velocity;
};

struct Emitter {
    Vec3 position;
    Vec3 velocity;
};

struct Placement {
    float distance;
    float directGain;   // the volume curve
    float directGainHF; // the direct path's low-pass, above 5 kHz
    float sendGain;     // the reverb send level
    float sendGainHF;   // the reverb path's low-pass
    float pitch;        // the Doppler factor, held to 1/1024 - 2
};

constexpr float POSITION_CURVE_DISTANCE = 1536.0f;
constexpr float POSITION_SPEED_OF_SOUND = 343.5f;

// The volume curve (1 - d)^2 through its five points at d = 0, 0.25, 0.5,
// 0.75 and 1 of the curve distance, straight between them, 0 beyond.
float POSITION_VolumeCurve(float distance);
// A low-pass coefficient (1 near, 0.75 at the curve distance) as a treble
// gain: the two-pole filter with cutoff rate × coefficient / 6 and a Q of 1,
// measured at 10 kHz, held to 0-1.
float POSITION_LowPassGainHF(float coefficient, float sampleRate);
// The low-pass a sounding voice takes this update on its way from the one
// it has to the target: at most POSITION_GAINHF_GLIDE nearer. A filter's
// settings changed under a sounding wave throw its next sample off by about
// as much as they change, so a jump (a teleport) is spread over updates
// that each move it by no more than walking does.
constexpr float POSITION_GAINHF_GLIDE = 0.01f;
float POSITION_GlideGainHF(float current, float target);
// (c - s·vl) / (c - s·ve) with the listener's and the emitter's velocities
// along the line from the emitter to the listener.
float POSITION_DopplerFactor(const Listener& listener, const Emitter& emitter, float scaler);
Placement POSITION_Place(const Listener& listener, const Emitter& emitter, float dopplerScaler, float sampleRate);

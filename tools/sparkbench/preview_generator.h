// The generator that emits the preview's particles, and the values it reads:
// the generator settings of the Generator and Animation dialogs and the main
// dialog's parameter fields. The dialog thread turns those into one
// PreviewSettings at a time; the render thread runs the generator step with
// the newest.
#pragma once

#include "particle/particle_core.h"

#include <cstdint>

namespace sparkpreview {

// The most particles one burst asks for.
constexpr uint32_t GENERATOR_MAX_PARTICLES = 100000;

struct GeneratorSettings {
    uint8_t allAtOnce = 1;
    uint32_t numParticles = 1;
    int32_t delay = 10;
    int32_t randPositionOffset = 0; // world units
    uint32_t yawOffset = 0, pitchOffset = 0;
    int32_t horizontalDivisions = 1, verticalDivisions = 1;
    uint32_t frameDelay = 0;
    int32_t numFrames = 1;
};

enum Orientation : int32_t {
    ORIENTATION_FLOOR,
    ORIENTATION_SIDE_WALL,
    ORIENTATION_BACK_WALL,
    ORIENTATION_CEILING,
    ORIENTATION_CENTER,
    ORIENTATION_COUNT
};

// The main dialog's fields, in the order of their control ids' table.
enum DialogField : int {
    FIELD_RED, FIELD_GREEN, FIELD_BLUE, FIELD_RAND_RED, FIELD_RAND_GREEN, FIELD_RAND_BLUE,
    FIELD_LIFETIME, FIELD_RAND_LIFETIME, FIELD_FADE_OUT, FIELD_RAND_FADE_OUT,
    FIELD_SPEED, FIELD_RAND_SPEED, FIELD_GRAVITY,
    FIELD_RAND_ANGLE, FIELD_RAND_PITCH, FIELD_SPIN, FIELD_RAND_SPIN,
    FIELD_SIZE, FIELD_RAND_SIZE, FIELD_GROWTH, FIELD_RAND_GROWTH,
    FIELD_COUNT
};

// What a field is read from: at most 6 characters of its text.
constexpr int GENERATOR_FIELD_CHARS = 6;

struct DialogFields {
    char text[FIELD_COUNT][GENERATOR_FIELD_CHARS + 1] = {};
    bool rises = false, additive = false, randomRoll = false;
    int32_t orientation = ORIENTATION_FLOOR;
    bool faceGenerator = false, zoom = false;
};

// Everything the render thread reads, handed over whole.
struct PreviewSettings {
    GeneratorSettings generator;
    ParticleParams particle;
    int32_t orientation = ORIENTATION_FLOOR;
    bool faceGenerator = false, zoom = false;
    // Raised by the Generator dialog's OK: the stream countdown starts again.
    uint32_t countdownSerial = 0;
};

// Copies the first 6 characters of a field's text.
void GENERATOR_SetFieldText(DialogFields& fields, DialogField field, const char* text);
// The fields as the spawn step reads them: colours and their ranges within
// 0..255, times not below 0, speeds x 65536 and gravity x -12288 (saturated,
// NaN 0), angles within -360..360 degrees as binary angles, sizes as floats,
// the three flags.
ParticleParams GENERATOR_ParseFields(const DialogFields& fields);

// The Generator dialog's conversions: degrees to a binary angle (times
// 11930464, wrapped) and back, shown with "%3.2f"; a particle count within
// 0..100000.
uint32_t GENERATOR_DegreesToAngle(double degrees);
double GENERATOR_AngleToDegrees(uint32_t angle);
uint32_t GENERATOR_ClampParticles(int64_t count);
// The Animation dialog's division: 1 when 1 or less.
int32_t GENERATOR_AtLeastOne(int32_t divisions);

// The generator's own state on the render thread.
struct GeneratorState {
    int32_t countdown = 0;
    uint32_t countdownSerial = 0;
};

// Once a tick: a burst when no particle lives (burst mode), or the stream's
// countdown and one particle.
void GENERATOR_Step(const PreviewSettings& settings, GeneratorState& state);
// One particle as the settings say.
void GENERATOR_EmitParticle(const PreviewSettings& settings);

// The generator's place and normal (world units) for an orientation.
void GENERATOR_Place(int32_t orientation, float position[3], float normal[3]);
// The camera: eye (0, 48, -96); the target is the generator with "Face
// generator", else (0, 48, 0).
void GENERATOR_Camera(const PreviewSettings& settings, float eye[3], float target[3]);

} // namespace sparkpreview

/*
 * Turns the dialog's parameters into particles for the preview. Field texts are copied into fixed
 * buffers, then parsed and clamped into ParticleParams. GENERATOR_Step runs once per step and
 * emits particles as a burst or as a stream. Each particle is placed and aimed from the
 * orientation's row in a table, and GENERATOR_Camera looks at the same spot when asked to.
 */
#include "tools/sparkbench/preview_generator.h"

#include "tools/sparkbench/preview_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sparkpreview {

void GENERATOR_SetFieldText(DialogFields& fields, DialogField field, const char* text)
{
    // Copies at most GENERATOR_FIELD_CHARS characters; strncpy leaves no terminator when the text
    // is that long, so the terminator is written explicitly. A null text is stored as empty.
    strncpy(fields.text[field], text ? text : "", GENERATOR_FIELD_CHARS);
    fields.text[field][GENERATOR_FIELD_CHARS] = '\0';
}

static int32_t generator_Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// An angle field: degrees within -360..360 (NaN counts as 0).
static int32_t generator_Angle(const char* text)
{
    // Non-numeric text gives 0 through atof, and the text "nan" is also taken as 0. The range is
    // then limited, so "400" becomes 360 and "-720" becomes -360.
    double degrees = atof(text);
    if (std::isnan(degrees))
        degrees = 0.0;
    degrees = degrees < -360.0 ? -360.0 : degrees > 360.0 ? 360.0 : degrees;
    return int32_t(PARTICLE_AngleFromDegrees(degrees));
}

ParticleParams GENERATOR_ParseFields(const DialogFields& fields)
{
    const auto& t = fields.text;
    ParticleParams p;
    // Colours are limited to 0..255, so "300" becomes 255 and "-5" becomes 0.
    p.red = uint8_t(generator_Clamp(atoi(t[FIELD_RED]), 0, 255));
    p.green = uint8_t(generator_Clamp(atoi(t[FIELD_GREEN]), 0, 255));
    p.blue = uint8_t(generator_Clamp(atoi(t[FIELD_BLUE]), 0, 255));
    p.randRed = uint8_t(generator_Clamp(atoi(t[FIELD_RAND_RED]), 0, 255));
    p.randGreen = uint8_t(generator_Clamp(atoi(t[FIELD_RAND_GREEN]), 0, 255));
    p.randBlue = uint8_t(generator_Clamp(atoi(t[FIELD_RAND_BLUE]), 0, 255));
    // Times below 0 become 0.
    p.lifetime = std::max(atoi(t[FIELD_LIFETIME]), 0);
    p.randLifetime = std::max(atoi(t[FIELD_RAND_LIFETIME]), 0);
    p.fadeOut = std::max(atoi(t[FIELD_FADE_OUT]), 0);
    p.randFadeOut = std::max(atoi(t[FIELD_RAND_FADE_OUT]), 0);
    // Speeds are scaled by 65536. Gravity is scaled by -12288, so a positive field value comes out
    // negative.
    p.speed = PARTICLE_Scale(atof(t[FIELD_SPEED]), 65536.0);
    p.randSpeed = PARTICLE_Scale(atof(t[FIELD_RAND_SPEED]), 65536.0);
    p.gravity = PARTICLE_Scale(atof(t[FIELD_GRAVITY]), -12288.0);
    p.randAngle = generator_Angle(t[FIELD_RAND_ANGLE]);
    p.randPitch = generator_Angle(t[FIELD_RAND_PITCH]);
    p.spin = generator_Angle(t[FIELD_SPIN]);
    p.randSpin = generator_Angle(t[FIELD_RAND_SPIN]);
    // Sizes and growth are used as typed, without limits.
    p.size = float(atof(t[FIELD_SIZE]));
    p.randSize = float(atof(t[FIELD_RAND_SIZE]));
    p.growth = float(atof(t[FIELD_GROWTH]));
    p.randGrowth = float(atof(t[FIELD_RAND_GROWTH]));
    p.flags = (fields.additive ? PARTICLE_FLAG_ADDITIVE : 0u) | (fields.rises ? PARTICLE_FLAG_RISES : 0u) |
              (fields.randomRoll ? PARTICLE_FLAG_RANDOMROLL : 0u);
    return p;
}

uint32_t GENERATOR_DegreesToAngle(double degrees)
{
    return PARTICLE_AngleFromDegrees(degrees);
}

double GENERATOR_AngleToDegrees(uint32_t angle)
{
    // The inverse of GENERATOR_DegreesToAngle, up to rounding: the stored angle divided by the
    // size of one degree.
    return double(angle) / PARTICLE_DEGREE;
}

uint32_t GENERATOR_ClampParticles(int64_t count)
{
    // Negative counts become 0 and counts above GENERATOR_MAX_PARTICLES become that maximum.
    return count < 0 ? 0 : count > GENERATOR_MAX_PARTICLES ? GENERATOR_MAX_PARTICLES : uint32_t(count);
}

int32_t GENERATOR_AtLeastOne(int32_t divisions)
{
    return divisions <= 1 ? 1 : divisions;
}

void GENERATOR_Place(int32_t orientation, float position[3], float normal[3])
{
    static const float places[ORIENTATION_COUNT][2][3] = {
        {{0, 0, 0}, {0, 1, 0}},   {{-64, 64, 0}, {1, 0, 0}},  {{0, 64, 64}, {0, 0, -1}},
        {{0, 128, 0}, {0, -1, 0}}, {{0, 64, 0}, {0, 0, 1}}};
    // The orientation is the combo box index: 0 floor, 1 side wall, 2 back wall, 3 ceiling, 4
    // center. Any other value, -1 from an empty combo for example, uses the floor row.
    const int32_t o = orientation >= 0 && orientation < ORIENTATION_COUNT ? orientation : ORIENTATION_FLOOR;
    for (int i = 0; i < 3; ++i) {
        position[i] = places[o][0][i];
        normal[i] = places[o][1][i];
    }
}

// The launch direction a normal gives (yaw, pitch).
static void generator_BaseDirection(const float normal[3], uint32_t& yaw, uint32_t& pitch)
{
    yaw = 0;
    pitch = 0;
    // The first matching test wins, checked in the order z, x, y. The back wall's normal (0,0,-1)
    // sets only yaw, the floor's (0,1,0) sets only pitch, and the center's (0,0,1) matches nothing
    // and leaves both at 0.
    if (normal[2] < 0)
        yaw = 0x80000000u;
    else if (normal[0] > 0)
        yaw = 0x40000000u;
    else if (normal[0] < 0)
        yaw = 0xC0000000u;
    else if (normal[1] > 0)
        pitch = 0x40000000u;
    else if (normal[1] < 0)
        pitch = 0xC0000000u;
}

void GENERATOR_EmitParticle(const PreviewSettings& settings)
{
    ObjectType* type = OBJECTTYPE_FindType("ParticleObject");
    // Without a registered "ParticleObject" type, or without a way to create one, nothing is
    // emitted.
    if (!type || !type->Create)
        return;
    auto* particle = static_cast<CParticleObject*>(type->Create(type));
    const ParticleRandom& random = OBJECT_Random();

    float place[3], normal[3];
    GENERATOR_Place(settings.orientation, place, normal);
    // The spread is in world units, like the game's spread distance.
    const int32_t spread = PARTICLE_Scale(double(settings.generator.randPositionOffset), 65536.0);
    // The normal in the same 65536 scale as positions, so the floor's (0,1,0) becomes (0,65536,0).
    const int32_t fixedNormal[3] = {int32_t(normal[0] * 65536.0f), int32_t(normal[1] * 65536.0f),
                                    int32_t(normal[2] * 65536.0f)};
    int32_t offset[3];
    PARTICLE_Spread(offset, spread, fixedNormal, random);

    ParticleParams params = settings.particle;
    params.numFrames = settings.generator.numFrames;
    params.horizontalDivisions = settings.generator.horizontalDivisions;
    params.verticalDivisions = settings.generator.verticalDivisions;
    params.frameDelay = int32_t(settings.generator.frameDelay);
    PARTICLE_Create(particle->state, params, random, PARTICLE_TOOL_RULES);
    // The position is written after PARTICLE_Create: the place scaled by 65536 plus the spread, so
    // the side wall's (-64,64,0) starts at (-4194304, 4194304, 0) plus the offset.
    for (int axis = 0; axis < 3; ++axis)
        particle->state.position[axis] = int32_t(place[axis] * 65536.0f) + offset[axis];

    uint32_t yaw, pitch;
    generator_BaseDirection(normal, yaw, pitch);
    PARTICLE_Launch(particle->state, yaw, pitch, settings.generator.yawOffset, settings.generator.pitchOffset);
}

void GENERATOR_Step(const PreviewSettings& settings, GeneratorState& state)
{
    // A new serial restarts the stream at once: the next step emits, whatever was left of the
    // previous countdown.
    if (state.countdownSerial != settings.countdownSerial) {
        state.countdownSerial = settings.countdownSerial;
        state.countdown = 0;
    }
    const GeneratorSettings& g = settings.generator;
    if (g.allAtOnce) {
        // A burst waits until every particle of the previous burst is gone, then emits all of the
        // next one in a single step.
        if (OBJECT_CountLiveParticles() != 0)
            return;
        const uint32_t count = GENERATOR_ClampParticles(g.numParticles);
        for (uint32_t i = 0; i < count; ++i)
            GENERATOR_EmitParticle(settings);
        return;
    }
    // With a delay of 3, one step emits and the next three only count down, so a particle leaves
    // every fourth step; a negative delay counts as 0 and emits every step.
    if (state.countdown > 0) {
        --state.countdown;
        return;
    }
    GENERATOR_EmitParticle(settings);
    state.countdown = g.delay < 0 ? 0 : g.delay;
}

void GENERATOR_Camera(const PreviewSettings& settings, float eye[3], float target[3])
{
    eye[0] = 0;
    eye[1] = 48;
    eye[2] = -96;
    // Face generator aims the fixed eye at the generator's place. The normal is required by
    // GENERATOR_Place and is not used here.
    if (settings.faceGenerator) {
        float normal[3];
        GENERATOR_Place(settings.orientation, target, normal);
    } else {
        target[0] = 0;
        target[1] = 48;
        target[2] = 0;
    }
}

} // namespace sparkpreview

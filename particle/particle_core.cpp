/*
 * Creates, moves and draws single particles in 16.16 fixed point, with angles as 32-bit units of a
 * full turn. PARTICLE_Create rolls a particle's randomized values from its params, PARTICLE_Launch
 * turns its speed and angles into a velocity, PARTICLE_Tick ages and moves it once per tick until
 * it expires, and PARTICLE_BuildQuad lays out its four corners in view space. ParticleRules
 * chooses how random terms are rounded, whether a particle is dropped on the tick its fade ends or
 * on the next one, and the order of random draws, so that a given random sequence reproduces the
 * same particle under the same rules.
 */
#include "particle/particle_core.h"

#include "core/angle.h"

#include <cfloat>
#include <cmath>

// The game and tool rule sets differ in their two boolean settings and in their draw order, and
// they share the same last value.
const ParticleRules PARTICLE_GAME_RULES = {true, true, PARTICLE_ORDER_GAME, 0x7FFFFFFF};
const ParticleRules PARTICLE_TOOL_RULES = {false, false, PARTICLE_ORDER_TOOL, 0x7FFFFFFF};

// One full turn is 2^32 units, so angles wrap exactly as uint32_t arithmetic does.
static constexpr double particle_TURN = 4294967296.0;

// Truncates towards zero into [low, high]; NaN gives 0.
static int64_t particle_Truncate(double value, int64_t low, int64_t high)
{
    // The value is compared with the bounds before it is converted, which keeps the cast in range:
    // 3e10 with int32 bounds gives INT32_MAX, and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value <= double(low))
        return low;
    if (value >= double(high))
        return high;
    return int64_t(value);
}

int32_t PARTICLE_Scale(double value, double scale)
{
    // The product is clamped to int32, so an overflowing value saturates instead of wrapping.
    return int32_t(particle_Truncate(value * scale, INT32_MIN, INT32_MAX));
}

// A whole number of binary-angle units, wrapped around the turn.
static uint32_t particle_WrapAngle(double units)
{
    if (!std::isfinite(units))
        return 0;
    // The value is truncated first and then reduced by the turn. Because fmod keeps the sign, a
    // negative remainder is moved up: -1 unit gives 4294967295, and 2^32 + 5 gives 5.
    double wrapped = std::fmod(std::trunc(units), particle_TURN);
    if (wrapped < 0)
        wrapped += particle_TURN;
    return uint32_t(uint64_t(wrapped));
}

uint32_t PARTICLE_AngleFromDegrees(double degrees)
{
    return particle_WrapAngle(degrees * PARTICLE_DEGREE);
}

double PARTICLE_RandomFactor(const ParticleRandom& random)
{
    // Maps a draw from 0..PARTICLE_RAND_MAX onto -1..1: 0 gives -1, and half the maximum gives 0.
    // Each call uses up one number of the sequence.
    return (double(random.next(random.context)) / double(PARTICLE_RAND_MAX) - 0.5) * 2.0;
}

// base plus r x range, rounded by the rules, kept within [low, high].
static int64_t particle_Term(int64_t base, int64_t range, double r, const ParticleRules& rules, int64_t low,
                             int64_t high)
{
    const double term = r * double(range);
    // With truncateTerm the random part is cut toward zero before it is added; without it only the
    // sum is cut. Base 100, range 10 and r -0.55 give 100 + trunc(-5.5) = 95 in the first case and
    // trunc(94.5) = 94 in the second.
    const double sum = rules.truncateTerm ? double(base) + std::trunc(term) : double(base) + term;
    return particle_Truncate(sum, low, high);
}

static float particle_FloatTerm(float base, float range, double r)
{
    const double value = double(base) + r * double(range);
    // Size and growth never go below zero: zero, negative or NaN results become 0, and overflow
    // becomes FLT_MAX.
    if (std::isnan(value) || value <= 0.0)
        return 0.0f;
    return value >= double(FLT_MAX) ? FLT_MAX : float(value);
}

// An angle term: base plus r x range, wrapping around the turn.
static uint32_t particle_AngleTerm(uint32_t base, int32_t range, double r, const ParticleRules& rules)
{
    const double term = r * double(range);
    // Truncating rules wrap the random term alone and add it to base with uint32 wraparound. The
    // other rules read base as signed, add the unrounded term and truncate the sum when wrapping,
    // so the two results can differ by one unit.
    if (rules.truncateTerm)
        return base + particle_WrapAngle(term);
    return particle_WrapAngle(double(int32_t(base)) + term);
}

void PARTICLE_Create(ParticleState& particle, const ParticleParams& params, const ParticleRandom& random,
                     const ParticleRules& rules)
{
    // The state starts zeroed, so age, frame, position, velocity and roll begin at zero unless
    // they are set below.
    particle = ParticleState{};
    particle.flags = params.flags;
    particle.gravity = params.gravity;
    particle.numFrames = params.numFrames;
    particle.horizontalDivisions = params.horizontalDivisions;
    particle.verticalDivisions = params.verticalDivisions;
    particle.frameDelay = params.frameDelay;

    // Channels are clamped to 0..255. Under both rule sets their three draws come first, followed
    // by the draws for size and growth.
    const auto colour = [&](uint8_t base, uint8_t range) {
        return uint8_t(particle_Term(base, range, PARTICLE_RandomFactor(random), rules, 0, 255));
    };
    particle.red = colour(params.red, params.randRed);
    particle.green = colour(params.green, params.randGreen);
    particle.blue = colour(params.blue, params.randBlue);
    // The particle starts opaque; PARTICLE_Tick rewrites the alpha byte from the fade.
    particle.colour = 0xFF000000u | uint32_t(particle.red) << 16 | uint32_t(particle.green) << 8 | particle.blue;
    particle.size = particle_FloatTerm(params.size, params.randSize, PARTICLE_RandomFactor(random));
    particle.growth = particle_FloatTerm(params.growth, params.randGrowth, PARTICLE_RandomFactor(random));

    const auto clamped = [&](int32_t base, int32_t range) {
        return int32_t(particle_Term(base, range, PARTICLE_RandomFactor(random), rules, 0, rules.maximum));
    };
    const auto offset = [&](int32_t range) {
        return int32_t(particle_WrapAngle(PARTICLE_RandomFactor(random) * double(range)));
    };
    // Only particles with PARTICLE_FLAG_RANDOMROLL take a draw for roll, so the flag shifts which
    // random number every later draw receives.
    const auto roll = [&]() {
        if (particle.flags & PARTICLE_FLAG_RANDOMROLL)
            particle.roll = particle_WrapAngle(PARTICLE_RandomFactor(random) * particle_TURN);
    };
    const auto spin = [&]() {
        particle.spin = int32_t(particle_AngleTerm(uint32_t(params.spin), params.randSpin,
                                                   PARTICLE_RandomFactor(random), rules));
    };
    // The draw order decides which random number each value receives. Both orders are kept so that
    // the same sequence reproduces the same particle under each rule set.
    if (rules.order == PARTICLE_ORDER_GAME) {
        particle.speed = clamped(params.speed, params.randSpeed);
        particle.lifetime = clamped(params.lifetime, params.randLifetime);
        particle.fadeOut = clamped(params.fadeOut, params.randFadeOut);
    } else {
        particle.lifetime = clamped(params.lifetime, params.randLifetime);
        particle.fadeOut = clamped(params.fadeOut, params.randFadeOut);
        particle.speed = clamped(params.speed, params.randSpeed);
    }
    // An offset is a wrapped random angle within plus or minus the range, read back as signed
    // int32: range 1000 with r -0.5 gives -500.
    particle.yawOffset = offset(params.randAngle);
    particle.pitchOffset = offset(params.randPitch);
    // Under the game order roll draws last. Under the tool order, the RANDOMROLL flag also changes
    // which number the spin draws.
    if (rules.order == PARTICLE_ORDER_GAME) {
        spin();
        roll();
    } else {
        roll();
        spin();
    }
}

void PARTICLE_Spread(int32_t offset[3], int32_t spread, const int32_t* normal, const ParticleRandom& random)
{
    // Each attempt draws three values in -0.5..0.5 scaled by spread. With a normal, attempts
    // repeat until the offset is not behind the plane (a dot product of at least zero), and each
    // retry uses three more draws. A zero spread or a zero normal ends after the first attempt.
    for (;;) {
        for (int axis = 0; axis < 3; ++axis) {
            const double rnd = double(random.next(random.context)) / double(PARTICLE_RAND_MAX) - 0.5;
            offset[axis] = int32_t(particle_Truncate(rnd * double(spread), INT32_MIN, INT32_MAX));
        }
        if (!normal)
            return;
        const int64_t dot = int64_t(normal[0]) * offset[0] + int64_t(normal[1]) * offset[1] +
                            int64_t(normal[2]) * offset[2];
        if (dot >= 0)
            return;
    }
}

void PARTICLE_Launch(ParticleState& particle, uint32_t yaw, uint32_t pitch, uint32_t extraYaw, uint32_t extraPitch)
{
    // Rising particles ignore the given direction and start straight up, at a pitch of a quarter
    // turn; their random offsets and the extra angles are still added.
    if (particle.flags & PARTICLE_FLAG_RISES) {
        yaw = 0;
        pitch = ANGLE_QUARTER_TURN;
    }
    yaw += uint32_t(particle.yawOffset) + extraYaw;
    pitch += uint32_t(particle.pitchOffset) + extraPitch;
    const double speed = particle.speed;
    const double cosPitch = ANGLE_Cos(pitch);
    // Yaw turns around the vertical axis, with yaw 0 pointing along +z and a quarter turn along
    // +x; pitch lifts the direction toward +y.
    const double direction[3] = {ANGLE_Sin(yaw) * cosPitch, ANGLE_Sin(pitch), ANGLE_Cos(yaw) * cosPitch};
    for (int axis = 0; axis < 3; ++axis)
        particle.velocity[axis] = int32_t(particle_Truncate(speed * direction[axis], INT32_MIN, INT32_MAX));
    // Only gravity accelerates the particle, along y; PARTICLE_Tick adds it to the velocity on
    // every tick.
    particle.acceleration[0] = 0;
    particle.acceleration[1] = particle.gravity;
    particle.acceleration[2] = 0;
}

uint32_t PARTICLE_Alpha(const ParticleState& particle)
{
    // The particle stays fully opaque through its lifetime, and always when there is no fade-out;
    // after that, alpha falls linearly. With lifetime 100, fadeOut 50 and age 125, 25 ticks are
    // left, giving 25 × 255 / 50 = 127.
    if (particle.age < particle.lifetime || particle.fadeOut <= 0)
        return 255;
    const int64_t left = int64_t(particle.lifetime) + particle.fadeOut - particle.age;
    if (left <= 0)
        return 0;
    const int64_t alpha = left * 255 / particle.fadeOut;
    return alpha > 255 ? 255 : uint32_t(alpha);
}

// 16.16 sums wrap as the fixed-point registers they stand for.
static int32_t particle_Add(int32_t a, int32_t b)
{
    // Adding as uint32 gives the wraparound without signed overflow.
    return int32_t(uint32_t(a) + uint32_t(b));
}

bool PARTICLE_Tick(ParticleState& particle, const ParticleRules& rules)
{
    // Age stops at INT32_MAX, and the end is summed in 64 bits so that lifetime plus fadeOut
    // cannot overflow.
    if (particle.age < INT32_MAX)
        ++particle.age;
    const int64_t end = int64_t(particle.lifetime) + particle.fadeOut;
    // With removeAtEnd a particle is dropped on the tick its age reaches lifetime plus fade-out;
    // otherwise it survives that tick and is dropped on the next. A false result tells the caller
    // to remove the particle.
    if (rules.removeAtEnd ? particle.age >= end : particle.age > end)
        return false;
    // Alpha is taken from the age after this tick's increment.
    const uint32_t alpha = PARTICLE_Alpha(particle);
    // Frames advance only for animated particles, and they wrap to frame 0 after numFrames - 1.
    if (particle.numFrames > 1) {
        ++particle.frameTicks;
        // A delay of 0 or less advances every tick.
        if (particle.frameTicks >= particle.frameDelay) {
            particle.frameTicks = 0;
            particle.frame = (particle.frame + 1) % uint32_t(particle.numFrames);
        }
    }
    // Velocity is updated before position, so this tick's acceleration already moves the particle.
    for (int axis = 0; axis < 3; ++axis) {
        particle.velocity[axis] = particle_Add(particle.velocity[axis], particle.acceleration[axis]);
        particle.position[axis] = particle_Add(particle.position[axis], particle.velocity[axis]);
    }
    const float size = particle.size + particle.growth;
    // A NaN sum is reset to 0.
    particle.size = std::isnan(size) ? 0.0f : size;
    particle.colour = alpha << 24 | uint32_t(particle.red) << 16 | uint32_t(particle.green) << 8 | particle.blue;
    // Spin adds to roll with the same wraparound as any other angle.
    particle.roll += uint32_t(particle.spin);
    return true;
}

void PARTICLE_BuildQuad(const ParticleState& particle, const float view[4][4], ParticleVertex out[4])
{
    // The position is converted from 16.16 to units and then passed through the view matrix as a
    // row vector; only the matrix's first three columns are used.
    const float x = float(particle.position[0]) / 65536.0f;
    const float y = float(particle.position[1]) / 65536.0f;
    const float z = float(particle.position[2]) / 65536.0f;
    float centre[3];
    for (int c = 0; c < 3; ++c)
        centre[c] = x * view[0][c] + y * view[1][c] + z * view[2][c] + view[3][c];

    const float h = particle.size * 0.5f;
    // The corners are turned by the negative of roll within the view plane, and all of them keep
    // the centre's depth.
    const uint32_t turn = 0u - particle.roll;
    const float s = ANGLE_Sin(turn), co = ANGLE_Cos(turn);
    const float corners[4][2] = {{h, -h}, {-h, -h}, {h, h}, {-h, h}};

    // Divisions below 1 count as 1, so the cell sizes stay finite.
    const int32_t columns = particle.horizontalDivisions < 1 ? 1 : particle.horizontalDivisions;
    const int32_t rows = particle.verticalDivisions < 1 ? 1 : particle.verticalDivisions;
    const float cellU = 1.0f / float(columns), cellV = 1.0f / float(rows);
    float shiftU = 0.0f, shiftV = 0.0f;
    // The frame picks its cell row by row: with 4 columns and 2 rows, frame 5 is column 1 of row
    // 1, which shifts u by 0.25 and v by 0.5.
    if (particle.numFrames > 1) {
        shiftU = float(particle.frame % uint32_t(columns)) / float(columns);
        shiftV = float(particle.frame / uint32_t(columns)) / float(rows);
    }
    // Each entry belongs to the corner in the same position above. The corner with negative y
    // takes v = cellV, so v grows downward in the view.
    const float uvs[4][2] = {{cellU, cellV}, {0.0f, cellV}, {cellU, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i][0], cy = corners[i][1];
        out[i].x = centre[0] + cx * co - cy * s;
        out[i].y = centre[1] + cx * s + cy * co;
        out[i].z = centre[2];
        out[i].colour = particle.colour;
        out[i].u = uvs[i][0] + shiftU;
        out[i].v = uvs[i][1] + shiftV;
    }
}

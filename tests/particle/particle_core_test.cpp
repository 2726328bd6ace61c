/*
 * Tests the pure particle functions by handing PARTICLE_Create a scripted random source and
 * comparing the states it builds and ticks under both PARTICLE_TOOL_RULES and PARTICLE_GAME_RULES.
 * Script plays back fixed draws through the ParticleRandom callback, so each expected number can
 * be worked by hand. The tests then check alpha fading, sprite frames, saturating conversions,
 * spread, launch direction, sprite-sheet quads and wrapping motion.
 */
#include "core/angle.h"
#include "particle/particle_core.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Random values played back in turn (0 to 32767), then the middle.
struct Script {
    std::vector<int32_t> values;
    size_t next = 0;
    // Static so that it fits ParticleRandom's plain function pointer; the context passed back is
    // the Script itself.
    static int32_t Next(void* context)
    {
        auto* script = static_cast<Script*>(context);
        // Once the scripted values run out, every further draw is 16384, so extra draws stay near
        // the middle.
        return script->next < script->values.size() ? script->values[script->next++] : 16384;
    }
    // The returned source points at this Script, which must outlive every call made through it.
    ParticleRandom Random() { return {Next, this}; }
};

// A source whose factor is exactly 0: rand() / 32767 - 0.5 needs 16383.5,
// so the middle is near; tests that need no randomness use zero ranges.
ParticleParams Plain(int32_t lifetime, int32_t fadeOut)
{
    ParticleParams p;
    p.lifetime = lifetime;
    p.fadeOut = fadeOut;
    return p;
}

// Ticks until the particle ends; the tick at which it did.
int32_t TicksUntilEnd(ParticleState& particle, const ParticleRules& rules, std::vector<uint32_t>* alphas = nullptr)
{
    // Returns the tick at which PARTICLE_Tick first reports the end, or -1 if it is still alive
    // after 99999 ticks. Alphas gets the colour's top byte only after ticks that keep the particle
    // alive, so it holds endTick - 1 entries.
    for (int32_t tick = 1; tick < 100000; ++tick) {
        if (!PARTICLE_Tick(particle, rules))
            return tick;
        if (alphas)
            alphas->push_back(particle.colour >> 24);
    }
    return -1;
}

} // namespace

TEST(ParticleCore, LifetimeFadeAndEndUnderEachProgramsRules)
{
    struct Case {
        const char* name;
        const ParticleRules* rules;
        int32_t lifetime, fadeOut;
        int32_t endTick;
    } cases[] = {
        {"tool 45+15", &PARTICLE_TOOL_RULES, 45, 15, 61},
        {"game 45+15", &PARTICLE_GAME_RULES, 45, 15, 60},
        // Without a fade-out the tool's particle lives one tick past its
        // lifetime at full alpha; the game's ends with its lifetime.
        {"tool no fade", &PARTICLE_TOOL_RULES, 10, 0, 11},
        {"game no fade", &PARTICLE_GAME_RULES, 10, 0, 10},
    };
    // For "tool 45+15" the particle survives 60 ticks and ends on the 61st; the game's ends a tick
    // sooner, on the 60th.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        ParticleState particle;
        PARTICLE_Create(particle, Plain(c.lifetime, c.fadeOut), script.Random(), *c.rules);
        std::vector<uint32_t> alphas;
        EXPECT_EQ(TicksUntilEnd(particle, *c.rules, &alphas), c.endTick);
        // Capped by alphas.size() so a particle that ends early is not read past its last alive
        // tick.
        for (int32_t tick = 1; tick <= std::min<int32_t>(c.lifetime, int32_t(alphas.size())); ++tick)
            EXPECT_EQ(alphas[tick - 1], 255u) << "tick " << tick;
        if (c.fadeOut == 15) {
            // The fade's first tick: 255 * 14 / 15 = 238 in whole numbers, as the next test checks
            // exactly.
            EXPECT_EQ(alphas[45], 238u); // the 46th tick
        }
        if (c.fadeOut == 0 && c.rules == &PARTICLE_TOOL_RULES) {
            EXPECT_EQ(alphas.back(), 255u); // age = lifetime, no division by 0
        }
    }
}

TEST(ParticleCore, AlphaIsExactIntegerShareOfTheFadeLeft)
{
    ParticleState p;
    p.lifetime = 0;
    p.fadeOut = 3;
    // Alpha is 255 times the fade left over fadeOut, truncated: at age 1, 255 * 2 / 3 = 170.
    const uint32_t expected[] = {255, 170, 85, 0};
    for (int32_t age = 0; age <= 3; ++age) {
        p.age = age;
        EXPECT_EQ(PARTICLE_Alpha(p), expected[age]) << age;
    }
    // Huge times do not overflow the product.
    p.lifetime = 0x7FFFFFFF;
    p.fadeOut = 0x7FFFFFFF;
    p.age = 0x7FFFFFFF;
    EXPECT_EQ(PARTICLE_Alpha(p), 255u);
}

TEST(ParticleCore, SpriteFramesAdvanceAtLeastAtTheDelay)
{
    struct Case {
        int32_t frames, delay;
        std::vector<uint32_t> expected; // frame after each of the first ticks
    } cases[] = {
        {1, 0, {0, 0, 0, 0}},          // one frame never animates
        {4, 0, {1, 2, 3, 0}},          // delay 0 advances every tick
        {4, 1, {1, 2, 3, 0}},
        {3, 2, {0, 1, 1, 2, 2, 0}},
        {2, -5, {1, 0, 1}},            // a negative delay is already passed
    };
    for (const Case& c : cases) {
        ParticleState p;
        // A long lifetime keeps each tick alive, so the ASSERT_TRUE checks only frame stepping.
        p.lifetime = 1000;
        p.numFrames = c.frames;
        p.frameDelay = c.delay;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            ASSERT_TRUE(PARTICLE_Tick(p, PARTICLE_TOOL_RULES));
            EXPECT_EQ(p.frame, c.expected[i]) << "frames " << c.frames << " delay " << c.delay << " tick " << i + 1;
        }
    }
}

TEST(ParticleCore, ConversionsSaturateWrapAndTurnNanIntoZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value, scale;
        int32_t expected;
    } scaled[] = {{2.0, 65536.0, 131072}, {0.25, -12288.0, -3072}, {1e9, 65536.0, INT32_MAX},
                  {-1e9, 65536.0, INT32_MIN}, {nan, 65536.0, 0}, {inf, -12288.0, INT32_MIN}, {-0.5, 3.0, -1}};
    // -0.5 x 3 = -1.5 becomes -1: the conversion truncates toward zero, while NaN gives 0 and
    // infinities saturate.
    for (const Case& c : scaled)
        EXPECT_EQ(PARTICLE_Scale(c.value, c.scale), c.expected) << c.value << " x " << c.scale;

    struct AngleCase {
        double degrees;
        uint32_t expected;
    } angles[] = {{90.0, 1073741760u}, {-90.0, uint32_t(-1073741760)}, {360.0, 4294967040u},
                  {720.0, uint32_t(8589934080ull % 4294967296ull)}, {1e300, 0}, {nan, 0}, {inf, 0}};
    // 720 degrees must equal twice the 360-degree value taken modulo 2^32, and values too large to
    // place on the circle give 0.
    for (const AngleCase& c : angles)
        EXPECT_EQ(PARTICLE_AngleFromDegrees(c.degrees), c.expected) << c.degrees;
}

TEST(ParticleCore, RandomTermsTruncateAsEachProgramDoes)
{
    // rand() 0 gives the factor -1 exactly: colour 255 - 0.5 x range.
    ParticleParams p;
    p.red = 255;
    p.randRed = 1; // term -1 either way
    p.green = 100;
    p.randGreen = 0;
    p.lifetime = 10;
    p.randLifetime = 3;
    // A factor of -0.5: rand() = 8191.75 is not whole; use 8192 (-0.49997).
    Script game{{8192, 16384, 16384, 16384, 16384, 16384, 8192}};
    ParticleState g;
    PARTICLE_Create(g, p, game.Random(), PARTICLE_GAME_RULES);
    // 10 + trunc(-1.4999) = 9
    EXPECT_EQ(g.lifetime, 9);
    Script tool{{8192, 16384, 16384, 16384, 16384, 8192}};
    ParticleState t;
    PARTICLE_Create(t, p, tool.Random(), PARTICLE_TOOL_RULES);
    // trunc(10 - 1.4999) = 8
    EXPECT_EQ(t.lifetime, 8);
    EXPECT_EQ(g.red, 255); // trunc(-0.49997) = 0 is added
    EXPECT_EQ(t.red, 254); // trunc(254.50003)
}

TEST(ParticleCore, ClampsOfTheRandomisedValues)
{
    ParticleParams p;
    p.size = -2.0f;
    p.randSize = 0.5f;
    p.growth = -1.0f;
    p.red = 250;
    p.randRed = 200;
    p.speed = INT32_MAX;
    p.randSpeed = INT32_MAX;
    p.lifetime = 5;
    p.randLifetime = 100;
    // Size -2 +/- 0.5 clamps to 0; red 250 +/- 200 gives 255 at the top and 50 at the bottom;
    // speed saturates at INT32_MAX and floors at 0; lifetime 5 +/- 100 gives 105 or 0.
    for (const ParticleRules* rules : {&PARTICLE_GAME_RULES, &PARTICLE_TOOL_RULES}) {
        // Every draw at the top (factor +1) then at the bottom (-1).
        for (int32_t draw : {32767, 0}) {
            // Twelve identical draws cover every random term either rule set asks for.
            Script script{std::vector<int32_t>(12, draw)};
            ParticleState s;
            PARTICLE_Create(s, p, script.Random(), *rules);
            EXPECT_EQ(s.size, 0.0f);
            EXPECT_EQ(s.growth, 0.0f);
            EXPECT_EQ(s.red, draw ? 255 : 50);
            EXPECT_EQ(s.speed, draw ? INT32_MAX : 0);
            EXPECT_EQ(s.lifetime, draw ? 105 : 0);
        }
    }
}

TEST(ParticleCore, SpreadStaysInFrontOfThePlaneAndWithinHalfTheSpread)
{
    int32_t offset[3];
    Script none;
    // With no spread and no normal, the offset is zero.
    PARTICLE_Spread(offset, 0, nullptr, none.Random());
    EXPECT_EQ(offset[0] | offset[1] | offset[2], 0);

    uint32_t state = 7;
    const ParticleRandom lcg = {[](void* c) {
                                    auto* s = static_cast<uint32_t*>(c);
                                    *s = *s * 1103515245u + 12345u;
                                    // A linear congruential generator giving 15-bit values, so the
                                    // 500 draws a normal are reproducible.
                                    return int32_t((*s >> 16) & 0x7FFF);
                                },
                                &state};
    // Unit normals in 16.16 fixed point; 46341 is about 65536 divided by the square root of 2, a
    // diagonal.
    const int32_t normals[][3] = {{0, 65536, 0}, {65536, 0, 0}, {0, 0, -65536}, {0, -65536, 0}, {46341, 46341, 0}};
    const int32_t spread = 32 << 16;
    for (const auto& normal : normals) {
        for (int i = 0; i < 500; ++i) {
            PARTICLE_Spread(offset, spread, normal, lcg);
            // The dot product is taken in 64 bits because 65536 times an offset of up to 2^20
            // overflows 32.
            const int64_t dot = int64_t(normal[0]) * offset[0] + int64_t(normal[1]) * offset[1] +
                                int64_t(normal[2]) * offset[2];
            ASSERT_GE(dot, 0);
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_LE(std::abs(offset[axis]), spread / 2);
        }
    }
}

TEST(ParticleCore, LaunchFollowsYawAndPitchAndRisingGoesUp)
{
    struct Case {
        uint32_t yaw, pitch;
        uint32_t flags;
        int32_t x, y, z; // signs expected
    } cases[] = {
        {0, 0, 0, 0, 0, 1},
        {0x40000000u, 0, 0, 1, 0, 0},
        {0x80000000u, 0, 0, 0, 0, -1},
        {0, 0x40000000u, 0, 0, 1, 0},
        {0, 0xC0000000u, 0, 0, -1, 0}, // pitch 270: straight down, as from a ceiling
        {0x80000000u, 0xC0000000u, PARTICLE_FLAG_RISES, 0, 1, 0},
        {0x40000000u, 0, PARTICLE_FLAG_RISES, 0, 1, 0},
    };
    for (const Case& c : cases) {
        ParticleState p;
        p.flags = c.flags;
        p.speed = 2 << 16;
        p.gravity = -3072;
        PARTICLE_Launch(p, c.yaw, c.pitch);
        const int32_t expected[3] = {c.x, c.y, c.z};
        for (int axis = 0; axis < 3; ++axis) {
            const int32_t v = p.velocity[axis];
            // A tolerance of 64 in 16.16 units allows for rounding in the sine and cosine.
            if (expected[axis] == 0)
                EXPECT_LE(std::abs(v), 64) << axis;
            else
                EXPECT_NEAR(v, expected[axis] * (2 << 16), 64) << axis;
        }
        // Gravity becomes the vertical acceleration in every case.
        EXPECT_EQ(p.acceleration[1], -3072);
    }
}

TEST(ParticleCore, QuadCellsOfTheSpriteSheet)
{
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        int32_t frames, columns, rows;
        uint32_t frame;
        float u0, v0, u1, v1; // the cell
    } cases[] = {
        {16, 4, 4, 5, 0.25f, 0.25f, 0.5f, 0.5f},
        {16, 4, 4, 15, 0.75f, 0.75f, 1.0f, 1.0f},
        {1, 4, 4, 5, 0.0f, 0.0f, 0.25f, 0.25f},  // no animation: the first cell
        {4, 0, -3, 2, 0.0f, 2.0f, 1.0f, 3.0f},   // divisions under 1 count as 1
    };
    for (const Case& c : cases) {
        ParticleState p;
        p.numFrames = c.frames;
        p.horizontalDivisions = c.columns;
        p.verticalDivisions = c.rows;
        p.frame = c.frame;
        p.size = 4.0f;
        // X is 10 in 16.16, and size 4 puts the corners at 10 +/- 2 with the identity view.
        p.position[0] = 10 << 16;
        p.colour = 0x80FF0000u;
        ParticleVertex quad[4];
        PARTICLE_BuildQuad(p, identity, quad);
        EXPECT_FLOAT_EQ(quad[3].u, c.u0);
        EXPECT_FLOAT_EQ(quad[3].v, c.v0);
        EXPECT_FLOAT_EQ(quad[0].u, c.u1);
        EXPECT_FLOAT_EQ(quad[0].v, c.v1);
        EXPECT_FLOAT_EQ(quad[0].x, 12.0f);
        EXPECT_FLOAT_EQ(quad[1].x, 8.0f);
        EXPECT_FLOAT_EQ(quad[2].y, 2.0f);
        EXPECT_EQ(quad[2].colour, 0x80FF0000u);
    }
    // A quarter-turn roll turns the corners about the view axis.
    ParticleState p;
    p.size = 2.0f;
    p.roll = ANGLE_QUARTER_TURN;
    ParticleVertex quad[4];
    PARTICLE_BuildQuad(p, identity, quad);
    EXPECT_NEAR(quad[0].x, -1.0f, 1e-3);
    EXPECT_NEAR(quad[0].y, -1.0f, 1e-3);
}

TEST(ParticleCore, MotionWrapsInsteadOfOverflowing)
{
    ParticleState p;
    p.lifetime = 100;
    p.position[1] = INT32_MAX;
    p.velocity[1] = 1;
    ASSERT_TRUE(PARTICLE_Tick(p, PARTICLE_GAME_RULES));
    EXPECT_EQ(p.velocity[1], 1);
    // INT32_MAX + 1 wraps to INT32_MIN; with no acceleration the velocity stays 1.
    EXPECT_EQ(p.position[1], INT32_MIN);
}

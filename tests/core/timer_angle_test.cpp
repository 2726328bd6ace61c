/*
 * Checks the timer with none installed, a stopwatch across the 32-bit wrap and the system timer's
 * start, then the angle module, where a full turn spans the 32-bit range so 0x40000000 is a
 * quarter turn: sine and cosine tables, tangent, arctangent by quadrant, yaw and pitch from
 * vectors, the ease curves and a Gaussian weight. The angle tables are built once for the whole
 * suite, their printed output swallowed.
 */
#include "core/angle.h"
#include "core/timer.h"
#include "tests/support/test_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Timer, AnswersZeroWithoutATimer)
{
    TIMER_SetTimer(nullptr);
    EXPECT_EQ(TIMER_GetTime(), 0u);
    uint32_t start = 5;
    TIMER_StartStopwatch(&start);
    TIMER_StopStopwatch(&start);
    // With no timer both readings are 0, so the stopwatch that held 5 ends at 0 - 0.
    EXPECT_EQ(start, 0u);
}

TEST(Timer, StopwatchMeasuresAcrossTheWrap)
{
    TestClockInstaller clock;
    clock->now = 0xFFFFFF00u;
    uint32_t elapsed;
    EXPECT_EQ(TIMER_StartStopwatch(&elapsed), 0xFFFFFF00u);
    TIMER_StopStopwatch(&elapsed);
    EXPECT_EQ(elapsed, 0u);
    TIMER_StartStopwatch(&elapsed);
    // The clock wraps: from 0xFFFFFF00 to 1234 - 256 = 978 is 256 + 978 = 1234 ticks.
    clock->now = 1234 - 0x100;
    TIMER_StopStopwatch(&elapsed);
    EXPECT_EQ(elapsed, 1234u);
}

TEST(Timer, SystemTimerStartsNearZeroAndNeverGoesBack)
{
    TIMER_Construct();
    const uint32_t first = TIMER_GetTime();
    EXPECT_LT(first, 1000u);
    EXPECT_GE(TIMER_GetTime(), first);
    TIMER_Destruct();
    EXPECT_EQ(TIMER_GetTime(), 0u);
}

class Angles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        ANGLE_Construct();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(Angles, SineTableReadsTheTopBits)
{
    EXPECT_EQ(ANGLE_Sin(0x40000000u), 1.0f);
    EXPECT_EQ(ANGLE_Cos(0), 1.0f);
    EXPECT_EQ(ANGLE_Cos(0xC0000000u), 0.0f);
    EXPECT_EQ(ANGLE_Sin(0), 0.0f);
    // The low 18 bits are dropped, so every angle within one step of 0x40000 reads the same table
    // entry.
    EXPECT_EQ(ANGLE_Sin(0x12340000u), ANGLE_Sin(0x12340000u | 0x3FFFFu));
    EXPECT_NEAR(ANGLE_Sin(0x20000000u), std::sqrt(0.5f), 1e-6f);
}

TEST_F(Angles, TangentOfAZeroCosineEntry)
{
    // Every angle in the step whose cosine entry is exactly 0 gives the fixed tangent 2^32.
    for (uint32_t angle : {0xC0000000u, 0xC0000000u + 0x3FFFFu})
        EXPECT_EQ(ANGLE_Tan(angle), 4294967296.0f);
    // Entry 8192 holds sin(pi) in single precision, tiny but not 0.
    const float tangent = ANGLE_Tan(0x40000000u);
    EXPECT_NE(ANGLE_Cos(0x40000000u), 0.0f);
    EXPECT_LT(std::fabs(ANGLE_Cos(0x40000000u)), 1e-6f);
    EXPECT_LT(tangent, -1e6f);
}

TEST_F(Angles, ArcTanFindsTheQuadrant)
{
    const struct {
        float y, x;
        uint32_t angle;
    } cases[] = {
        {0.0f, 0.0f, 0},           {1.0f, 0.0f, 0x40000000u},   {-1.0f, 0.0f, 0xC0000000u},
        {0.0f, -1.0f, 0x80000000u}, {1.0f, -1.0f, 0x60000000u}, {-1.0f, -1.0f, 0xA0000000u},
        {1.0f, 1.0f, 0x20000000u}, {-1.0f, 1.0f, 0xE0000000u},
    };
    for (const auto& c : cases) {
        // The difference is taken unsigned and read as signed, so a result just below an expected
        // 0 counts as a small miss, not a huge one; 32 units are allowed.
        const int32_t difference = int32_t(ANGLE_ArcTan(c.y, c.x) - c.angle);
        EXPECT_LE(std::abs(difference), 32) << c.y << ", " << c.x;
    }
    EXPECT_EQ(ANGLE_ArcTan(0.0f, -1.0f), 0x80000000u);
}

TEST_F(Angles, VectorsGiveYawAndPitch)
{
    // The z axis is ahead at yaw 0, x is right at a quarter turn, y is up at a pitch of a quarter
    // turn.
    const int32_t ahead[3] = {0, 0, 65536}, right[3] = {65536, 0, 0}, up[3] = {0, 65536, 0};
    EXPECT_EQ(ANGLE_YawFromVector(ahead), 0u);
    EXPECT_EQ(ANGLE_YawFromVector(right), 0x40000000u);
    EXPECT_EQ(ANGLE_PitchFromVector(up), 0x40000000u);
    // Components at INT32_MAX with no height still give pitch 0.
    const int32_t far[3] = {INT32_MAX, 0, INT32_MAX};
    EXPECT_EQ(ANGLE_PitchFromVector(far), 0u);
}

TEST_F(Angles, EaseCurvesRunFromZeroToOne)
{
    for (int curve = 0; curve < ANGLE_NUM_EASE_CURVES; ++curve) {
        EXPECT_NEAR(ANGLE_Ease(curve, 0.0f), 0.0f, 1e-6f) << curve;
        EXPECT_NEAR(ANGLE_Ease(curve, 1.0f), 1.0f, 2e-3f) << curve;
    }
    // Curve 3 is symmetric about its middle.
    EXPECT_NEAR(ANGLE_Ease(3, 0.5f), 0.5f, 1e-3f);
}

TEST_F(Angles, GaussianWeightPeaksAtZero)
{
    // 0.39894 is 1 / sqrt(2 pi), the peak of a normal density with deviation 1.
    EXPECT_NEAR(ANGLE_GaussianWeight(0, 1.0f), 0.39894f, 1e-4f);
    EXPECT_LT(ANGLE_GaussianWeight(3, 1.0f), ANGLE_GaussianWeight(1, 1.0f));
    // A product past 32 bits wraps instead of being undefined.
    EXPECT_TRUE(std::isfinite(ANGLE_GaussianWeight(70000, 2.0f)));
}

} // namespace

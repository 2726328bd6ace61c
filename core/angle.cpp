#include "core/angle.h"

#include <chrono>
#include <cmath>
#include <cstdio>

// Cubic Bezier curves from (0, 0) to (1, 1); with control points P1 and P2,
// c = 3 P1, b = 3 (P2 - P1) - c, a = 1 - c - b.
static const EaseCurve angle_EASE_CURVES[ANGLE_NUM_EASE_CURVES] = {
    {1.0f, -0.75f, 0.75f, -1.4f, 2.1f, 0.3f},   // (0.25, 0.1), (0.25, 0.9)
    {-0.5f, 0.0f, 1.5f, -2.0f, 3.0f, 0.0f},     // (0.5, 0.0), (1.0, 1.0)
    {0.8125f, 0.1875f, 0.0f, -2.0f, 3.0f, 0.0f}, // (0.0, 0.0), (0.0625, 1.0)
    {2.8f, -4.2f, 2.4f, -0.8f, 1.2f, 0.6f},     // (0.8, 0.2), (0.2, 0.8)
    {3.25f, -4.5f, 2.25f, -2.0f, 3.0f, 0.0f},   // (0.75, 0.0), (0.0, 1.0)
};

static const float angle_PI = 3.14159265358979f;

struct SineTable {
    float entries[ANGLE_SINE_TABLE_SIZE];
    uint32_t buildMilliseconds;
    SineTable()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ANGLE_SINE_TABLE_SIZE; ++i)
            entries[i] = std::sin(2.0f * angle_PI * float(i) / float(ANGLE_SINE_TABLE_SIZE));
        buildMilliseconds = uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
};

// Built when the program is loaded, before any of its threads run, so that
// every program and thread that reads an angle finds it ready: the editor's
// lightmap workers and the tools have no start-up step that could build it.
static const SineTable angle_sine;

void ANGLE_Construct()
{
    const uint32_t elapsed = angle_sine.buildMilliseconds;
    printf("sine table constructed in %d.%03d seconds\n", int(elapsed / 1000), int(elapsed % 1000));
}

float ANGLE_Sin(uint32_t angle)
{
    return angle_sine.entries[angle >> 18];
}

float ANGLE_Cos(uint32_t angle)
{
    return angle_sine.entries[(angle + ANGLE_QUARTER_TURN) >> 18];
}

float ANGLE_Tan(uint32_t angle)
{
    const float cosine = ANGLE_Cos(angle);
    return cosine == 0.0f ? 4294967296.0f : ANGLE_Sin(angle) / cosine;
}

uint32_t ANGLE_ArcTan(float y, float x)
{
    if (x == 0.0f)
        return y == 0.0f ? 0u : y > 0.0f ? ANGLE_QUARTER_TURN : 0xC0000000u;
    const float radians = std::atan(y / x);
    const double degrees = double(radians) * 360.0 / 6.2831854820251465;
    uint32_t angle = uint32_t(uint64_t(int64_t(degrees * 11930464.0)));
    if (x <= 0.0f)
        angle += ANGLE_HALF_TURN;
    return angle;
}

uint32_t ANGLE_YawFromVector(const int32_t vector[3])
{
    return ANGLE_ArcTan(float(vector[0]), float(vector[2]));
}

uint32_t ANGLE_PitchFromVector(const int32_t vector[3])
{
    const uint64_t sum = uint64_t(int64_t(vector[0]) * vector[0]) + uint64_t(int64_t(vector[2]) * vector[2]);
    uint64_t root = uint64_t(std::sqrt(double(sum)));
    // The double root can be one off either way for large sums.
    while (root > 0 && root * root > sum)
        --root;
    while ((root + 1) * (root + 1) <= sum)
        ++root;
    return ANGLE_ArcTan(float(vector[1]), float(root));
}

float ANGLE_GaussianWeight(int32_t x, float sigma)
{
    const int32_t square = int32_t(uint32_t(x) * uint32_t(x));
    return std::exp(-float(square) / (2.0f * sigma * sigma)) / (std::sqrt(2.0f * angle_PI) * sigma);
}

float ANGLE_SolveEaseCurve(const EaseCurve& curve, float x)
{
    float t = x;
    for (int step = 0; step < 8; ++step) {
        const float error = ((curve.xa * t + curve.xb) * t + curve.xc) * t - x;
        if (std::fabs(error) < 0.001f)
            return t;
        t -= error / ((3.0f * curve.xa * t + 2.0f * curve.xb) * t + curve.xc);
    }
    return t;
}

float ANGLE_Ease(int curve, float x)
{
    const EaseCurve& c = angle_EASE_CURVES[curve];
    const float t = ANGLE_SolveEaseCurve(c, x);
    return ((c.ya * t + c.yb) * t + c.yc) * t;
}

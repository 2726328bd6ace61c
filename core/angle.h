// Binary angles (a full turn is 2^32, so overflow wraps), the sine table
// they index, arc tangents back to binary angles, a Gaussian weight and the
// five cubic Bezier easing curves of object turns and animations.
#pragma once

#include <cstdint>

constexpr int ANGLE_SINE_TABLE_SIZE = 16384;
constexpr int ANGLE_NUM_EASE_CURVES = 5;
constexpr uint32_t ANGLE_QUARTER_TURN = 0x40000000u;
constexpr uint32_t ANGLE_HALF_TURN = 0x80000000u;

// x(t) = ((xa t + xb) t + xc) t and y(t) likewise, for t from 0 to 1.
struct EaseCurve {
    float xa, xb, xc;
    float ya, yb, yc;
};

// The sine table is built when the program is loaded, so it is ready in
// every program and on every thread; the start-up step prints how long that
// took.
void ANGLE_Construct();

// One table read each: the angle's top 14 bits select the entry.
float ANGLE_Sin(uint32_t angle);
float ANGLE_Cos(uint32_t angle);
// Sine over cosine; 4294967296.0 where the cosine entry is exactly 0.
float ANGLE_Tan(uint32_t angle);
// The binary angle of the direction (x, y).
uint32_t ANGLE_ArcTan(float y, float x);
// Yaw of a 16.16 vector: the direction of (z, x).
uint32_t ANGLE_YawFromVector(const int32_t vector[3]);
// Pitch of a 16.16 vector: the direction of (horizontal length, y).
uint32_t ANGLE_PitchFromVector(const int32_t vector[3]);
float ANGLE_GaussianWeight(int32_t x, float sigma);
// The t at which the curve's x polynomial equals x (Newton's method).
float ANGLE_SolveEaseCurve(const EaseCurve& curve, float x);
// y(t) of curve 0-4 at the t where x(t) = x.
float ANGLE_Ease(int curve, float x);

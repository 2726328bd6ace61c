// Lengths and normalisation of integer vectors in world units or 16.16
// fixed point. A normalised vector has length 65536.
#pragma once

#include <cstdint>

// The square root of the 64-bit sum of squares, truncated.
int64_t MATH_GetVectorLength2D(const int32_t vector[2]);
int64_t MATH_GetVectorLength3D(const int32_t vector[3]);
// Scales to length 65536, each component rounded half away from zero. A zero
// vector stays as it is.
void MATH_NormalizeVector2D(int32_t vector[2]);
void MATH_NormalizeVector3D(int32_t vector[3]);

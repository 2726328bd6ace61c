/*
 * Each public function hands its two or three components to one shared helper per operation.
 * Lengths sum the squares as 64-bit integers, while normalisation works in doubles.
 */
#include "game/script/script_vector.h"

#include <cmath>

static int64_t math_Length(const int32_t* vector, int count)
{
    uint64_t sum = 0; // three squares of 32-bit values need the 64th bit
    for (int i = 0; i < count; ++i)
        sum += uint64_t(int64_t(vector[i]) * vector[i]);
    return int64_t(std::sqrt(double(sum)));
}

int64_t MATH_GetVectorLength2D(const int32_t vector[2])
{
    return math_Length(vector, 2);
}

int64_t MATH_GetVectorLength3D(const int32_t vector[3])
{
    return math_Length(vector, 3);
}

static void math_Normalize(int32_t* vector, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += double(vector[i]) * double(vector[i]);
    const double length = std::sqrt(sum);
    if (length == 0.0)
        return;
    for (int i = 0; i < count; ++i) {
        // For example, (3, 4) has length 5: 3/5*65536 = 39321.6 rounds to 39322, and 4/5*65536 =
        // 52428.8 rounds to 52429.
        double s = vector[i] / length * 65536.0;
        s += vector[i] < 0 ? -0.5 : 0.5;
        vector[i] = int32_t(s);
    }
}

void MATH_NormalizeVector2D(int32_t vector[2])
{
    math_Normalize(vector, 2);
}

void MATH_NormalizeVector3D(int32_t vector[3])
{
    math_Normalize(vector, 3);
}

// The fixed-point vector helpers.
#include "game/script/script_vector.h"

#include <gtest/gtest.h>

TEST(VectorTest, Lengths)
{
    const int32_t a[2] = {3, 4}, b[2] = {1, 1}, big[2] = {INT32_MIN, INT32_MIN};
    // (3,4) gives exactly 5, and (1,1) gives 1, not 2. For the INT32_MIN pair the result,
    // 3037000499, exceeds int32, so it is computed and returned wider.
    EXPECT_EQ(MATH_GetVectorLength2D(a), 5);
    EXPECT_EQ(MATH_GetVectorLength2D(b), 1);
    EXPECT_EQ(MATH_GetVectorLength2D(big), 3037000499);
    const int32_t c[3] = {65536, 65536, 65536}, huge[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    // 65536 times the square root of 3 is about 113511.0.
    EXPECT_EQ(MATH_GetVectorLength3D(c), 113511);
    EXPECT_EQ(MATH_GetVectorLength3D(huge), 3719550786);
}

TEST(VectorTest, Normalising)
{
    const struct {
        int32_t in[2], out[2];
    } flat[] = {{{3, 4}, {39322, 52429}}, {{-3, 4}, {-39322, 52429}}, {{10, 0}, {65536, 0}}, {{0, 0}, {0, 0}}};
    for (const auto& c : flat) {
        int32_t v[2] = {c.in[0], c.in[1]};
        MATH_NormalizeVector2D(v);
        EXPECT_EQ(v[0], c.out[0]);
        EXPECT_EQ(v[1], c.out[1]);
    }
    int32_t v[3] = {1, 1, 1};
    MATH_NormalizeVector3D(v);
    // 65536 divided by the square root of 3 is about 37837.2, giving 37837.
    EXPECT_EQ(v[0], 37837);
    EXPECT_EQ(v[1], 37837);
    EXPECT_EQ(v[2], 37837);
    int32_t zero[3] = {0, 0, 0};
    MATH_NormalizeVector3D(zero);
    EXPECT_EQ(zero[0] | zero[1] | zero[2], 0);
}

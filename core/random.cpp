/*
 * Advances one 32-bit state per draw, wrapping, and answers bits 16 to 30.
 */
#include "core/random.h"

static uint32_t random_state = 1;

void RANDOM_Seed(uint32_t seed)
{
    random_state = seed;
}

int32_t RANDOM_Rand()
{
    random_state = random_state * 214013u + 2531011u;
    return int32_t((random_state >> 16) & 0x7FFF);
}

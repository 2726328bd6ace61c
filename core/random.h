// The game's random numbers: one generator with the 15-bit output of the C
// library's rand() (0 to 32767), which every random choice of play draws
// from, so that a replay seeded with its stored seed plays the same game
// again. Main thread only: the object tick's worker threads and the sound
// engine never draw from it (the sound engine has its own).
#pragma once

#include <cstdint>

void RANDOM_Seed(uint32_t seed);
// 0 to RANDOM_MAX.
int32_t RANDOM_Rand();
constexpr int32_t RANDOM_MAX = 32767;

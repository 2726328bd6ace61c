// The map's load state. It is kept here, below the world, so that the
// engine core and the platform layer read the same state the map module
// (game/world/map.h) sets.
// The map loading thread fills the map's records without a lock while the
// state is MAPSTATE_THREAD_RUNNING or MAPSTATE_THREAD_DONE.
#pragma once

#include <cstdint>

constexpr uint32_t MAPSTATE_NONE = 0;
constexpr uint32_t MAPSTATE_THREAD_RUNNING = 1; // the loading thread was created and runs
constexpr uint32_t MAPSTATE_THREAD_DONE = 2;    // the thread has done all its work
constexpr uint32_t MAPSTATE_LOADED = 3;         // loaded; the loading screen fades out
constexpr uint32_t MAPSTATE_RUNNING = 4;

uint32_t MAPSTATE_Get();
void MAPSTATE_Set(uint32_t state);

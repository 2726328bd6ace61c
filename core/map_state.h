// The map's load state. The map module (world/map.h) keeps it; the engine
// core and the platform layer, which sit below the world, read it here,
// from the one reader the game program's start-up lends (MAP_GetMapState).
// The map loading thread fills the map's records without a lock while the
// state is MAPSTATE_THREAD_RUNNING or MAPSTATE_THREAD_DONE.
#pragma once

#include <cstdint>

constexpr uint32_t MAPSTATE_NONE = 0;
constexpr uint32_t MAPSTATE_THREAD_RUNNING = 1; // the loading thread was created and runs
constexpr uint32_t MAPSTATE_THREAD_DONE = 2;    // the thread has done all its work
constexpr uint32_t MAPSTATE_LOADED = 3;         // loaded; the loading screen fades out
constexpr uint32_t MAPSTATE_RUNNING = 4;

// The reader is a boundary because the core's and the platform's tests run
// them without a world and set the state they need.
void MAPSTATE_SetReader(uint32_t (*reader)());
// The map's load state; MAPSTATE_NONE while no reader is lent.
uint32_t MAPSTATE_Get();

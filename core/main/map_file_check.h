// The map file codec's whole-file check in the terms of the map module's
// hook: the game program and the tests that load maps lend it.
#pragma once

#include "world/map_hooks.h"

MapFileCheck MAIN_CheckMapFile(const uint8_t* bytes, size_t size, const char* caller, const char* name,
                               char* message, size_t messageSize);

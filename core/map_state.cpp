#include "core/map_state.h"

#include <atomic>

// Read by the main thread while the loading thread sets its last state.
static std::atomic<uint32_t> mapstate_state{MAPSTATE_NONE};

uint32_t MAPSTATE_Get()
{
    return mapstate_state;
}

void MAPSTATE_Set(uint32_t state)
{
    mapstate_state = state;
}

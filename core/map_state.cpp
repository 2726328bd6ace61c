#include "core/map_state.h"

static uint32_t (*mapstate_reader)() = nullptr;

void MAPSTATE_SetReader(uint32_t (*reader)())
{
    mapstate_reader = reader;
}

uint32_t MAPSTATE_Get()
{
    return mapstate_reader ? mapstate_reader() : MAPSTATE_NONE;
}

// Player starts: where the player appears. The spawning itself is
// player_spawn.h's.
#pragma once

#include "game/play/map_object.h"
#include "game/play/player_spawn.h"

// A player start: a placed record without spawn filter or box.
class CPlayerStart : public CMapObject {
};

void PLAYERSTART_LendClass();

// Player starts and the spawning of the player at one of them.
#pragma once

#include "game/map_object.h"

// A player start: a placed record without spawn filter or box.
class CPlayerStart : public CMapObject {
};

// Creates the player at the last player start in the object list (with its
// position, yaw and pitch). A map without player starts is refused with a
// recoverable error.
void PLAYER_SpawnPlayer();
// The object type the player is created from; empty: the built-in Player.
void PLAYER_SetPlayerTypeName(const char* name);

void PLAYERSTART_LendClass();

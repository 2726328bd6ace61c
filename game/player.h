// CPlayer: the one player object of a running map. Here it holds what the
// renderer reads of it (the weapon in hand and the bone that carries the
// view, the zoom, the movement of the last 30 ticks); its input, movement,
// inventory and the rest come with the gameplay code.
#pragma once

#include "game/map_object.h"
#include "platform/gfx/matrix.h"

#include <cstdint>

constexpr uint32_t PLAYER_HISTORY_TICKS = 30;

class CPlayer : public CMapObject {
public:
    ~CPlayer() override;
    // Makes the weapon current; a mesh weapon with a camera bone then
    // carries the view (its bone's combined matrix in the weapon's frames).
    void SetWeapon(CObject* weapon);

    int32_t viewHeight = 0;
    CObject* currentWeapon = nullptr;
    const GfxMatrix* weaponBoneMatrix = nullptr;
    // View zoom: state (0 none, 1 zooming in, 2 zooming out), the zoomed
    // field of view (degrees), ticks run and the zoom's length, and the flag
    // that asks the renderer for a new projection (it clears it).
    uint32_t zoomState = 0;
    float zoomAngle = 0;
    uint32_t zoomElapsed = 0, zoomDuration = 0;
    uint8_t zoomChanged = 1;
    // +1 at the start of every player tick; the history slots are tick
    // counter mod 30.
    uint32_t tickCounter = 0;
    // Per tick: the movement asked for (forward, strafe, vertical) and the
    // turning (yaw delta, pitch delta, scaled forward).
    int32_t moveHistory[PLAYER_HISTORY_TICKS][3] = {};
    int32_t turnHistory[PLAYER_HISTORY_TICKS][3] = {};
};

// The player, or null while there is none.
CPlayer* PLAYER_GetPlayer();

void PLAYER_LendClass();

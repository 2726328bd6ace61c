/*
 * Fills the renderer's per-frame view from the current player, clears the player's
 * projection-changed flag once the renderer has used it, and draws the weapon in hand. The camera
 * is placed at the player's position, raised by its view height, with the player's three angles.
 */
#include "game/render_view.h"

#include "core/renderer.h"
#include "game/player.h"

void GAME_FillRenderView(RenderView& view)
{
    // The view is reset first, so a frame with no player reports hasPlayer false and zero values.
    view = RenderView{};
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return;
    view.hasPlayer = true;
    view.playerPosition[0] = player->position.x;
    view.playerPosition[1] = player->position.y;
    view.playerPosition[2] = player->position.z;
    view.playerRadius = player->radius;
    view.playerViewHeight =
        player->viewHeight ? player->viewHeight : int32_t(int64_t(player->GetHeight()) * 7 / 8);
    view.gravityState = player->gravityMode;
    view.health = player->health;
    view.fovTransition = player->zoomState != 0;
    view.fovTarget = player->zoomAngle;
    view.fovElapsed = player->zoomElapsed;
    view.fovDuration = player->zoomDuration;
    view.projectionChanged = player->zoomChanged != 0;
    view.hasWeapon = player->currentWeapon != nullptr;
    // The weapon's camera bone moves the view.
    view.viewOffset = player->currentMatrix;
    view.hasCamera = true;
    view.cameraOnPlayer = true;
    view.cameraPosition[0] = player->position.x;
    // The view height is added in 64 bits and then narrowed back to the position's type.
    view.cameraPosition[1] = int32_t(int64_t(player->position.y) + view.playerViewHeight);
    view.cameraPosition[2] = player->position.z;
    view.cameraAngles[0] = player->angles[0];
    view.cameraAngles[1] = player->angles[1];
    view.cameraAngles[2] = player->angles[2];
}

void GAME_ClearProjectionChanged()
{
    if (CPlayer* player = PLAYER_GetPlayer())
        player->zoomChanged = 0;
}

void GAME_RenderPlayerWeapon()
{
    if (CPlayer* player = PLAYER_GetPlayer(); player && player->currentWeapon)
        player->currentWeapon->Render();
}

/*
 * Fills the renderer's per-frame view record from the player, its power-ups and the camera, and
 * lets the renderer consume the zoom-change flag and draw the player's weapon. The record is reset
 * first, so with no player only the defaults remain. The camera object's position and angles are
 * used when it exists; otherwise the eye is worked out from the player.
 */
#include "game/play/render_view.h"

#include "core/renderer.h"
#include "game/play/camera.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"

void RENDERVIEW_Fill(RenderView& view)
{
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
    // The renderer clears this flag through RENDERVIEW_ClearProjectionChanged once it has rebuilt
    // the projection.
    view.projectionChanged = player->zoomChanged != 0;
    view.hasWeapon = player->currentWeapon != nullptr;
    // The finisher's glow, the hurt flash, the blast guard and the
    // power-ups' screen effects.
    view.effectTicks = player->finisherLevel;
    view.effectPhase = player->finisherPhase;
    view.effectStrong = player->killChain >= 3;
    view.damageFlash = player->countdownA;
    view.blastGuard = player->blastGuardTicks;
    view.infraredVision = POWERUP_HasInfraredVision(player);
    view.blurActive = POWERUP_IsBlurActive(player);
    view.postProcessTechnique = POWERUP_GetPostProcessShaderPowerup(player);
    view.mapTechnique = POWERUP_GetMapShaderPowerup(player);
    view.thingTechnique = POWERUP_GetThingShaderPowerup(player);
    view.weaponTechnique = POWERUP_GetWeaponShaderPowerup(player);
    // The weapon's camera bone moves the view.
    view.viewOffset = player->currentMatrix;
    const CCamera* camera = PLAYER_GetCamera();
    // The flag is set even without a camera object; the view is then built from the player below.
    view.hasCamera = true;
    if (camera) {
        // Whether the camera follows the player; a camera on any other object is still used for
        // the view.
        view.cameraOnPlayer = camera->followed == player;
        view.cameraPosition[0] = camera->position.x;
        view.cameraPosition[1] = camera->position.y;
        view.cameraPosition[2] = camera->position.z;
        for (int slot = 0; slot < 3; ++slot)
            view.cameraAngles[slot] = camera->angles[slot];
        return;
    }
    // Without a camera object the eye is at the player's view height.
    view.cameraOnPlayer = true;
    view.cameraPosition[0] = player->position.x;
    // The eye is at the player's position plus the view height worked out above, summed in 64 bits
    // before the cast.
    view.cameraPosition[1] = int32_t(int64_t(player->position.y) + view.playerViewHeight);
    view.cameraPosition[2] = player->position.z;
    for (int slot = 0; slot < 3; ++slot)
        view.cameraAngles[slot] = player->angles[slot];
}

void RENDERVIEW_ClearProjectionChanged()
{
    // Without a player there is no flag to clear, and the call does nothing.
    if (CPlayer* player = PLAYER_GetPlayer())
        player->zoomChanged = 0;
}

void RENDERVIEW_RenderPlayerWeapon()
{
    if (CPlayer* player = PLAYER_GetPlayer(); player && player->currentWeapon)
        player->currentWeapon->Render();
}

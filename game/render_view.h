// What the renderer's 3D frame sees of the camera and the player, read from
// the player object (CPlayer): its place, angles, health, view zoom and the
// weapon in hand, and a camera at its eyes looking where it looks, until a
// camera object of its own follows it.
#pragma once

struct RenderView;

// The player's place, angles and health; the camera at its view height
// (seven eighths of its height while its type gives none); the view zoom
// as the field-of-view transition and its changed flag as the
// projection's; whether a weapon is in hand. Nothing without a player.
void GAME_FillRenderView(RenderView& view);
// Clears the player's projection-changed (zoom-changed) flag.
void GAME_ClearProjectionChanged();
// Draws the player's current weapon (its own Render).
void GAME_RenderPlayerWeapon();

// What the renderer's 3D frame sees of the camera and the player: the
// camera object's place and angles (the player's eyes when there is no
// camera), the player's place, health, view zoom, the weapon in hand, its
// screen effects and its power-ups' effects.
#pragma once

struct RenderView;

// The camera and the player as above; the view zoom as the field-of-view
// transition and its changed flag as the projection's. Nothing without a
// player.
void RENDERVIEW_Fill(RenderView& view);
// Clears the player's projection-changed (zoom-changed) flag.
void RENDERVIEW_ClearProjectionChanged();
// Draws the player's current weapon (its own Render).
void RENDERVIEW_RenderPlayerWeapon();

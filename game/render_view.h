// What the renderer's 3D frame sees of the camera and the player, until the
// player and camera classes give it their own fields: the player object
// (the one spawned at the player start) and a camera at its eyes, looking
// where it looks.
#pragma once

struct RenderView;

// The player object's place and angles; the camera at its eye height (seven
// eighths of its height), on the player. Nothing without a player.
void GAME_FillRenderView(RenderView& view);

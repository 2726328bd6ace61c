// What the HUD's source files share: the state behind hud.h, its lock, and
// the drawing steps of the message slots and the kill displays.
#pragma once

#include "game/frontend/hud/hud.h"

#include <mutex>

struct Font;

// Guards the slots, the displays and the pulses: the map loading thread
// restores them from a quicksave while the main thread may show a message.
extern std::recursive_mutex hud_lock;
extern HudState hud_state;

// Per-frame values shared by the drawing steps.
struct HudFrame {
    float alpha;
    float left, top, right, bottom;
    float scale;        // screen-rectangle height / 768
    float displayScale; // display height / 768
};
extern HudFrame hud_frame;

// The fade factor of an animated element (states 1 to 3).
float hud_FadeFactor(uint32_t state, uint32_t timer);
// The "Glow" strength around tick 30 of a state.
float hud_GlowValue(uint32_t timer);
void hud_DrawSlot(int slot, const HudMessage& message);
void hud_DrawKillChain();
void hud_DrawKillCombo();
// Whether a live map object carries the finisher bit.
bool hud_FinisherProjectileAlive();

// The definition list (hud_definition.cpp).
void hud_ReadDefinitions();
void hud_FreeDefinitions();
const HudState& hud_GetDrawnState();

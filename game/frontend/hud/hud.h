// The heads-up display: the main panel laid out by the "huddef" definition
// files, five message slots, the kill chain and kill combo displays that pay
// their points when they end, counter pulses, the control prompt, the
// weapon-position tweak mode and the developer readouts.
#pragma once

#include "core/input.h"

#include <cstdint>
#include <vector>

class CCVar;
class CMemoryFile;
struct TextureRecord;

constexpr int HUD_GRAPHIC_SIZE = 128;
constexpr int HUD_NUM_SLOTS = 5;
constexpr int HUD_TEXT_SIZE = 256;
constexpr int HUD_NUM_COUNTERS = 7;
constexpr uint32_t HUD_NO_PROMPT = 6;

// One main-panel layout, in HUD units (pixels of a screen 768 high).
struct HudDefinition {
    char healthGraphic[HUD_GRAPHIC_SIZE];
    int32_t healthWidth, healthHeight, healthOffsetX, healthOffsetY, healthTextOffsetX, healthTextOffsetY;
    char armorGraphic[HUD_GRAPHIC_SIZE];
    int32_t armorWidth, armorHeight, armorOffsetX, armorOffsetY, armorTextOffsetX, armorTextOffsetY;
    char ammoGraphic[HUD_GRAPHIC_SIZE];
    int32_t ammoWidth, ammoHeight, ammoOffsetX, ammoOffsetY, ammoTextOffsetX, ammoTextOffsetY;
    char livesGraphic[HUD_GRAPHIC_SIZE];
    int32_t livesWidth, livesHeight, livesOffsetX, livesOffsetY, livesTextOffsetX, livesTextOffsetY;
    char scoreGraphic[HUD_GRAPHIC_SIZE];
    int32_t scoreWidth, scoreHeight, scoreOffsetX, scoreOffsetY, scoreTextOffsetX, scoreTextOffsetY;
    char bossHealthGraphic[HUD_GRAPHIC_SIZE];
    int32_t bossHealthWidth, bossHealthHeight, bossHealthOffsetX, bossHealthOffsetY;
    char bossHealthBarGraphic[HUD_GRAPHIC_SIZE];
    int32_t bossHealthBarWidth, bossHealthBarHeight, bossHealthBarOffsetX, bossHealthBarOffsetY;
};

// One message slot: 0 hidden, 1 appearing, 2 shown, 3 disappearing.
struct HudMessage {
    uint32_t state;
    uint32_t timer;
    char text[HUD_TEXT_SIZE];
    TextureRecord* texture;
    uint32_t style; // the font's measuring mode for slots 0 to 2
};

// A kill chain or kill combo display (states 0 to 7).
struct HudKillDisplay {
    uint32_t state;
    uint32_t timer;
    uint32_t count;
    uint8_t finisher;
};

enum HudCounter {
    HUDCOUNTER_LIVES,
    HUDCOUNTER_SCORE,
    HUDCOUNTER_ARMOR,
    HUDCOUNTER_ARMORMAX,
    HUDCOUNTER_HEALTH,
    HUDCOUNTER_HEALTHMAX,
    HUDCOUNTER_AMMO,
};

// Start-up: resets the state, reads every file of the folder "huddef"; the
// last definition read becomes the current one.
void HUD_Construct();
void HUD_Destruct();
// Reads the definitions of the open parser file into the list.
void hud_ParseHUD(const char* fileName);
// The list and the current definition (null when there is none).
const std::vector<HudDefinition>& HUD_GetDefinitions();
const HudDefinition* HUD_GetCurrentDefinition();

// Clears both displays, the finisher level and the slots (not their
// pictures); the map unload, the script restart and revives call it.
void HUD_Reset();
// A null text restarts the slot's fade-in with its old text.
void HUD_ShowMessage(const char* text, TextureRecord* texture, int32_t slot, int32_t style);
void HUD_ShowControlHint(int32_t prompt);
void HUD_FlashCounter(int32_t counter);
// A finisher attack: pays an ended chain or combo at once.
void HUD_CashInKillChain();
void HUD_Tick();
void HUD_Draw();
bool HUD_HandleTweakInput(const InputEvent& event);
void HUD_SaveToQuicksave(CMemoryFile& stream);
// False when the section is cut short or a text is longer than 255 bytes:
// the fields read before stay, the slot at fault is left as it was.
bool HUD_LoadFromQuicksave(CMemoryFile& stream);

// The console variables' change callbacks (attached by HUD_Construct).
void hud_OnTweakWeaponOffsetChanged(CCVar* var);
void hud_OnCrosshairChanged(CCVar* var);

// A copy of the state, for the tests and the benchmark.
struct HudState {
    HudMessage slots[HUD_NUM_SLOTS];
    HudKillDisplay chain, combo;
    uint32_t finisherLevel;
    uint8_t pendingFinisher;
    uint32_t pulses[HUD_NUM_COUNTERS];
    uint32_t prompt, promptTimer;
};
HudState HUD_GetState();

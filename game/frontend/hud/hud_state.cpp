// The HUD's state between frames: message slots, the kill chain and kill
// combo displays with their payouts, counter pulses, the control prompt,
// the quicksave section, the weapon-position tweak mode and the HUD's
// console variables and command.
#include "core/bindings.h"
#include "core/command.h"
#include "core/console.h"
#include "core/cvars.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/steam/achievements.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"
#include "game/world/stream.h"

#include <cstring>

// Every public function here that touches hud_state takes this lock.
std::recursive_mutex hud_lock;
HudState hud_state;

namespace {

// The map state in which the HUD ticks and weapon-offset tweaking is allowed.
constexpr uint32_t HUD_MAP_RUNNING = 4;

void hud_ClearDisplay(HudKillDisplay& display)
{
    display = HudKillDisplay{};
}

// The state-free part of the reset, under the lock.
void hud_ResetLocked()
{
    // Clears the displays, the finisher level and each slot's text, style, state and timer, but
    // keeps slot textures, pulses and the prompt; HUD_Construct clears those itself.
    hud_ClearDisplay(hud_state.chain);
    hud_ClearDisplay(hud_state.combo);
    hud_state.finisherLevel = 0;
    for (HudMessage& slot : hud_state.slots) {
        slot.state = 0;
        slot.timer = 0;
        slot.text[0] = 0;
        slot.style = 0;
    }
}

// Adds the chain reward and, for a display marked with a finisher, the bonus of the finisher for
// the stored level, then pulses the score counter for 8 ticks; the achievement checks are
// cumulative thresholds except one that needs the exact count.
void hud_PayChain(bool achievements)
{
    const uint32_t count = hud_state.chain.count;
    PLAYER_AddPoints(KILLCHAIN_GetReward(count));
    if (hud_state.chain.finisher) {
        if (const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(hud_state.finisherLevel))
            PLAYER_AddPoints(finisher->bonus);
    }
    hud_state.pulses[HUDCOUNTER_SCORE] = 8;
    // A cash-in through HUD_CashInKillChain pays without achievements.
    if (!achievements)
        return;
    if (count >= 4)
        ACHIEVEMENTS_UnlockAchievement(21);
    if (count >= 16)
        ACHIEVEMENTS_UnlockAchievement(22);
    if (count >= 25)
        ACHIEVEMENTS_UnlockAchievement(23);
    if (count >= 40)
        ACHIEVEMENTS_UnlockAchievement(24);
    if (count == 69)
        ACHIEVEMENTS_UnlockAchievement(25);
}

// Pays the combo the same way as the chain, with the finisher part depending on the count and the
// stored level.
void hud_PayCombo(bool achievements)
{
    const uint32_t count = hud_state.combo.count;
    PLAYER_AddPoints(KILLCOMBO_GetReward(count));
    if (hud_state.combo.finisher)
        PLAYER_AddPoints(KILLCOMBO_GetFinisherReward(count, hud_state.finisherLevel));
    hud_state.pulses[HUDCOUNTER_SCORE] = 8;
    if (!achievements)
        return;
    if (count >= 2)
        ACHIEVEMENTS_UnlockAchievement(28);
    if (count >= 4)
        ACHIEVEMENTS_UnlockAchievement(29);
    if (count >= 6)
        ACHIEVEMENTS_UnlockAchievement(30);
    if (count >= 8)
        ACHIEVEMENTS_UnlockAchievement(31);
}

// Every state change restarts the timer from 0.
void hud_Enter(HudKillDisplay& display, uint32_t state)
{
    display.state = state;
    display.timer = 0;
}

// States 5 to 7, shared by both displays.
void hud_TickResult(HudKillDisplay& display)
{
    // The result slides in for 8 ticks, holds 90 ticks or 180 with a finisher, slides out for 8,
    // then the display is cleared back to state 0.
    display.timer++;
    switch (display.state) {
    case 5:
        if (display.timer >= 8)
            hud_Enter(display, 6);
        break;
    case 6:
        if (display.timer >= (display.finisher ? 180u : 90u))
            hud_Enter(display, 7);
        break;
    case 7:
        if (display.timer >= 8) {
            display = HudKillDisplay{};
        }
        break;
    default:
        break;
    }
}

// States 1 and 2 follow the player's live count upward; a drop below the shown count means the
// chain broke, starting the 30-tick hold of state 3, then the 8-tick slide-out of state 4, after
// which it is paid and the result begins.
void hud_TickChain(uint32_t playerCount)
{
    HudKillDisplay& chain = hud_state.chain;
    switch (chain.state) {
    case 1:
        // A drop during the slide-in ends the chain at once with the count shown so far.
        if (playerCount < chain.count) {
            hud_Enter(chain, 3);
            break;
        }
        chain.count = playerCount;
        if (++chain.timer >= 8)
            hud_Enter(chain, 2);
        break;
    case 2:
        if (playerCount < chain.count)
            hud_Enter(chain, 3);
        else
            chain.count = playerCount;
        break;
    case 3:
        if (++chain.timer >= 30)
            hud_Enter(chain, 4);
        break;
    case 4:
        if (++chain.timer >= 8) {
            hud_PayChain(true);
            hud_Enter(chain, 5);
        }
        break;
    default:
        hud_TickResult(chain);
        break;
    }
}

// The combo has no live phase: it slides in for 8 ticks, shows for 90, slides out for 8, then
// pays.
void hud_TickCombo()
{
    HudKillDisplay& combo = hud_state.combo;
    switch (combo.state) {
    case 1:
        if (++combo.timer >= 8)
            hud_Enter(combo, 3);
        break;
    case 3:
        if (++combo.timer >= 90)
            hud_Enter(combo, 4);
        break;
    case 4:
        if (++combo.timer >= 8) {
            hud_PayCombo(true);
            hud_Enter(combo, 5);
        }
        break;
    case 2:
        // Never entered by the tick; a restored section may hold it.
        hud_Enter(combo, 3);
        break;
    default:
        hud_TickResult(combo);
        break;
    }
}

// Slots enter for 8 ticks, stay 120, leave for 8, then return to state 0 with their text left in
// place.
void hud_TickSlot(HudMessage& slot)
{
    switch (slot.state) {
    case 1:
        if (++slot.timer >= 8) {
            slot.state = 2;
            slot.timer = 0;
        }
        break;
    case 2:
        if (++slot.timer >= 120) {
            slot.state = 3;
            slot.timer = 0;
        }
        break;
    case 3:
        if (++slot.timer >= 8) {
            slot.state = 0;
            slot.timer = 0;
        }
        break;
    default:
        break;
    }
}

void hud_TestHudMessage(const CommandArgs&)
{
    // Shows a test message in slot 2, the banner slot, with style 0.
    HUD_ShowMessage("SECTION 1 OF 2", TEXTURE_FindTexture("sectioncomplete.png", TEXTURE_GENERAL), 2, 0);
}
ConsoleCommand hud_testHudMessageCommand("testhudmessage", hud_TestHudMessage);

// Reads only when four bytes remain, so a short stream fails instead of reading past its end.
bool hud_ReadU32(CMemoryFile& stream, uint32_t& value)
{
    if (STREAM_BytesLeft(stream) < 4)
        return false;
    value = STREAM_ReadU32(stream);
    return true;
}

} // namespace

// Resets under the lock, then registers the cvar callbacks and reads the definitions outside it.
void HUD_Construct()
{
    {
        std::lock_guard<std::recursive_mutex> guard(hud_lock);
        hud_ResetLocked();
        hud_state.promptTimer = 0;
        hud_state.prompt = HUD_NO_PROMPT;
        hud_state.pendingFinisher = 0;
        for (uint32_t& pulse : hud_state.pulses)
            pulse = 0;
        for (HudMessage& slot : hud_state.slots)
            slot.texture = nullptr;
    }
    hud_tweakweaponoffset.SetChangeCallback(hud_OnTweakWeaponOffsetChanged);
    hud_crosshair.SetChangeCallback(hud_OnCrosshairChanged);
    hud_ReadDefinitions();
}

void HUD_Destruct()
{
    hud_FreeDefinitions();
}

void HUD_Reset()
{
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    hud_ResetLocked();
}

// An out-of-range slot is ignored; a null text restarts the slot's entrance with its old text but
// the new texture and style.
void HUD_ShowMessage(const char* text, TextureRecord* texture, int32_t slotIndex, int32_t style)
{
    if (slotIndex < 0 || slotIndex >= HUD_NUM_SLOTS)
        return;
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    HudMessage& slot = hud_state.slots[slotIndex];
    slot.texture = texture;
    slot.style = uint32_t(style);
    if (!text) {
        slot.timer = 0;
        slot.state = 1;
        return;
    }
    TEXT_Copy(slot.text, text);
    // A new text on a slot already showing does not replay the entrance: state 2 restarts its
    // 120-tick hold, state 3 jumps back to the hold, and state 1 keeps entering.
    switch (slot.state) {
    case 0:
        slot.timer = 0;
        slot.state = 1;
        break;
    case 2:
        slot.timer = 0;
        break;
    case 3:
        slot.timer = 0;
        slot.state = 2;
        break;
    default:
        break;
    }
}

void HUD_ShowControlHint(int32_t prompt)
{
    // HUD_NO_PROMPT is the upper bound, so only real prompts are accepted.
    if (prompt < 0 || prompt >= int32_t(HUD_NO_PROMPT))
        return;
    // Hints are not shown during replay playback.
    if (REPLAY_GetPlaybackState() != 0)
        return;
    // A nonzero prompt state for the binding suppresses the hint unless a gamepad is active.
    if (BINDINGS_GetPromptState(prompt) != 0 && !INPUT_IsGamepadActive())
        return;
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    hud_state.prompt = uint32_t(prompt);
    // The prompt lasts 8 ticks unless renewed; HUD_Tick clears it when the timer reaches 0.
    hud_state.promptTimer = 8;
}

void HUD_FlashCounter(int32_t counter)
{
    if (counter < 0 || counter >= HUD_NUM_COUNTERS)
        return;
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    // The pulse lasts 8 ticks, counted down by HUD_Tick.
    hud_state.pulses[counter] = 8;
}

void HUD_CashInKillChain()
{
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    // An ended display is paid now and moves on to its result, so that the
    // state machine does not pay it a second time when state 4 ends.
    HudKillDisplay& chain = hud_state.chain;
    if (chain.state == 3 || chain.state == 4) {
        hud_PayChain(false);
        hud_Enter(chain, 5);
    } else if (chain.state >= 5) {
        chain = HudKillDisplay{};
    }
    HudKillDisplay& combo = hud_state.combo;
    if (combo.state == 3 || combo.state == 4) {
        hud_PayCombo(false);
        hud_Enter(combo, 5);
    } else if (combo.state >= 5) {
        combo = HudKillDisplay{};
    }
    // The pending flag lets a display started by the next HUD_Tick carry the finisher; that tick
    // clears it at its end.
    hud_state.pendingFinisher = 1;
    // The chain held now is also marked, so a running chain is drawn and paid with the finisher.
    chain.finisher = 1;
    const CPlayer* player = PLAYER_GetPlayer();
    // The level is stored in whole 60-point steps; e.g. 150 gives 2.
    hud_state.finisherLevel = player ? player->finisherLevel / 60 : 0;
}

// Runs only while the map is running: it starts new displays from the player's counts, walks the
// objects for a finisher outside the lock, zeroes the player's per-tick counts, then advances
// every state machine and timer.
void HUD_Tick()
{
    if (MAP_GetMapState() != HUD_MAP_RUNNING)
        return;
    CPlayer* player = PLAYER_GetPlayer();
    const uint32_t playerCount = player ? player->killChain : 0;
    const uint32_t tickKills = player ? player->chainKills : 0;
    bool checkFinisherProjectile = false;
    {
        std::lock_guard<std::recursive_mutex> guard(hud_lock);
        HudKillDisplay& chain = hud_state.chain;
        // A chain of 3 or more starts a new display unless one is entering or live; one still
        // ending is paid first so its reward is not lost.
        if (playerCount >= 3 && chain.state != 1 && chain.state != 2) {
            if (chain.state == 3 || chain.state == 4)
                hud_PayChain(true);
            chain.state = 1;
            chain.timer = 0;
            chain.count = playerCount;
            chain.finisher = hud_state.pendingFinisher;
        }
        HudKillDisplay& combo = hud_state.combo;
        // Two or more kills since the last tick start a combo the same way.
        if (tickKills >= 2 && combo.state != 1 && combo.state != 2) {
            if (combo.state == 3 || combo.state == 4)
                hud_PayCombo(true);
            combo.state = 1;
            combo.count = tickKills;
            combo.finisher = hud_state.pendingFinisher;
            combo.timer = 0;
            // Only a combo without a finisher while the level is above 0 needs the object walk.
            checkFinisherProjectile = !combo.finisher && hud_state.finisherLevel > 0;
        }
    }
    // The object walk runs outside the lock.
    if (checkFinisherProjectile && hud_FinisherProjectileAlive()) {
        std::lock_guard<std::recursive_mutex> guard(hud_lock);
        hud_state.combo.finisher = 1;
    }
    // Zeroed each tick even with no display running, so chainKills counts only the kills since the
    // last tick.
    if (player)
        player->chainKills = player->chainGibs = player->chainBarrelGibs = 0;
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    if (hud_state.chain.state != 0)
        hud_TickChain(playerCount);
    if (hud_state.combo.state != 0)
        hud_TickCombo();
    for (HudMessage& slot : hud_state.slots)
        hud_TickSlot(slot);
    for (uint32_t& pulse : hud_state.pulses) {
        if (pulse > 0)
            pulse--;
    }
    // The prompt is cleared on the tick its timer reaches 0; a timer already at 0 is left alone.
    if (hud_state.promptTimer != 0 && --hud_state.promptTimer == 0)
        hud_state.prompt = HUD_NO_PROMPT;
    // A pending finisher lasts until the end of the next HUD_Tick.
    hud_state.pendingFinisher = 0;
}

// While tweak mode is on, six key codes nudge the three offset cvars in opposite pairs, by 1 with
// key 0x2A held and 0.1 otherwise; any other event returns false so other handlers see it.
bool HUD_HandleTweakInput(const InputEvent& event)
{
    if (!hud_tweakweaponoffset.GetValue() || event.type != INPUTEVENT_PRESSED)
        return false;
    const float step = INPUT_IsKeyDown(0x2A) ? 1.0f : 0.1f;
    CFloatCVar* var = nullptr;
    float sign = 1.0f;
    switch (event.code) {
    case 0x4B: var = &hud_weaponoffsetx; sign = -1.0f; break;
    case 0x4D: var = &hud_weaponoffsetx; break;
    case 0x50: var = &hud_weaponoffsety; sign = -1.0f; break;
    case 0x48: var = &hud_weaponoffsety; break;
    case 0x47: var = &hud_weaponoffsetz; sign = -1.0f; break;
    case 0x49: var = &hud_weaponoffsetz; break;
    default: return false;
    }
    var->SetValue(var->GetValue() + sign * step);
    return true;
}

// The field order is the order HUD_LoadFromQuicksave reads; the combo's count, timer and finisher,
// the chain's finisher, slot textures and the finisher level are not written.
void HUD_SaveToQuicksave(CMemoryFile& stream)
{
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    STREAM_WriteU32(stream, hud_state.prompt);
    STREAM_WriteU32(stream, hud_state.chain.state);
    STREAM_WriteU32(stream, hud_state.combo.state);
    STREAM_WriteU32(stream, hud_state.chain.timer);
    STREAM_WriteU32(stream, hud_state.promptTimer);
    STREAM_WriteU32(stream, hud_state.chain.count);
    for (const HudMessage& slot : hud_state.slots) {
        STREAM_WriteU32(stream, slot.style);
        STREAM_WriteU32(stream, slot.state);
        const uint32_t length = uint32_t(strlen(slot.text));
        STREAM_WriteU32(stream, length);
        stream.Write(slot.text, int32_t(length));
        STREAM_WriteU32(stream, slot.timer);
    }
    for (uint32_t pulse : hud_state.pulses)
        STREAM_WriteU32(stream, pulse);
}

bool HUD_LoadFromQuicksave(CMemoryFile& stream)
{
    // Read into a copy: a section cut short or holding values the HUD has
    // no state for leaves the HUD as it was.
    HudState loaded;
    {
        std::lock_guard<std::recursive_mutex> guard(hud_lock);
        // Starting from the current state keeps the fields the section does not hold.
        loaded = hud_state;
    }
    bool ok = hud_ReadU32(stream, loaded.prompt) && hud_ReadU32(stream, loaded.chain.state) &&
              hud_ReadU32(stream, loaded.combo.state) && hud_ReadU32(stream, loaded.chain.timer) &&
              hud_ReadU32(stream, loaded.promptTimer) && hud_ReadU32(stream, loaded.chain.count);
    // Display states above 7 reject the whole section, as do slot states above 3, styles above 2
    // and pulses above 8.
    ok = ok && loaded.prompt <= HUD_NO_PROMPT && loaded.chain.state <= 7 && loaded.combo.state <= 7;
    for (HudMessage& slot : loaded.slots) {
        uint32_t length = 0;
        // The length must leave room for the terminator written below and its bytes must be in the
        // stream.
        ok = ok && hud_ReadU32(stream, slot.style) && hud_ReadU32(stream, slot.state) && slot.state <= 3 &&
             slot.style <= 2 && hud_ReadU32(stream, length) && length < HUD_TEXT_SIZE &&
             STREAM_BytesLeft(stream) >= length;
        if (!ok)
            break;
        stream.Read(slot.text, int32_t(length));
        slot.text[length] = 0;
        ok = hud_ReadU32(stream, slot.timer);
    }
    for (uint32_t& pulse : loaded.pulses)
        ok = ok && hud_ReadU32(stream, pulse) && pulse <= 8;
    if (!ok)
        return false;
    // The state is swapped in whole under one lock, so a reader never sees a half-loaded HUD.
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    hud_state = loaded;
    return true;
}

// Turning tweak mode on outside a running map or without a mesh weapon switches it back off;
// turning it on copies the weapon's current offset into the three cvars so nudges start from it.
void hud_OnTweakWeaponOffsetChanged(CCVar*)
{
    const CPlayer* player = PLAYER_GetPlayer();
    const CMeshWeaponObject* weapon = player ? MESHWEAPON_Get(player->currentWeapon) : nullptr;
    if (MAP_GetMapState() != HUD_MAP_RUNNING || !weapon) {
        hud_tweakweaponoffset.SetValue(false);
        return;
    }
    if (hud_tweakweaponoffset.GetValue()) {
        hud_weaponoffsetx.SetValue(weapon->offset[0]);
        hud_weaponoffsety.SetValue(weapon->offset[1]);
        hud_weaponoffsetz.SetValue(weapon->offset[2]);
    }
}

// "None", in any case, clears the crosshair; an unknown name is reported on the console and clears
// it too.
void hud_OnCrosshairChanged(CCVar* var)
{
    char value[CVAR_VALUE_SIZE];
    var->GetValueString(value);
    if (TEXT_EqualNoCase(value, "None")) {
        CROSSHAIR_SetCrosshair(nullptr);
        return;
    }
    if (CROSSHAIR_FindCrosshairIndex(value) < 0) {
        CONSOLE_Printf(2, "Unknown crosshair: %s!\n", value);
        CROSSHAIR_SetCrosshair(nullptr);
        return;
    }
    CROSSHAIR_SetCrosshair(value);
}

// Returns a copy taken under the lock, so callers can read it without holding the lock.
HudState HUD_GetState()
{
    std::lock_guard<std::recursive_mutex> guard(hud_lock);
    return hud_state;
}

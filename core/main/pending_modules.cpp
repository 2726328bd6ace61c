// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "platform/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static PlayerInput pending_input;
void PLAYER_ClearInput()
{
    pending_input = PlayerInput{};
}
PlayerInput* PLAYER_GetInputRecord()
{
    return &pending_input;
}
int32_t PLAYER_GetScore()
{
    return 0;
}
static CarriedPlayerState pending_carried;
CarriedPlayerState& PLAYER_GetCarriedState()
{
    return pending_carried;
}
// No live player exists yet, so only the valid flag is set; the record keeps whatever it held.
void PLAYER_StoreCarriedState()
{
    pending_carried.valid = 1;
}
void PLAYER_SetCarriedState(const CarriedPlayerState& state)
{
    // The whole record, inventory included, is copied, and valid is forced to 1 whatever the
    // source said.
    pending_carried = state;
    pending_carried.valid = 1;
}
void PLAYER_ReadInput() {}
bool PLAYER_HandleAnalogInput(const InputEvent&) { return false; }
void PLAYER_ClearCarriedState()
{
    // Only the flag and the inventory are cleared; values, weapon and totals keep their contents.
    pending_carried.valid = 0;
    pending_carried.inventory.clear();
}
void PLAYER_ApplyCarriedState() {}
void PLAYER_ClearEpisodeRun() {}
void PLAYER_LowerLowestSkill(int32_t) {}
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right)
{
    left = right = 0;
}
void PLAYER_FormatNumberWithCommas(uint32_t number, size_t size, char* buffer)
{
    // Higher groups are zero-padded to three digits: 1234567 gives 1 / 234 / 567, so "1,234,567",
    // and 1005 gives "1,005".
    if (number < 1000)
        snprintf(buffer, size, "%d", int(number));
    else if (number < 1000000)
        snprintf(buffer, size, "%d,%03d", int(number / 1000), int(number % 1000));
    else if (number < 1000000000)
        snprintf(buffer, size, "%d,%03d,%03d", int(number / 1000000), int(number / 1000 % 1000), int(number % 1000));
    else
        snprintf(buffer, size, "%d,%03d,%03d,%03d", int(number / 1000000000), int(number / 1000000 % 1000),
                 int(number / 1000 % 1000), int(number % 1000));
}
static PlayerFrontEndState pending_player;
PlayerFrontEndState* PLAYER_GetFrontEndState()
{
    // Null until a test sets exists through PLAYER_GetStandInState.
    return pending_player.exists ? &pending_player : nullptr;
}
PlayerFrontEndState& PLAYER_GetStandInState()
{
    return pending_player;
}
void PLAYER_AddPoints(int32_t points)
{
    // Ignored without a player; otherwise each call is logged and added to both scores, a negative
    // value wrapping the unsigned totals downward.
    if (!pending_player.exists)
        return;
    pending_player.pointsAdded.push_back(points);
    pending_player.score += uint32_t(points);
    pending_player.mapScore += uint32_t(points);
}
void PLAYER_ContinuePlayer()
{
    pending_player.continues++;
}

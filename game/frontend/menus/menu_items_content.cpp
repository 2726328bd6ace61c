// Content rows: gallery pictures, Workshop mods and the refresh of the
// subscribed content, leaderboard entries.
#include "game/frontend/menus/menu_items.h"

#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/workshop.h"

#include <cstdio>

// Gallery rows open a picture full screen unless their label is still the locked placeholder. Mod
// rows flip an enabled flag that their value icon mirrors. The reset row clears the subscribed
// menus, marks both subscribed lists as waiting, starts the Workshop refresh and opens the refresh
// menu. Leaderboard rows draw rank, name, score and a medal for the top five, and open the replay
// menu when they have a replay.
CGalleryMenuItem::CGalleryMenuItem(const char* picture)
{
    TEXT_Copy(m_picture, picture);
}

void CGalleryMenuItem::Activate(bool)
{
    // A locked picture does nothing, not even a sound, so its row can be activated freely.
    if (TEXT_EqualNoCase(m_label, MENU_LOCKED_LABEL))
        return;
    menu_PlaySound("menu_activate.wav");
    TEXTURE_LoadTexture(m_picture, TEXTURE_LOADING, true);
    // The record is looked up again: the list may have moved while its
    // extras loaded.
    TEXTURE_SortTextures(TEXTURE_LOADING);
    // The picture is shown only if it is found after loading and sorting; a failed load leaves the
    // current view as it is.
    if (TEXTURE_FindTexture(m_picture, TEXTURE_LOADING))
        menu_SetGalleryPicture(m_picture);
    // The achievement is requested on every activation of an unlocked picture, whether or not the
    // picture was found.
    ACHIEVEMENTS_UnlockAchievement(42);
}

CSubscribedModMenuItem::CSubscribedModMenuItem(const char* modFile, uint8_t enabled) : m_enabled(enabled)
{
    TEXT_Copy(m_modFile, modFile);
}

void CSubscribedModMenuItem::GetValueText(MenuItemValue& value)
{
    value.valueIcon = menu_FindTexture(m_enabled ? "menu_mod_enabled.png" : "menu_mod_notenabled.png", TEXTURE_MENU);
}

void CSubscribedModMenuItem::Activate(bool)
{
    menu_PlaySound("menu_activate.wav");
    // Only the row's own flag changes here; the icon in GetValueText follows it on the next draw.
    m_enabled = !m_enabled;
}

void CResetSubscribedContentMenuItem::Activate(bool)
{
    menu_PlaySound("menu_activate.wav");
    // Rows of the old lists go first, so the refreshed results are not added beside them.
    MENU_ClearSubscribedMenus();
    // The lists wait for the Workshop from before the refresh starts, so an
    // answer that comes at once is not lost.
    for (const char* name : {"Subscribed maps menu", "Subscribed mods menu"})
        if (auto* list = dynamic_cast<CSubscribedListMenu*>(MENU_FindMenuByName(name)))
            list->SetRefreshing(1);
    WORKSHOP_Refresh();
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("Refresh list menu"));
}

CLeaderboardMenuItem::CLeaderboardMenuItem(uint32_t rank, uint32_t score, uint32_t boardKind, uint8_t isOwnEntry,
                                           uint64_t replayHandle, uint8_t hasReplay)
    : m_rank(rank), m_score(score), m_boardKind(boardKind), m_isOwnEntry(isOwnEntry), m_replayHandle(replayHandle),
      m_hasReplay(hasReplay)
{
}

void CLeaderboardMenuItem::GetDisplayText(char* left, char* right, size_t size, uint32_t* leftMode,
                                          uint32_t* rightMode, float* rightOffset)
{
    snprintf(left, size, "%d.", int(m_rank));
    *leftMode = 2;
    // The right text is the player name held in the label.
    TEXT_Copy(right, size, m_label);
    *rightMode = 0;
    const Font* font = FONT_GetFont(2);
    *rightOffset = FONT_GetStringWidth(font, m_rank >= 1000 ? left : "000. ", 2);
}

void CLeaderboardMenuItem::GetValueText(MenuItemValue& value)
{
    // Time-attack scores are ticks shown as a time; any other board kind shows the score as a
    // number with separators.
    if (m_boardKind == BOARDKIND_TIME_ATTACK)
        menu_FormatAttackTime(value.text, sizeof(value.text), m_score);
    else
        menu_FormatNumber(value.text, sizeof(value.text), m_score);
    value.mode = 1;
    static const char* const medals[] = {"menu_tyderiummedal.png", "menu_platinummedal.png", "menu_goldmedal.png",
                                         "menu_silvermedal.png", "menu_bronzemedal.png"};
    // Ranks 1 to 5 map in order onto the table above, so rank 1 gets the first entry and rank 5
    // the last; rank 0 or 6 and up get no icon.
    if (m_rank >= 1 && m_rank <= 5)
        value.leftIcon = menu_FindTexture(medals[m_rank - 1], TEXTURE_MENU);
}

void CLeaderboardMenuItem::Activate(bool)
{
    // Entries without a replay ignore activation silently.
    if (!m_hasReplay)
        return;
    menu_PlaySound("menu_activate.wav");
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("Watch replay menu"));
}

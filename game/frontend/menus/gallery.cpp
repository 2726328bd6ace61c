// The gallery: 50 pictures unlocked by the medals earned on the first
// episode's maps. The rows are made afresh on every opening from the
// profile; a locked picture reads "????????" and tells what unlocks it, and a
// picture unlocked since the last opening carries the new badge once.
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include "core/text.h"
#include "game/frontend/persistence/profile.h"

// Always unlocked.
static constexpr uint32_t menu_ANY_MAP = 30;

// Medals 1 to 4 have their own word, and any other value, 0 included, reads BRONZE.
static const char* menu_MedalWord(uint32_t medal)
{
    switch (medal) {
    case 1:
        return "SILVER";
    case 2:
        return "GOLD";
    case 3:
        return "PLATINUM";
    case 4:
        return "RUVOVAZI";
    default:
        return "BRONZE";
    }
}

// Indexed by the profile's map index 0 to 8, in the same order as the GalleryMap enum below.
static const char* const menu_MAP_WORDS[9] = {"E1L1", "E1L2", "E1L3", "E1L4", "E1L5",
                                              "E1L6", "E1L6'", "E1L7", "E1FINALE"};

// Builds one row, choosing between the unlocked or the locked label. Rows for maps from 30 up are
// always unlocked; all other rows name what unlocks them, even while locked.
void MENU_AddGalleryRow(CMenu* gallery, const char* picture, const char* label, uint32_t medal, uint32_t mapIndex)
{
    auto* row = new CGalleryMenuItem(picture);
    row->SetFlags(0);
    if (mapIndex >= menu_ANY_MAP) {
        row->SetLabel(label);
        row->SetDescription("AUTOMATICALLY UNLOCKED.");
    } else {
        char description[MENUITEM_DESCRIPTION_SIZE];
        // Medal 2 on map 1 reads "EARN A GOLD MEDAL ON E1L2.", while maps 9 to 29 get an empty map
        // word.
        TEXT_Format(description, sizeof(description), "EARN A %s MEDAL ON %s.", menu_MedalWord(medal),
                    mapIndex < 9 ? menu_MAP_WORDS[mapIndex] : "");
        row->SetDescription(description);
        // A higher medal also unlocks a lower requirement, because medals compare as numbers.
        if (PROFILE_GetBestMedal(mapIndex) >= medal) {
            row->SetLabel(label);
            // The gallery medal is the best medal copied at the last opening. With a best of 3 and
            // a gallery medal of 2, a platinum picture gets the badge once; at the next opening
            // both are 3 and it has none.
            if (PROFILE_GetGalleryMedal(mapIndex) < medal)
                row->SetFlags(ITEMFLAG_NEW);
        } else {
            // The picture name is hidden, but the description above still says how to unlock it.
            row->SetLabel(MENU_LOCKED_LABEL);
        }
    }
    gallery->AddItem(row);
}

namespace {

// Map indexes of the profile.
enum GalleryMap : uint32_t { E1L1, E1L2, E1L3, E1L4, E1L5, E1L6, E1L6B, E1L7, E1FINALE, ALWAYS = menu_ANY_MAP };
// NONE is used only with ALWAYS, where the medal is never checked.
enum GalleryMedal : uint32_t { NONE = 0, SILVER = 1, GOLD = 2, PLATINUM = 3, RUVOVAZI = 4 };

// Each entry is one picture, and rows are listed in this order.
const struct {
    const char* label;
    const char* picture;
    uint32_t medal;
    uint32_t map;
} menu_GALLERY[50] = {
    {"Torv (portrait)", "Torv_portrait.png", NONE, ALWAYS},
    {"Torv (turnaround)", "Torv_turnaround.png", NONE, ALWAYS},
    {"Torv Helmar", "Torv_.png", NONE, ALWAYS},
    {"Zerovo (portrait)", "Zerovo_portrait.png", GOLD, E1L2},
    {"Zerovo (turnaround)", "Zerovo_turnaround.png", PLATINUM, E1L2},
    {"Zodeza Dazi", "Zerovo.png", RUVOVAZI, E1L2},
    {"Zederir (portrait)", "Zederir_portrait.png", GOLD, E1L3},
    {"Zederir (turnaround)", "Zederir_turnaround.png", PLATINUM, E1L3},
    {"Ziradiv Ozevur", "Zederir_.png", RUVOVAZI, E1L3},
    {"Vod (portrait)", "Vod_portrait.png", GOLD, E1L4},
    {"Vod (turnaround)", "Vod_turnaround.png", PLATINUM, E1L4},
    {"Vod", "Vod.png", RUVOVAZI, E1L4},
    {"Deriro", "Deriro.png", RUVOVAZI, E1L5},
    {"Diraderi (portrait)", "Diraderi_portrait.png", GOLD, E1L6B},
    {"Diraderi (turnaround)", "Diraderi_turnaround.png", PLATINUM, E1L6B},
    {"Diraderi", "Diraderi_.png", RUVOVAZI, E1L6B},
    {"Hyperblade", "hyperblade.jpg", SILVER, E1L2},
    {"Hyperblade (unused)", "hyperblade (unused).jpg", PLATINUM, E1L2},
    {"Pistol", "pistol.jpg", SILVER, E1L3},
    {"Pistol (unused)", "pistol (unused).jpg", PLATINUM, E1L3},
    {"Shotgun", "shotgun.jpg", SILVER, E1L4},
    {"Pulsar (unused)", "pulsar.jpg", SILVER, E1L5},
    {"Bazooka (unused)", "bazooka.jpg", SILVER, E1L6},
    {"Arcturan Trooper", "trooper.jpg", GOLD, E1L1},
    {"Arcturan Soldier (turnaround)", "soldier_turnaround.png", PLATINUM, E1L1},
    {"Arcturan Soldier", "soldier.png", RUVOVAZI, E1L1},
    {"Crawler", "crawler.jpg", GOLD, E1L2},
    {"Sentry", "sentry.jpg", GOLD, E1L3},
    {"Sentry (unused)", "sentry (unused).jpg", PLATINUM, E1L3},
    {"Kamikaze", "kamikaze.jpg", GOLD, E1L4},
    {"Crusher", "crusher.jpg", GOLD, E1L5},
    {"Crusher (unused)", "crusher (unused).jpg", PLATINUM, E1L5},
    {"Turret (unused)", "turret (unused).jpg", PLATINUM, E1L6},
    {"Turret 2 (unused)", "turret2 (unused).jpg", PLATINUM, E1L6},
    {"Ammo", "ammo.jpg", GOLD, E1L4},
    {"Ammo & Health Bonus", "ammo_health.jpg", GOLD, E1L5},
    {"Max. Armor Bonus & Megahealth", "maxarmor_megahealth.jpg", GOLD, E1L6},
    {"Max. Armor Bonus (unused)", "maxarmor (unused).jpg", PLATINUM, E1L5},
    {"Medkits (partially unused)", "medkits.jpg", RUVOVAZI, E1L6},
    {"Crate Trap (Bomb)", "cratetrap_bomb.jpg", PLATINUM, E1L5},
    {"Crate Trap (Ring)", "cratetrap_ring.jpg", PLATINUM, E1L5},
    {"Blast Guard", "blastguard_concept.png", PLATINUM, E1L6B},
    {"Divure", "divure.jpg", GOLD, E1L1},
    {"Rivazev", "rivazev.jpg", GOLD, E1L3},
    {"Zombo", "zombo.jpg", GOLD, E1L4},
    {"Zombo (unused)", "zombo (unused).jpg", PLATINUM, E1L4},
    {"Gnash", "gnash.jpg", GOLD, E1L5},
    {"Oculus", "oculus.jpg", GOLD, E1L7},
    {"Galactron", "galactron.jpg", GOLD, E1FINALE},
    {"Box Art (episode 1)", "boxart.png", RUVOVAZI, E1FINALE},
};

} // namespace

void menu_CreateViewGalleryMenu()
{
    // The gallery is a wide list menu named "View gallery menu".
    MENU_GetMenus().push_back(
        menu_SetUpListMenu(new CGalleryMenu(), "View gallery menu", "menutitle_viewgallery.png", MENUFLAG_WIDE));
}

void CGalleryMenu::Open()
{
    // The rows of an opening that closed without Close (all menus emptied
    // at once) are dropped first, so no picture is listed twice.
    ClearItems();
    // The 50 rows are rebuilt from the table using the current profile.
    for (const auto& entry : menu_GALLERY)
        MENU_AddGalleryRow(this, entry.picture, entry.label, entry.medal, entry.map);
    UpdateItemRects();
    // Best medals are copied into the gallery medals only after the rows are built. If they were
    // copied first, no row would ever get the new badge.
    for (uint32_t map = 0; map < 30; map++)
        PROFILE_SetGalleryMedal(map, PROFILE_GetBestMedal(map));
    CSubMenu::Open();
}

void CGalleryMenu::Close()
{
    // The rows are emptied on close, and the next Open rebuilds them.
    ClearItems();
}

void CGalleryMenu::GetInfoText(char*, char*, char* centre, size_t size, float*)
{
    // With no rows, for example once the menu has closed, no text is written.
    if (m_items.empty())
        return;
    // A row counts as unlocked when its label differs from the locked label, compared without
    // case.
    uint32_t unlocked = 0;
    for (const CMenuItem* item : m_items)
        if (!TEXT_EqualNoCase(item->GetLabel(), MENU_LOCKED_LABEL))
            unlocked++;
    // The share is truncated to a whole percent. With only the three always-unlocked pictures, 3
    // of 50 gives 6.
    const int share = int(float(unlocked) * 100.0f / float(m_items.size()));
    // %c prints the percent sign from the character argument.
    TEXT_Format(centre, size, "%01d%c UNLOCKED", share, '%');
}

/*
 * Holds one player profile in memory and moves it to and from a single 605-byte file in remote
 * storage. PROFILE_Load resets to defaults and reads the version word. For versions 0 to 3 it then
 * reads each map's fields in order, skipping any the file is too short to hold and refusing medals
 * outside the tiers. A stored version above 3 sets profile_keepStored instead, and that makes
 * PROFILE_Save refuse to write. PROFILE_Save always writes the full version-3 layout,
 * PROFILE_SaveIfLoaded writes only after a PROFILE_Load, and the getters and setters check the map
 * index and then touch only the memory copy.
 */
#include "game/frontend/persistence/profile.h"

#include "core/byte_order.h"
#include "core/console.h"
#include "core/text.h"
#include "services/remote_storage.h"

#include <cstring>

namespace {

struct PlayerProfile {
    int32_t version = 3;
    int32_t highScore[PROFILE_NUM_MAPS];
    int32_t bestMedal[PROFILE_NUM_MAPS];
    int32_t galleryMedal[PROFILE_NUM_MAPS];
    int32_t timeAttackBest[PROFILE_NUM_MAPS];
    int32_t scoreAttackBest[PROFILE_NUM_MAPS];
    // Last byte of the file; it is read only from a version-3 file that still has a byte left
    // after the map records.
    uint8_t unlockFlag = 0;
};

// Every map at its default, the flag clear.
PlayerProfile profile_Defaults()
{
    PlayerProfile profile;
    for (uint32_t i = 0; i < PROFILE_NUM_MAPS; ++i) {
        profile.highScore[i] = 0;
        profile.bestMedal[i] = 0;
        profile.galleryMedal[i] = 0;
        profile.timeAttackBest[i] = PROFILE_DEFAULT_TIME_ATTACK_BEST;
        profile.scoreAttackBest[i] = 0;
    }
    return profile;
}

} // namespace

// Built at static initialisation, so getters called before PROFILE_Load already answer the
// defaults.
static PlayerProfile profile_data = profile_Defaults();
// Static storage starts it false; only PROFILE_Load sets it and only PROFILE_Reset clears it.
static bool profile_loaded;
// The stored file is of a newer version: it is never written over.
static bool profile_keepStored;

// The version word, plus 30 maps of five int32 fields, plus the flag byte: 4 + 30 * 20 + 1 = 605.
constexpr int32_t PROFILE_FILE_SIZE = 605;

static const char* const profile_MAPS[PROFILE_NUM_MAPS] = {
    "E1L1.map", "E1L2.map",  "E1L3.map",      "E1L4.map",      "E1L5.map",      "E1L6.map",
    "E1L6'.map", "E1L7.map", "E1FINALE.map",  "E2L1.map",      "E2L2.map",      "E2L3.map",
    "E2L4.map", "E2L4'.map", "E2L5.map",      "E2L6.map",      "E2L7.map",      "E2FINALE.map",
    "E3L1.map", "E3L2.map",  "E3L3.map",      "E3L4.map",      "E3L4'.map",     "E3L5.map",
    "E3L6.map", "E3L7.map",  "E3FINALE1.map", "E3FINALE2.map", "E3FINALE3.map", "E3FINALE4.map",
};

void PROFILE_Reset()
{
    profile_data = profile_Defaults();
    profile_loaded = false;
    profile_keepStored = false;
}

// Reads the next int32 into value when four bytes remain; a short file
// leaves the rest at their defaults.
static void profile_Read(const uint8_t* bytes, int32_t size, int32_t& at, int32_t& value)
{
    // A skipped read leaves at where it is, so every later read is skipped too. With size 10 and
    // at 8, 8 + 4 > 10, and this value and all later ones keep their defaults.
    if (at + 4 > size)
        return;
    value = int32_t(BYTEORDER_ReadU32(bytes + at));
    at += 4;
}

// A medal outside the tiers was never earned: a damaged or edited file
// would otherwise open the gallery's pictures of the map. Such a medal is
// refused (the map keeps no medal) and the refusal said; the map's other
// values are kept.
static void profile_RefuseMedal(int32_t& medal, uint32_t map, const char* kind)
{
    if (medal >= 0 && medal <= int32_t(PROFILE_BEST_MEDAL))
        return;
    CONSOLE_Printf(2, "%s: %s holds the %s medal %d for %s, not one of 0 to %u; it is not taken!", "PROFILE_Load",
                   PROFILE_FILE_NAME, kind, int(medal), profile_MAPS[map], PROFILE_BEST_MEDAL);
    medal = 0;
}

// A version-1 file holds no gallery medal: it is the best medal, refused
// with it.
static void profile_RefuseUnearnedMedals(int32_t version)
{
    // For version 1 the gallery medal is copied after the best medal is checked, so a refused best
    // medal leaves both at 0.
    for (uint32_t i = 0; i < PROFILE_NUM_MAPS; ++i) {
        profile_RefuseMedal(profile_data.bestMedal[i], i, "best");
        if (version == 1)
            profile_data.galleryMedal[i] = profile_data.bestMedal[i];
        else
            profile_RefuseMedal(profile_data.galleryMedal[i], i, "gallery");
    }
}

void PROFILE_Load()
{
    // Reset first so a second load keeps nothing from the first, and a missing file leaves exactly
    // the defaults.
    profile_data = profile_Defaults();
    profile_keepStored = false;
    uint8_t bytes[PROFILE_FILE_SIZE];
    int32_t size = 0;
    if (REMOTESTORAGE_FileExists(PROFILE_FILE_NAME))
        size = REMOTESTORAGE_FileRead(PROFILE_FILE_NAME, bytes, PROFILE_FILE_SIZE);
    int32_t at = 0;
    int32_t version = 0;
    // A file with fewer than four bytes, or none at all, leaves the defaults, and the next save
    // writes over it.
    if (size >= 4) {
        profile_Read(bytes, size, at, version);
        // The unsigned cast makes a negative version count as newer: -1 becomes 4294967295, and
        // the file is kept.
        if (uint32_t(version) > 3) {
            profile_keepStored = true;
            CONSOLE_Printf(2, "%s: %s is of version %u, newer than this game's; it will not be written over!",
                           "PROFILE_Load", PROFILE_FILE_NAME, uint32_t(version));
        } else {
            // Each map takes 20 bytes, or 16 in a version-1 file, which stores no gallery medal.
            // Versions 0 and 2 are read with the version-3 layout.
            for (uint32_t i = 0; i < PROFILE_NUM_MAPS; ++i) {
                profile_Read(bytes, size, at, profile_data.highScore[i]);
                profile_Read(bytes, size, at, profile_data.bestMedal[i]);
                if (version != 1)
                    profile_Read(bytes, size, at, profile_data.galleryMedal[i]);
                else
                    profile_data.galleryMedal[i] = profile_data.bestMedal[i];
                profile_Read(bytes, size, at, profile_data.timeAttackBest[i]);
                profile_Read(bytes, size, at, profile_data.scoreAttackBest[i]);
            }
            // After a full version-3 read, at is 4 + 30 * 20 = 604, the flag's offset.
            if (version == 3 && at < size)
                profile_data.unlockFlag = bytes[at];
            // Medals are checked only after all maps are read, so a refused medal does not shift
            // the read position.
            profile_RefuseUnearnedMedals(version);
        }
    }
    // Set even when the file was missing, short or newer, so shutdown still calls PROFILE_Save,
    // which itself refuses a newer file.
    profile_loaded = true;
}

bool PROFILE_Save()
{
    if (profile_keepStored) {
        CONSOLE_Printf(2, "%s: %s is of a newer version and was left as it is!", "PROFILE_Save", PROFILE_FILE_NAME);
        return false;
    }
    uint8_t bytes[PROFILE_FILE_SIZE];
    // Written as version 3 whatever version was loaded, so the first save after loading an older
    // file upgrades it.
    BYTEORDER_WriteU32(bytes, 3);
    for (uint32_t i = 0; i < PROFILE_NUM_MAPS; ++i) {
        // Map i starts at 4 + 20 * i, so map 29 fills bytes 584 to 603.
        uint8_t* map = bytes + 4 + 20 * i;
        BYTEORDER_WriteU32(map, uint32_t(profile_data.highScore[i]));
        BYTEORDER_WriteU32(map + 4, uint32_t(profile_data.bestMedal[i]));
        BYTEORDER_WriteU32(map + 8, uint32_t(profile_data.galleryMedal[i]));
        BYTEORDER_WriteU32(map + 12, uint32_t(profile_data.timeAttackBest[i]));
        BYTEORDER_WriteU32(map + 16, uint32_t(profile_data.scoreAttackBest[i]));
    }
    // The flag takes the last byte, 604.
    bytes[604] = profile_data.unlockFlag;
    if (!REMOTESTORAGE_FileWrite(PROFILE_FILE_NAME, bytes, PROFILE_FILE_SIZE)) {
        CONSOLE_Printf(2, "%s: Couldn't write %s!", "PROFILE_Save", PROFILE_FILE_NAME);
        return false;
    }
    return true;
}

void PROFILE_SaveIfLoaded()
{
    // Without a load the memory copy holds only defaults, and saving it would replace the stored
    // profile.
    if (profile_loaded)
        PROFILE_Save();
}

int32_t PROFILE_GetHighScore(uint32_t map)
{
    // An index of PROFILE_NUM_MAPS or more, PROFILE_NO_MAP included, answers 0 instead of reading
    // past the arrays.
    return map < PROFILE_NUM_MAPS ? profile_data.highScore[map] : 0;
}

void PROFILE_SetHighScore(uint32_t map, int32_t score)
{
    if (map < PROFILE_NUM_MAPS)
        profile_data.highScore[map] = score;
}

uint32_t PROFILE_GetBestMedal(uint32_t map)
{
    return map < PROFILE_NUM_MAPS ? uint32_t(profile_data.bestMedal[map]) : 0;
}

void PROFILE_SetBestMedal(uint32_t map, uint32_t medal)
{
    // Only a medal tier is a best medal: anything else would unlock the
    // gallery's pictures of the map.
    if (map < PROFILE_NUM_MAPS && medal <= PROFILE_BEST_MEDAL)
        profile_data.bestMedal[map] = int32_t(medal);
}

uint32_t PROFILE_GetGalleryMedal(uint32_t map)
{
    return map < PROFILE_NUM_MAPS ? uint32_t(profile_data.galleryMedal[map]) : 0;
}

void PROFILE_SetGalleryMedal(uint32_t map, uint32_t medal)
{
    // Same tier rule as the best medal, so a gallery medal set at run time stays within what
    // PROFILE_Load would accept.
    if (map < PROFILE_NUM_MAPS && medal <= PROFILE_BEST_MEDAL)
        profile_data.galleryMedal[map] = int32_t(medal);
}

uint32_t PROFILE_GetTimeAttackBest(uint32_t map)
{
    // An index out of range answers the 30-minute default that an unplayed map holds.
    return map < PROFILE_NUM_MAPS ? uint32_t(profile_data.timeAttackBest[map]) : PROFILE_DEFAULT_TIME_ATTACK_BEST;
}

void PROFILE_SetTimeAttackBest(uint32_t map, uint32_t ticks)
{
    if (map < PROFILE_NUM_MAPS)
        profile_data.timeAttackBest[map] = int32_t(ticks);
}

uint32_t PROFILE_GetScoreAttackBest(uint32_t map)
{
    return map < PROFILE_NUM_MAPS ? uint32_t(profile_data.scoreAttackBest[map]) : 0;
}

void PROFILE_SetScoreAttackBest(uint32_t map, uint32_t score)
{
    if (map < PROFILE_NUM_MAPS)
        profile_data.scoreAttackBest[map] = int32_t(score);
}

uint8_t PROFILE_GetUnlockFlag()
{
    return profile_data.unlockFlag;
}

void PROFILE_SetUnlockFlag(uint8_t flag)
{
    profile_data.unlockFlag = flag;
}

uint32_t PROFILE_GetMapIndex(const char* fileName)
{
    // A null name ends the loop at once and answers PROFILE_NO_MAP.
    for (uint32_t i = 0; fileName && i < PROFILE_NUM_MAPS; ++i)
        if (TEXT_EqualNoCase(fileName, profile_MAPS[i]))
            return i;
    return PROFILE_NO_MAP;
}

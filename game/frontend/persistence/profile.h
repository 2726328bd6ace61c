// The player profile: per map of the three episodes the best score, the
// best medal, the medal the gallery has shown, the time-attack best (ticks)
// and the score-attack best, plus one unlock flag. Kept in remote storage as
// "QuarnProfile.ppd" (605 bytes, version 3; versions 0 to 2 read), read at
// start-up and written at shutdown when it was read. A stored profile of a
// newer version is left as it is: it is neither read nor written over.
#pragma once

#include <cstdint>

constexpr uint32_t PROFILE_NUM_MAPS = 30;
constexpr uint32_t PROFILE_NO_MAP = 30;
constexpr int32_t PROFILE_DEFAULT_TIME_ATTACK_BEST = 108000; // 30 minutes
constexpr const char* PROFILE_FILE_NAME = "QuarnProfile.ppd";
// Best and gallery medals are medal tiers, 0 to this.
constexpr uint32_t PROFILE_BEST_MEDAL = 4;

// Start-up: defaults, then the stored file; the profile counts as loaded
// afterwards whatever the file held.
void PROFILE_Load();
// Writes the file; false (with a console line) when the write fails or the
// stored file is of a newer version.
bool PROFILE_Save();
// Shutdown: PROFILE_Save when PROFILE_Load has run.
void PROFILE_SaveIfLoaded();
// Forgets the profile (tests): not loaded, defaults.
void PROFILE_Reset();

// Map indices 0-29; outside them a getter answers the default and a setter
// changes nothing, as the medal setters do for a medal above the best tier.
// Setters change memory only.
int32_t PROFILE_GetHighScore(uint32_t map);
void PROFILE_SetHighScore(uint32_t map, int32_t score);
uint32_t PROFILE_GetBestMedal(uint32_t map);
void PROFILE_SetBestMedal(uint32_t map, uint32_t medal);
uint32_t PROFILE_GetGalleryMedal(uint32_t map);
void PROFILE_SetGalleryMedal(uint32_t map, uint32_t medal);
uint32_t PROFILE_GetTimeAttackBest(uint32_t map);
void PROFILE_SetTimeAttackBest(uint32_t map, uint32_t ticks);
uint32_t PROFILE_GetScoreAttackBest(uint32_t map);
void PROFILE_SetScoreAttackBest(uint32_t map, uint32_t score);
uint8_t PROFILE_GetUnlockFlag();
void PROFILE_SetUnlockFlag(uint8_t flag);

// The profile's index of an episode map file (case-insensitive); 30 for
// any other map.
uint32_t PROFILE_GetMapIndex(const char* fileName);

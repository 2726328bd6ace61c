// What the intermission's source files share.
#pragma once

#include "core/texture.h"
#include "game/frontend/screens/intermission.h"

extern IntermissionState intermission_state;
// The finished frame after the two blur passes (zeroed without a renderer).
extern TextureRecord intermission_background;

void intermission_ResetCounters();
// Achievement indices the intermission awards.
enum IntermissionAchievement {
    INTERMISSIONACH_MEDAL_GOLD = 6,
    INTERMISSIONACH_MEDAL_PLATINUM = 7,
    INTERMISSIONACH_MEDAL_RUVOVAZI = 8,
    INTERMISSIONACH_MEDAL_GOLD_EPISODE1 = 9,
    INTERMISSIONACH_MEDAL_PLATINUM_EPISODE1 = 10,
    INTERMISSIONACH_MEDAL_RUVOVAZI_EPISODE1 = 11,
    INTERMISSIONACH_EXPLORATION_TIMEATTACK = 43,
    INTERMISSIONACH_EXPLORATION_SCOREATTACK = 44,
    INTERMISSIONACH_EXPLORATION_WORKSHOPMAP = 45,
    INTERMISSIONACH_SECRETLEVEL_EPISODE1 = 52,
    INTERMISSIONACH_GIMMICK_HYPERBLADEONLY = 53,
    INTERMISSIONACH_GIMMICK_GIBALLENEMIES = 63,
    INTERMISSIONACH_GIMMICK_PACIFIST = 64,
    INTERMISSIONACH_GIMMICK_NEWHIGHSCORE = 68,
};
// The score line's "0.75 level" thresholds, shared with the page's markers.
int32_t intermission_Threshold(int32_t count, float factor);

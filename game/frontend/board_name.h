// Leaderboard names: a map's board for an attack mode is the map's file name
// (its first 31 characters) cut at its last '.', followed by "_TimeAttack"
// or "_ScoreAttack". The menus, the intermission and the leaderboards all
// make them here.
#pragma once

#include <cstdint>

constexpr int BOARDNAME_SIZE = 32;

// The board name of the map for the time attack (true) or the score attack
// (false). A name that would not fit the 32-byte field is not made: out is
// left empty, a console line names the map, and false is answered.
bool BOARDNAME_Make(const char* mapName, bool timeAttack, char (&out)[BOARDNAME_SIZE]);

// Cheats: the cht_ console variables, whose change callbacks are here, and
// thirteen joke console commands, left out of the command listing, that
// each print one line. Turning a cheat on ends the run's chance of a medal
// and clears the player's episode-start flag; what each cheat does is read
// where it applies (the player's flags, the weapons, the damage rules, the
// particles).
#pragma once

class CBoolCVar;

// The cheats of play, in the order the cheats menu lists them: any one of
// them on when a map starts caps its medal, and choosing a skill sets them
// all. cht_freezeweapon and cht_freezeweaponparticles are not among them:
// they only hold the weapon still for pictures, so neither the menu, the
// medal nor the skill touches them (turning them on still spoils the run).
constexpr int CHEAT_NUM_PLAY_CHEATS = 8;
extern CBoolCVar* const CHEAT_PLAY_CHEATS[CHEAT_NUM_PLAY_CHEATS];

// Attaches the change callbacks of the cht_ variables: cht_freeze's freeze
// switch, the cheat switch of the nine others.
void CHEAT_Construct();
// Takes them back.
void CHEAT_Destruct();

// Cheats: the cht_ console variables, whose change callbacks are here, and
// thirteen joke console commands, left out of the command listing, that
// each print one line. Turning a cheat on ends the run's chance of a medal
// and clears the player's episode-start flag; what each cheat does is read
// where it applies (the player's flags, the weapons, the damage rules, the
// particles).
#pragma once

// Attaches the change callbacks of the cht_ variables: cht_freeze's freeze
// switch, the cheat switch of the nine others.
void CHEAT_Construct();
// Takes them back.
void CHEAT_Destruct();

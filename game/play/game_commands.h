// The command handlers of the game script, installed into the game command
// table at start-up.
#pragma once

// Installs the 18 handlers; start-up, after GAMESCRIPTCOMMAND_Construct.
void GAMESCRIPTCOMMAND_InstallHandlers();
// restartmap: the map starts again in place after the player continues
// (face actions told, locks, decals, secrets and running functions cleared,
// the things placed again, the clock, HUD, start items, tallies and music
// reset), then "new level".
void GAMECOMMAND_RestartMap();

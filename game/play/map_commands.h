// The command handlers of map scripts, installed into the map command table
// at start-up.
#pragma once

// Installs the 44 handlers; start-up, after MAPSCRIPTCOMMAND_Construct.
void MAPSCRIPTCOMMAND_InstallHandlers();

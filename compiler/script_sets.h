// The compiled script sets of the AI, weapon, game and face-action
// languages: at start-up each construct step compiles every file of its
// folder in the package file system (".h" files are only included) and keeps
// the records for the program's life. Records never move once compiled, so
// pointers to them stay valid until the destruct step.
//
// Start-up order: each language's command table first (AISCRIPTCOMMAND_Construct
// before AISCRIPT_Construct, and so on).
#pragma once

#include "compiler/script_record.h"

// "Parsing AI scripts." to the console, then the folder "aiscripts", then
// "%d AI script%s parsed in %d.%03d seconds\n" to standard output.
void AISCRIPT_Construct();
void AISCRIPT_Destruct();
// The first record of that name (without regard to case), or null.
const ScriptRecord* AISCRIPT_FindScript(const char* name);

// The same for "weaponscripts".
void WEAPONSCRIPT_Construct();
void WEAPONSCRIPT_Destruct();
const ScriptRecord* WEAPONSCRIPT_FindScript(const char* name);

// The same for "faceactionscripts".
void FACEACTIONSCRIPT_Construct();
void FACEACTIONSCRIPT_Destruct();
const ScriptRecord* FACEACTIONSCRIPT_FindScript(const char* name);

// The same for "gamescripts"; then the game script "main.txt" must exist and
// have a state "main" with an onenter or a mainloop (recoverable errors
// otherwise). The game script runtime starts it from GAMESCRIPT_GetCurrentScript.
void GAMESCRIPT_Construct();
void GAMESCRIPT_Destruct();
// The record of "main.txt" once GAMESCRIPT_Construct has run, else null.
const ScriptRecord* GAMESCRIPT_GetCurrentScript();

// The start and end of the local services layer, in place of an online
// client's: it needs no running client, and its start fails only when its
// folder under the user data folder cannot be made.
#pragma once

// Finds the user data folder and makes the remote storage folder in it.
bool SERVICES_Init();
void SERVICES_Shutdown();

// The user data folder: "Quarn" under $APPDATA if set, else under
// $XDG_DATA_HOME, else under ~/.local/share; absolute and ending with '/'.
// False when none of them is set.
bool SERVICES_GetUserFolder(char (&folder)[260]);
// The same with a program's own folder name in place of "Quarn" (the
// editor keeps its files in "QuarnEd").
bool SERVICES_GetProgramFolder(const char* program, char (&folder)[260]);

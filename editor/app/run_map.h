// Starting other programs: the game on the map being edited (Run map), and
// the user's text editor on the map script.
#pragma once

#include <string>
#include <vector>

// Saves the map as "tempmap.map" in the user folder and starts the
// installation's game on it with the map's additional archives.
void RUNMAP_RunMap();
// The game's arguments: the map file, the archives that fit the command's
// length of 4160 characters (tooLong tells that some were left out), then
// "+map", "tempmap.map", "+gm_developer", "true", "-nomapautoplay".
std::vector<std::string> RUNMAP_BuildArguments(const std::string& mapPath, const std::vector<std::string>& archives,
                                               bool& tooLong);
// The game program of the installation folder.
std::string RUNMAP_GameProgram();
// Opens the file in the user's editor ($VISUAL or $EDITOR in a terminal,
// else, or when no terminal could be run, the desktop's opener) and waits
// until that process ends. False when no editor could be started; tried
// then says what was tried and how each attempt ended.
bool RUNMAP_EditFile(const char* path, std::string& tried);

// The AI and weapon script runtimes as a game world needs them: the map's
// objects bind their scripts as they are made, and the player's start
// weapon, every weapon given and every weapon a pick-up carries run weapon
// scripts.
#pragma once

void TEST_ConstructScriptRuntimes();
void TEST_DestructScriptRuntimes();

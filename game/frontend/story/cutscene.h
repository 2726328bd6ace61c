// Cutscenes: a dialogue over the running map. The speaker's portrait slides
// in at the top, a box slides up at the bottom and the lines type out one
// by one, each advanced by the player. Only in normal play without a replay.
#pragma once

#include "core/input.h"

#include <cstdint>
#include <vector>

struct CutsceneLine {
    char speaker[32];
    char text[256]; // colour codes already converted
};

struct Cutscene {
    char name[32];
    std::vector<CutsceneLine> lines;
};

// The slide of the portrait and the box, by tick.
extern const uint32_t CUTSCENE_SLIDE[30];

void CUTSCENE_Construct();
void CUTSCENE_Destruct();
void CUTSCENE_Start(const char* name);
// Gone at once, without the closing slide (every map change).
void CUTSCENE_Stop();
uint32_t CUTSCENE_GetState();
uint32_t CUTSCENE_GetFadeTicks();
uint32_t CUTSCENE_GetLineIndex();
const Cutscene* CUTSCENE_GetCurrent();
int32_t CUTSCENE_GetNumCutscenes();
// Normal play (game mode 0) with no replay recorded or played.
bool CUTSCENE_AreCutscenesAllowed();
void CUTSCENE_SetNewMapCutscene(const char* name);
const char* CUTSCENE_GetNewMapCutscene();
void CUTSCENE_StartNewMapCutscene();
void CUTSCENE_Tick();
bool CUTSCENE_HandleInput(const InputEvent& event);
void CUTSCENE_Draw();

// Reads the cutscenes of the open tokenizer file.
void cutscene_ParseCutscene(const char* fileName);

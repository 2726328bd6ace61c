// Storyboards: comic panels between maps with a speaker and typewriter
// text, advanced by the player, with scripted fades, a downward pan, a red
// light, shaking, music and sounds. When one ends the game goes on to the
// map it was started for, or to the credits.
#pragma once

#include "core/input.h"

#include <cstdint>
#include <vector>

enum StoryboardCommand : uint32_t {
    STORYBOARDCOMMAND_NONE = 0,
    STORYBOARDCOMMAND_FADETOANDFROMBLACK = 1,
    STORYBOARDCOMMAND_FADETONEXTPANEL = 2,
    STORYBOARDCOMMAND_PANDOWN = 3,
    STORYBOARDCOMMAND_FLASHREDLIGHT = 4,
    STORYBOARDCOMMAND_SHAKESCREEN = 5,
    STORYBOARDCOMMAND_SWITCHMUSIC = 6,
    STORYBOARDCOMMAND_PLAYSOUND = 7,
    STORYBOARDCOMMAND_PLAYLOOPINGSOUND = 8,
};

struct StoryboardLine {
    char speaker[32];
    char image[128]; // the panel; a command's argument
    char text[256];
    uint32_t command;
};

struct Storyboard {
    char name[32];
    char music[260];
    std::vector<StoryboardLine> lines;
};

// What a running storyboard shows and does.
struct StoryboardPlayback {
    uint32_t state;
    uint32_t line;
    uint32_t charactersShown;
    uint32_t fadeTimer;
    uint32_t transition;
    uint32_t delay;
    uint32_t panPosition;
    uint32_t panLength;
    uint8_t pan, fadeToBlack, fadeToNext, shake, redLight;
    char target[260];
};

void STORYBOARD_Construct();
void STORYBOARD_Destruct();
// Starts the storyboard and goes on to the target (a map or "!credits")
// when it ends; an unknown name goes to the target at once.
void STORYBOARD_Start(const char* name, const char* target);
void STORYBOARD_Stop();
void STORYBOARD_Tick();
bool STORYBOARD_HandleInput(const InputEvent& event);
void STORYBOARD_Draw();

const StoryboardPlayback& STORYBOARD_GetPlayback();
// The running storyboard, or null.
const Storyboard* STORYBOARD_GetCurrent();
int32_t STORYBOARD_GetNumStoryboards();
const Storyboard* STORYBOARD_GetStoryboard(int32_t index);

// Reads the storyboards of the open tokenizer file.
void storyboard_ParseStoryboard(const char* fileName);
// The plain line shown, and the one after it (null for none).
const StoryboardLine* storyboard_GetCurrentLine();
const StoryboardLine* storyboard_GetNextPlainLine();
// The wrapped text in the 1024 x 768 frame at scale 1.125, at most count
// characters of it (cutscenes type the same way).
void storyboard_DrawTypedText(const char* text, uint32_t count, float x, float y, float wrapWidth, float alpha);

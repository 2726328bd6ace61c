// The title sequence: black, the studio logo slide, then the animated
// title screen. A confirm key leads through a zoom-and-fade to the main
// menu; after a long idle time the title plays one of three title demos
// and comes back. Two secret 12-key sequences give the next new game 30
// lives, and an invisible rectangle under the banner opens the sign-up
// page.
#pragma once

#include "core/input.h"

#include <cstdint>
#include <ctime>

enum TitleState : uint32_t {
    TITLESTATE_OFF = 0,
    TITLESTATE_BLACK = 1,
    TITLESTATE_LOGO_IN = 2,
    TITLESTATE_LOGO = 3,
    TITLESTATE_LOGO_OUT = 4,
    TITLESTATE_TITLE = 5,
    TITLESTATE_DEMO_FADE = 6,
    TITLESTATE_DEMO_START = 7,
    TITLESTATE_DEMO = 8,
    TITLESTATE_DEMO_END = 9,
    TITLESTATE_START_FADE = 10,
};

constexpr uint32_t TITLE_IDLE_TICKS = 7500;
constexpr int TITLE_SEQUENCE_LENGTH = 12;

void TITLE_Construct();
// The logo slides, then the title screen.
void TITLE_StartIntro();
// The title screen itself, with its music.
void TITLE_Start();
void TITLE_Stop();
uint32_t TITLE_GetState();
uint32_t TITLE_GetTimer();
uint32_t TITLE_GetTitleTicks();
// The title demo that ran last (0-2).
uint32_t TITLE_GetDemoIndex();
bool TITLE_GetLivesCodeEntered();
// Clearing the flag also forgets how far both sequences were typed.
void TITLE_SetLivesCodeEntered(bool entered);
// Places the sign-up rectangle for the current display.
void TITLE_UpdateLayout();
void TITLE_OnDeviceReset();
// True when the command line names no "+map": the title comes first.
bool TITLE_CheckCommandLine();
bool TITLE_HandleInput(const InputEvent& event);
void TITLE_Tick();
void TITLE_Draw();

// The sign-up rectangle (left, top, right, bottom in screen pixels) and the
// hover flag.
void TITLE_GetSignUpRect(int32_t rect[4]);
bool TITLE_GetSignUpHover();

// What opens the sign-up page; the default hands its address to xdg-open.
// Tests put their own in place.
using TitlePageOpener = void (*)(const char* address);
void TITLE_SetPageOpener(TitlePageOpener opener);

// The key and button codes of the two lives sequences.
extern const uint16_t TITLE_KEYBOARD_SEQUENCE[TITLE_SEQUENCE_LENGTH];
extern const uint16_t TITLE_GAMEPAD_SEQUENCE[TITLE_SEQUENCE_LENGTH];

// Internal steps: the banner for a calendar time, the precache of the title
// pictures, and the drawing of the title screen.
void title_ComposeBanner(time_t now, char (&banner)[32]);
void TITLE_PrecacheTextures();
void title_DrawTitleScreen();
void title_DrawVersionLines();

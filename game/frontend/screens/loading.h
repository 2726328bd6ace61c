// Loading screens: while a map loads on the loading thread the main thread
// shows a random picture from the "loadingscreendef" list under a frame, a
// "LOADING...." caption and one of the game's tips. When the thread is done
// the screen is rendered once into a snapshot that, once the screen has
// faded in from the map change's black (30 ticks), zooms and fades to black
// over 60 ticks while the music fades; the map runs once the fade is over.
#pragma once

#include <cstdint>

constexpr uint32_t LOADING_NUM_TIPS = 69;
constexpr uint32_t LOADING_NO_TIP = 69;
constexpr uint32_t LOADING_NO_IMAGE = 2147483647;

struct LoadingTip {
    uint32_t widescreenOnly;
    const char* text;
};

// Start-up: resets the state and reads every "loadingscreendef" file.
void LOADING_Construct();
void LOADING_Destruct();
// Chooses a tip and a picture for the next loading screen.
void LOADING_PickTipAndImage();
// Loads the chosen picture and "loading_frame.png" (texture category 5).
void LOADING_LoadImages();
// The loading thread has ended: snapshot, music fade, 60-tick countdown.
void LOADING_Finish();
void LOADING_Tick();
void LOADING_Draw();
// True while the fade-out still runs; the map waits for it.
bool LOADING_IsFadingOut();
void LOADING_FreeImages();
void LOADING_OnDeviceReset();

// What the screen holds: the tip and picture chosen, the tip's text as
// drawn, the countdown (-1 idle) and the picture list.
uint32_t LOADING_GetTipIndex();
uint32_t LOADING_GetImageIndex();
const char* LOADING_GetTipText();
int32_t LOADING_GetCountdown();
uint32_t LOADING_GetNumImages();
const char* LOADING_GetImage(uint32_t index);
const LoadingTip& LOADING_GetTip(uint32_t index);

// Reads the loading screens of the open tokenizer file.
void loading_ParseLoadingScreen(const char* fileName);
// Makes the tip the chosen one (its text converted as a pick does).
void loading_SetTip(uint32_t index);
// Makes the picture of that index the chosen one (none past the list).
void loading_SetImage(uint32_t index);

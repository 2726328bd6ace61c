// A map or replay file given as the game's only argument (a file opened from
// the desktop) becomes the console arguments that start it: "+replay" and
// the file, or "+map" and the file. For a map, gm_mapautoplay decides: 0
// never, 1 at once, anything else asks the player with the Play map
// question, which also offers a skill and "Don't ask me this again".
//
// The question is a window of its own (platform/play_map_dialog.h). With no
// display to show it on, it counts as closed: the map is not started and no
// setting changes, as when the player cancels.
#pragma once

#include <cstdint>

// The player's answer, as the dialog's controls hold it when OK is pressed.
enum PlayMapOption : int32_t {
    PLAYMAP_PLAY_NOW = 1000,      // "Yes! RIGHT now!"
    PLAYMAP_SETTINGS_FIRST = 1001, // "Yes, but let me set some settings first."
    PLAYMAP_TITLE_SCREEN = 1002,  // "No, let me go to the title screen."
};
struct PlayMapChoice {
    int32_t option = PLAYMAP_PLAY_NOW;
    bool dontAskAgain = false;
    int32_t skillRow = -1; // the skill chosen; -1 for none
};

// Results of the question.
enum PlayMapResult : int32_t {
    PLAYMAP_RESULT_PLAY = 1,
    PLAYMAP_RESULT_TITLE = 7,
    PLAYMAP_RESULT_CLOSED = -1,
};

// Shows the question under the title; fills the choice and answers true for
// OK, false when the player closed or cancelled it. The skill rows start at
// the one selected.
using PlayMapPresenter = bool (*)(const char* title, PlayMapChoice& choice);
// Null restores the window (tests install their own player).
void WIN32_SetPlayMapPresenter(PlayMapPresenter presenter);
// The skill settings the question offers: the skill table's rows.
int32_t WIN32_GetNumSkillRows();
const char* WIN32_GetSkillRowName(int32_t row);

// The start-up step: appends "+replay" / "+map" and the file when it
// applies.
void WIN32_CheckFileArgument();
// Asks the question about the map source and applies the answer: 1 play,
// 7 go to the title screen, -1 closed or cancelled.
int32_t WIN32_PlayMapDialogProc();
// The OK button: stores what "Don't ask me this again" and the skill box
// say (without change callbacks) and answers 1 or 7.
int32_t WIN32_ApplyPlayMapChoice(const PlayMapChoice& choice);
